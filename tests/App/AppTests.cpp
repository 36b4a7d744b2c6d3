/*
 * Runs the shipped application in this process through UIApplicationMain with its own resources
 * and a fresh home, then checks the notification center, the delegate, the key window and the
 * captured console. Each launch builds a command line from fixed words plus per-test options such
 * as scripted events and a run length. The fixture registers the application's classes, turns off
 * the device check-in and collects every NSLog line in a shared vector. Two tests make no launch:
 * one looks classes up by name, and one asks the shared context for its components and queues.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "App/Context/AppContext.h"
#include "App/Delegate/AppDelegate_iPad.h"
#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/Kit/AppClasses.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/View/Misc/KEnhancedWindow.h"
#include "Platform/Headless/UIApplicationMain.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "tests/App/AppRoad.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// App/Resources of this source tree.
const std::string& kResources = AppRoad::resources();

// The application as shipped: its own resources, a fresh home, the virtual clock.
class AppTest : public EnvironmentTest<FrameworkTestEnvironment> {
protected:
    void SetUp() override {
        registerAppClasses();
        // The launch does not wait for a network here: the check-in has its own tests against the
        // stand-in server, and the program's loop on the virtual clock does not wait for sockets.
        KAFConfig::setLaunchValueForKeyPath(ns(false), ns("KAF.context.components.deviceLogin.perform"));
        // The output keeps the lines until the environment restores it, after the context is released.
        NSLogSetOutput([lines = consoleLines](const std::string& text) { lines->push_back(text); });
    }
    // The fixed words name the package and the fixture's home. For run({"--idiom", "pad",
    // "--event", "terminate"}) that makes ten words, and argc is 10.
    int run(std::vector<std::string> options) {
        std::vector<std::string> words = {"kestrel-app", "--no-stdin", "--bundle", kResources, "--home",
                                          home.home()};
        words.insert(words.end(), options.begin(), options.end());
        // The pointers are taken only after the insert, because the insert can reallocate `words`
        // and move its strings. `words` must outlive the call, since argv points into its buffers.
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        return UIApplicationMain(static_cast<int>(argv.size()), argv.data(), nullptr, nullptr);
    }
    // The home belongs to the base class's environment, so each test gets a fresh one.
    const TemporaryHome& home = environment.home();
    std::shared_ptr<std::vector<std::string>> consoleLines = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& console = *consoleLines;
};

TEST_F(AppTest, ThePhoneLaunchesItsDelegateAndTheSharedContext) {
    std::vector<std::string> events;
    // The checks run at will-terminate because the context is still alive then. A fatal ASSERT
    // inside the lambda returns only from the lambda, which skips the push, and the `events` check
    // below then fails.
    Id token = NSNotificationCenter::defaultCenter()->addObserverForName(
        UIApplicationWillTerminateNotification, nullptr, [&](const Ref<NSNotification>&) {
            Ref<KAFContext> context = KAFContext::existingSharedContext();
            ASSERT_TRUE(context);
            EXPECT_EQ(AppContext::sharedContext(), context);
            EXPECT_TRUE(context->isMemberOfClass(KAFContext::classObject()));
            // The preload made the components the application names for "init".
            EXPECT_TRUE(context->existingComponent(KAFComponentLog));
            EXPECT_TRUE(context->existingComponent(KAFComponentUserDefaultsManager));
            EXPECT_EQ(context->config()->objectForKeyPath(ns("KAF.application.identifier"))->description()->utf8(),
                      "org.kestrel.app");
            events.push_back("terminate");
        });
    // The script sends the application to the background at 1 s, back to the foreground at 2 s,
    // and ends the run at 3 s.
    EXPECT_EQ(run({"--event", "background@1", "--event", "foreground@2", "--run-for", "3"}), 0);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(events, std::vector<std::string>{"terminate"});
    // The application holds its delegate as UIApplicationDelegate, so it is cast to NSObject
    // before `as<>` can test its class.
    auto delegate = as<AppDelegate_iPhone>(std::dynamic_pointer_cast<NSObject>(UIApplication::sharedApplication()->delegate()));
    ASSERT_TRUE(delegate);
    // The key window: an enhanced window over the main screen, made key at did-finish-launching.
    auto window = as<KEnhancedWindow>(delegate->window());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->frame(), UIScreen::mainScreen()->bounds());
    bool sawBackground = false;
    for (const auto& line : console) {
        // A line counts only when the lifecycle path starts it (find == 0), not when the path
        // appears anywhere in it.
        sawBackground = sawBackground || line.find("/KAFAppLifecycle/applicationDidEnterBackground") == 0;
    }
    EXPECT_TRUE(sawBackground);
}

TEST_F(AppTest, TheProgramShowsTheLaunchInterfaceThenTheConfiguredMainInterface) {
    Ref<UIViewController> rootAtTheEnd;
    Id token = NSNotificationCenter::defaultCenter()->addObserverForName(
        UIApplicationWillTerminateNotification, nullptr, [&](const Ref<NSNotification>&) {
            rootAtTheEnd = UIApplication::sharedApplication()->keyWindow()->rootViewController();
        });
    std::string launchImage = home.root() + "/launch.png";
    // The render event at 1 s writes the screen to launchImage, and the run ends at 4 s.
    EXPECT_EQ(run({"--event", "render=" + launchImage + "@1", "--run-for", "4"}), 0);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_TRUE(as<AppViewUIMainNavigationController>(rootAtTheEnd));
    EXPECT_TRUE(std::filesystem::exists(launchImage));
    // The launch interface shows, hides after its configured delay, and the main interface follows.
    std::vector<std::string> steps;
    for (const auto& line : console) {
        for (const char* step : {"/KAFViewUILaunchBasic/didShow", "/KAFViewUILaunchBasic/didHide",
                                 "/KAFViewUIMainBasic/willShow", "/KAFViewUIMainBasic/didShow"}) {
            // Only lines that begin with a step are kept, so the vector holds the steps in console
            // order. The equality below therefore needs each step exactly once, in this order.
            if (line.rfind(step, 0) == 0) steps.push_back(step);
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"/KAFViewUILaunchBasic/didShow", "/KAFViewUILaunchBasic/didHide",
                                               "/KAFViewUIMainBasic/willShow", "/KAFViewUIMainBasic/didShow"}));
}

TEST_F(AppTest, ConfigurationFindsTheClassesOfEveryModuleByName) {
    // This program registers only through registerAppClasses, as the application's main does.
    for (const char* name : {"NSDictionary", "CALayer", "UILabel", "KEncryptionCryptor", "KSingleLayerOpacityAnimation",
                             "KAlertController", "KEnhancedUIViewController", "KSegmentedControlButton",
                             "KRoundedCornersView", "KDictionaryKAnimationValueConverter", "KAFViewUILaunchBasic",
                             "KAFAdvertManager", "AppViewUIMainNavigationController"}) {
        EXPECT_TRUE(NSClassFromString(name)) << name;
    }
}

TEST_F(AppTest, TheTabletGetsItsOwnDelegate) {
    // "--idiom pad" selects the tablet delegate, and the single terminate event ends the run.
    EXPECT_EQ(run({"--idiom", "pad", "--event", "terminate"}), 0);
    EXPECT_TRUE(as<AppDelegate_iPad>(std::dynamic_pointer_cast<NSObject>(UIApplication::sharedApplication()->delegate())));
}

TEST_F(AppTest, TheConfigurationReadsEveryKeyOfTheStart) {
    // The bundle must be set before the context is first asked for, so that the context reads this
    // package's configuration.
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(kResources)));
    Ref<KAFContext> context = AppContext::sharedContext();
    EXPECT_TRUE(context->isMemberOfClass(AppContext::classObject()));  // asked first through the application's class
    // Every component the program has is made, of its table class, and is switched on; the others are not.
    std::vector<std::string> made;
    for (size_t i = 0; i < KAFComponentCount; ++i) {
        auto index = static_cast<KAFComponentIndex>(i);
        Ref<NSString> name = KAFContext::componentNameAtIndex(index);
        Ref<KAFContextComponent> component;
        // A component the program does not have comes back nil and is skipped. `made` is filled in
        // index order, so the expected list below must follow KAFComponentIndex order.
        EXPECT_NO_THROW(component = context->component(index)) << name->utf8();
        if (!component) continue;
        made.push_back(name->utf8());
        // The expected class is read by component name from the "base" table of componentClasses.
        auto className = as<NSString>(as<NSDictionary>(context->componentClasses()->objectForKey("base"))->objectForKey(name));
        EXPECT_TRUE(component->isMemberOfClass(NSClassFromString(className))) << name->utf8();
    }
    EXPECT_EQ(made, (std::vector<std::string>{"advertManager", "analyticsManager", "appLifecycle", "audioManager",
                                              "capabilitiesDetector", "config", "device", "deviceLogin", "fileManager",
                                              "keyboardMonitor", "log", "networkManager", "otherApplicationsManager",
                                              "timerManager", "upgradeManager", "userDefaultsManager", "view"}));
    Ref<NSOperationQueue> operations = context->operationQueue();
    ASSERT_TRUE(operations);
    // These values are compared against the package's configuration: two operations at a time and
    // the named queues.
    EXPECT_EQ(operations->maxConcurrentOperationCount(), 2);
    EXPECT_EQ(operations->name()->utf8(), "org.kestrel.app.operations");
    EXPECT_EQ(context->backgroundSerialDispatchQueue()->label(), "org.kestrel.app.background.serial");
}

}  // namespace
