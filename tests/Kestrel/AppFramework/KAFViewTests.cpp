/*
 * Tests the framework's view component. It covers the order of the launch and main interfaces at
 * launch and how a device login holds back the main one. It also covers how configured and merged
 * animations are kept or replaced, which classes the configuration may name, per-device
 * autorotation, the launch controller's layout, and the view helper's per-class settings.
 * KAFViewTest launches through a real application delegate on the virtual clock. It records each
 * launch or main interface notification with its time since will-finish-launching and the window's
 * root controller class at that moment, and tests compare those records through takeSteps. Classes
 * registered in SetUp supply the main controllers the configuration names and a device login whose
 * state the test sets.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/KAFApplicationDelegate.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"
#include "Kestrel/AppFramework/View/KAFViewHelper.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasic.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasicViewController.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasicViewController.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIProgressView.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UISearchBar.h"
#include "Platform/UIKit/UISegmentedControl.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

// The main view controllers that the configuration names, one per device kind.
class TestMainViewController : public KAFViewBasicViewController, public KAFViewUIMainBasicViewController {
    K_CLASS(TestMainViewController, KAFViewBasicViewController)
    void initWithMainUIComponent(const Ref<KAFViewUIComponent>& component) override {
        // Initialises without a nib and holds the component through a weak reference. The classes
        // test checks that this link points back to UI->main().
        initWithNibName(nullptr, nullptr);
        mainUIComponent = component;
    }
    Weak<KAFViewUIComponent> mainUIComponent;

protected:
    TestMainViewController() = default;
};
K_DEFINE_CLASS(TestMainViewController)

class TestTabletMainViewController : public TestMainViewController {
    // Differs from its base only in class, so isMemberOfClass shows which device kind's entry was
    // used.
    K_CLASS(TestTabletMainViewController, TestMainViewController)

protected:
    TestTabletMainViewController() = default;
};
K_DEFINE_CLASS(TestTabletMainViewController)

// Takes the device login's place in the component table (its own class is not part of this program): it
// answers its state by name, as the view component asks it.
// A device login of the family that never checks in by itself: the test sets its state.
class ViewTestDeviceLogin : public KAFDeviceLogin {
    K_CLASS(ViewTestDeviceLogin, KAFDeviceLogin)
    void initWithContext(const Ref<KAFContext>& context) override { KAFContextComponent::initWithContext(context); }
    static void registerMethods() {
        // Adds a state method, looked up by name, that returns the field, so a caller asking by
        // name sees whatever the test set.
        classObject()->addMethod("state", [](NSObject& receiver, const Id&) -> Id {
            return static_cast<ViewTestDeviceLogin&>(receiver).state;
        });
    }
    // Starts as begun, which makes the view component wait. Tests switch it to succeeded, failed
    // or did-not-perform.
    Ref<NSString> state = KAFDeviceLoginBegunState;

protected:
    ViewTestDeviceLogin() = default;
};
K_DEFINE_CLASS(ViewTestDeviceLogin)

// The view component and its interfaces in a configuration of their own, launched through the
// framework's application delegate on the virtual clock.
class KAFViewTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Registering the classes lets the configuration name them; registerMethods then adds
        // state to the device login's class object.
        registerClasses<TestMainViewController, TestTabletMainViewController, ViewTestDeviceLogin>();
        ViewTestDeviceLogin::registerMethods();
        enable("appLifecycle");
        // Autorotation is keyed by device kind, with "0" read on a phone and "1" on a tablet, as
        // the autorotation test shows. The tablet list holds a negative number, large numbers and
        // a string, which the component reduces as that test traces.
        enable("view");
        set("KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber.enabled", ns(false));
        set("KAF.context.components.view.UI", launchAndMainUI("TestMainViewController"));
        set("KAF.context.components.view.autorotation",
            nsdict({{"shouldAutorotate", nsdict({{"0", true}, {"1", false}})},
                    {"supportedInterfaceOrientations", nsdict({{"0", nsarray({1, 3, 4})}, {"1", nsarray({-1, 33, 257, "2"})}})}}));
        // Tests that launch more than once repeat these three steps after resetting the shared
        // context.
        application = UIApplication::sharedApplication();
        delegate = make<KAFApplicationDelegate>();
        application->setDelegate(delegate);
    }

    // Will-finish-launching (the context is made), then what the test prepares, then did-finish.
    void launch(const std::function<void(const Ref<KAFContext>&)>& prepare = nullptr) {
        writeBundle();
        delegate->applicationWillFinishLaunchingWithOptions(application, nullptr);
        // The context exists only after will-finish-launching. The observer and prepare both need
        // it and must run before did-finish-launching, when the interfaces start.
        context = KAFContext::existingSharedContext();
        // Step times are measured from here, so @0.00 means at will-finish-launching on the
        // virtual clock.
        launchedAt = now();
        context->notificationCenter()->addObserver(
            observer, [this](const Ref<NSNotification>& note) {
                std::string name = note->name()->utf8();
                // Keeps only names starting with KAFViewUILaunch or KAFViewUIMain; other
                // notifications on the context's centre are ignored.
                if (name.rfind("KAFViewUILaunch", 0) != 0 && name.rfind("KAFViewUIMain", 0) != 0) return;
                Ref<UIViewController> root = delegate->window()->rootViewController();
                char time[16];
                // Elapsed virtual seconds with two decimals, so half a second is written 0.50.
                std::snprintf(time, sizeof time, "%.2f", now() - launchedAt);
                // substr(9) drops the nine characters of KAFViewUI, leaving for example
                // LaunchWillShowNotification. The class is that of the window's root when the
                // notification is posted, or nil if there is none.
                steps.push_back(name.substr(9) + " @" + time + " " + (root ? root->className()->utf8() : "nil"));
            },
            nullptr, nullptr);
        if (prepare) prepare(context);
        delegate->applicationDidFinishLaunchingWithOptions(application, nullptr);
    }
    // Makes the stand-in device login of the state.
    static Ref<ViewTestDeviceLogin> makeDeviceLogin(const Ref<KAFContext>& context, const Ref<NSString>& state) {
        // Putting this class into the active table for deviceLogin and enabling it in the live
        // configuration makes component() build it.
        as<NSMutableDictionary>(context->componentClasses()->objectForKey("active"))
            ->setObjectForKey(ns("ViewTestDeviceLogin"), "deviceLogin");
        context->config()->setObjectForKeyPath(ns(true), ns("KAF.context.components.deviceLogin.enabled"));
        // component() makes the login if it does not exist yet. as<> gives null when another class
        // was made, and then no state is set; a null state keeps the begun default.
        auto login = as<ViewTestDeviceLogin>(context->component(KAFComponentDeviceLogin));
        if (login && state) login->state = state;
        return login;
    }
    // Hands back the recorded steps and leaves the list empty, so each check sees only what
    // happened since the previous one.
    std::vector<std::string> takeSteps() { return std::exchange(steps, {}); }

    Ref<UIApplication> application;
    Ref<KAFApplicationDelegate> delegate;
    Ref<KAFContext> context;
    // Any object serves as the observer token.
    Id observer = NSMutableDictionary::dictionary();
    NSTimeInterval launchedAt = 0;
    std::vector<std::string> steps;
};

using Steps = std::vector<std::string>;
const Steps kLaunchThenMain = {
    "LaunchWillShowNotification @0.00 KAFViewUILaunchBasicViewController",
    "LaunchDidShowNotification @0.50 KAFViewUILaunchBasicViewController",
    "LaunchWillHideNotification @0.50 KAFViewUILaunchBasicViewController",
    "LaunchDidHideNotification @1.00 nil",  // no root between the two interfaces
    "MainWillShowNotification @1.00 TestMainViewController",
    "MainDidShowNotification @1.25 TestMainViewController",
};

// Skipping the launch posts the main will-show at 0.00 and makes the window key and visible before
// any time passes. The did-show follows 0.25 s later.
TEST_F(KAFViewTest, SkippingTheLaunchShowsTheMainInterfaceAtOnce) {
    set("KAF.context.components.view.UI.skipLaunch", ns(true));
    launch();
    EXPECT_EQ(takeSteps(), Steps{"MainWillShowNotification @0.00 TestMainViewController"});
    Ref<UIWindow> window = delegate->window();
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());
    advance(1);
    EXPECT_EQ(takeSteps(), Steps{"MainDidShowNotification @0.25 TestMainViewController"});
    // The interfaces' root view controller is the one installed in the window.
    EXPECT_EQ(context->view()->UI()->rootViewController(), window->rootViewController());
}

TEST_F(KAFViewTest, WithoutADeviceLoginTheMainInterfaceFollowsTheLaunchInterface) {
    launch();
    EXPECT_FALSE(delegate->window()->isHidden());
    // Two seconds covers the whole 1.25 s sequence.
    advance(2);
    EXPECT_EQ(takeSteps(), kLaunchThenMain);
    // The configured animations act on the controller's view and on the centre image.
    Ref<KAFViewUIComponent> launchUI = context->view()->UI()->launch();
    auto controller = as<KAFViewUILaunchBasicViewController>(launchUI->viewController());
    EXPECT_EQ(std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(launchUI->showAnimation())->layer(),
              controller->view()->layer());
    EXPECT_EQ(std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(launchUI->hideAnimation())->layer(),
              controller->centerImageView()->layer());
    EXPECT_TRUE(controller->informationLabel()->isHidden());  // hidden as the launch interface hides
}

// With the login begun, the launch interface shows and then stays. The main interface only follows
// once this login's own did-end arrives.
TEST_F(KAFViewTest, APendingDeviceLoginHoldsTheMainInterfaceUntilItEnds) {
    Ref<ViewTestDeviceLogin> login;
    launch([&](const Ref<KAFContext>& c) { login = makeDeviceLogin(c, KAFDeviceLoginBegunState); });
    ASSERT_TRUE(login);
    // Ten seconds pass with nothing beyond the launch's show, so no timeout ends the wait within
    // that span.
    advance(10);
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, nullptr);  // not its own
    EXPECT_EQ(takeSteps(), (Steps{"LaunchWillShowNotification @0.00 KAFViewUILaunchBasicViewController",
                                  "LaunchDidShowNotification @0.50 KAFViewUILaunchBasicViewController"}));

    login->state = KAFDeviceLoginSucceededState;
    // Posted by the login itself after it succeeds, this ends the wait. The hide starts at 10.00
    // and the main show ends at 10.75, the usual 0.5 s and 0.25 s offsets.
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, login);
    advance(1);
    EXPECT_EQ(takeSteps(), (Steps{"LaunchWillHideNotification @10.00 KAFViewUILaunchBasicViewController",
                                  "LaunchDidHideNotification @10.50 nil",
                                  "MainWillShowNotification @10.50 TestMainViewController",
                                  "MainDidShowNotification @10.75 TestMainViewController"}));
}

// A login that fails at 0.2 s, while the launch interface is still showing, gives the same steps
// as no login at all. The hide still waits for the show to finish at 0.50.
TEST_F(KAFViewTest, ADeviceLoginThatEndsWhileTheLaunchShowsLetsItShowFirst) {
    Ref<ViewTestDeviceLogin> login;
    launch([&](const Ref<KAFContext>& c) { login = makeDeviceLogin(c, KAFDeviceLoginBegunState); });
    advance(0.2);
    login->state = KAFDeviceLoginFailedState;
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, login);
    advance(2);
    EXPECT_EQ(takeSteps(), kLaunchThenMain);
}

TEST_F(KAFViewTest, ADeviceLoginThatWillNotCheckInIsNotWaitedFor) {
    // Ended before the view component asked (it did not perform), or made by that question itself (it
    // missed did-finish-launching and never begins).
    for (bool madeBeforeLaunch : {true, false}) {
        SCOPED_TRACE(madeBeforeLaunch ? "ended" : "made at did-finish-launching");
        launch([&](const Ref<KAFContext>& c) {
            if (madeBeforeLaunch) {
                // The did-not-perform state counts as already ended, so nothing waits.
                makeDeviceLogin(c, KAFDeviceLoginDidNotPerformState);
            } else {
                // Only the class and the enabled flag are set, so the login is first made when the
                // view component asks for it during did-finish-launching.
                as<NSMutableDictionary>(c->componentClasses()->objectForKey("active"))
                    ->setObjectForKey(ns("ViewTestDeviceLogin"), "deviceLogin");
                c->config()->setObjectForKeyPath(ns(true), ns("KAF.context.components.deviceLogin.enabled"));
            }
        });
        // Either way a login component exists after launch, yet the steps match the no-login
        // sequence.
        EXPECT_TRUE(context->existingComponent(KAFComponentDeviceLogin));
        advance(2);
        EXPECT_EQ(takeSteps(), kLaunchThenMain);
        // Resetting the shared context and installing a fresh delegate lets the next iteration
        // launch from the start.
        KAFContext::resetSharedContext();
        application = UIApplication::sharedApplication();
        delegate = make<KAFApplicationDelegate>();
        application->setDelegate(delegate);
    }
}

TEST_F(KAFViewTest, TheInterfacesGoingTakeTheirRootViewControllerFromTheWindow) {
    // The main interface's controller is the window's root still, or another has taken its place.
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "the main interface's");
        launch();
        advance(2);
        Ref<UIWindow> window = delegate->window();
        ASSERT_TRUE(as<TestMainViewController>(window->rootViewController()));
        Ref<UIViewController> other = replaced ? UIViewController::controller() : nullptr;
        if (replaced) window->setRootViewController(other);
        // Drops the fixture's reference so that the reset is not the only thing releasing the old
        // context.
        context = nullptr;
        KAFContext::resetSharedContext();
        // The reset takes the main controller out of the window only while it is still the root; a
        // controller that replaced it stays.
        EXPECT_EQ(window->rootViewController(), other);
        // The controller leaving the window logs its disappearance: that makes no new context.
        EXPECT_FALSE(KAFContext::existingSharedContext());
        application = UIApplication::sharedApplication();
        delegate = make<KAFApplicationDelegate>();
        application->setDelegate(delegate);
    }
}

// With returnNilObjects the missing launch animations read as nil, and the main show animation is
// only a string. The default animations therefore run, and they take no time, so every step lands
// at 0.00.
TEST_F(KAFViewTest, AnimationsTheConfigurationDoesNotGiveAreTheDefaultOnes) {
    set("KAF.context.components.config.returnNilObjects", ns(true));
    set("KAF.context.components.view.UI.launch",
        nsdict({{"class", "KAFViewUILaunchBasic"}, {"viewController", nsdict({})}}));
    set("KAF.context.components.view.UI.main.showAnimation", ns("no animation"));
    launch();
    EXPECT_EQ(takeSteps(), (Steps{"LaunchWillShowNotification @0.00 KAFViewUILaunchBasicViewController",
                                  "LaunchDidShowNotification @0.00 KAFViewUILaunchBasicViewController",
                                  "LaunchWillHideNotification @0.00 KAFViewUILaunchBasicViewController",
                                  "LaunchDidHideNotification @0.00 nil",
                                  "MainWillShowNotification @0.00 TestMainViewController",
                                  "MainDidShowNotification @0.00 TestMainViewController"}));
}

TEST_F(KAFViewTest, MergedAnimationsThatCannotBeMadeAreTheShippedOnesAndThoseThatCannotStartTheDefault) {
    // What a check-in's answer may describe: a class the program lacks or an option of the wrong kind (the
    // merge drops them), an option the animation does not have (the getter reads the shipped animation),
    // a run that cannot start, a group whose child cannot (the default animation runs).
    struct Case {
        Ref<NSDictionary> animation;
        const char* logged;
        bool shippedRuns;  // the shipped animations run, else the default ones
    };
    // Two waiting(40) children in sequence pass the 60-second bound together, though each alone
    // does not. In the choreographed case, the second child's offset of 1e9 s passes it.
    const Case cases[] = {
        {nsdict({{"class", "NoSuchAnimation"}}), "names no class that can stand in for the shipped one", true},
        {nsdict({{"options", nsdict({{"KAnimationDurationOption", "slow"}})}}), "is a string where the shipped", true},
        {nsdict({{"options", nsdict({{"NoSuchOption", 1}})}}),
         "makes no KDictionaryValueTypeKAnimation; the shipped value is read", true},
        {nsdict({{"class", "KSingleLayerNoAnimation"}, {"options", nsdict({{"KAnimationDelayOption", -1}})}}),
         "cannot start", false},
        {nsdict(
             {{"class", "KSequentialMultipleAnimation"},
              {"animations", nsarray({waiting(0.1), nsdict({{"class", "KSingleLayerOpacityAnimation"}})})}}),
         "cannot start", false},  // the second child has no layer
        // Runs longer than any interface waits: a duration, a delay, a choreographed offset past the bound.
        {nsdict({{"class", "KSingleLayerNoAnimation"}, {"options", nsdict({{"KAnimationDurationOption", 1e308}})}}),
         "would run longer than 60 seconds", false},
        {nsdict({{"class", "KSequentialMultipleAnimation"},
                 {"animations", nsarray({waiting(40), waiting(40)})}}),
         "would run longer than 60 seconds", false},
        {nsdict({{"class", "KChoreographedMultipleAnimation"},
                 {"options", nsdict({{"KChoreographedMultipleAnimationAnimationStartOffsetsOption", nsarray({0, 1e9})}})},
                 {"animations", nsarray({waiting(0.1), waiting(0.1)})}}),
         "would run longer than 60 seconds", false},
    };
    // Logging is on so each rejected animation writes a console line, which must contain the
    // case's logged text.
    enable("log");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation->description()->utf8());
        launch([&](const Ref<KAFContext>& launching) {
            // Merged before the launch interface hides and the main one shows, as a check-in's answer merges.
            auto remote = NSMutableDictionary::dictionary();
            auto accessor = KDictionaryFastAccessor::accessorWithDictionary(remote);
            // The same description goes to both keys, so each case should log exactly two matching
            // lines.
            accessor->setObjectForKeyPath(c.animation, ns("KAF.context.components.view.UI.launch.hideAnimation"));
            accessor->setObjectForKeyPath(c.animation, ns("KAF.context.components.view.UI.main.showAnimation"));
            launching->config()->mergeWithConfigInDictionary(remote);
        });
        advance(2);
        // Shipped animations keep the 0.5 s hide and the 0.25 s main show. Default ones take no
        // time, so the hide and the main show collapse onto 0.50, when the launch finished
        // showing.
        EXPECT_EQ(takeSteps(), c.shippedRuns
                                   ? (Steps{"LaunchWillShowNotification @0.00 KAFViewUILaunchBasicViewController",
                                            "LaunchDidShowNotification @0.50 KAFViewUILaunchBasicViewController",
                                            "LaunchWillHideNotification @0.50 KAFViewUILaunchBasicViewController",
                                            "LaunchDidHideNotification @1.00 nil",
                                            "MainWillShowNotification @1.00 TestMainViewController",
                                            "MainDidShowNotification @1.25 TestMainViewController"})
                                   : (Steps{"LaunchWillShowNotification @0.00 KAFViewUILaunchBasicViewController",
                                            "LaunchDidShowNotification @0.50 KAFViewUILaunchBasicViewController",
                                            "LaunchWillHideNotification @0.50 KAFViewUILaunchBasicViewController",
                                            "LaunchDidHideNotification @0.50 nil",
                                            "MainWillShowNotification @0.50 TestMainViewController",
                                            "MainDidShowNotification @0.50 TestMainViewController"}));
        int lines = 0;
        // Adding the bool counts 1 for each console line containing the case's text.
        for (const std::string& line : console) lines += line.find(c.logged) != std::string::npos;
        EXPECT_EQ(lines, 2);  // the hide animation's and the show animation's
        // The console is cleared and the context rebuilt so the next case counts only its own
        // lines.
        console.clear();
        KAFContext::resetSharedContext();
        application = UIApplication::sharedApplication();
        delegate = make<KAFApplicationDelegate>();
        application->setDelegate(delegate);
    }
}

TEST_F(KAFViewTest, TheInterfaceClassesComeFromTheConfiguration) {
    Ref<KAFView> view = start()->view();
    Ref<KAFViewUI> UI = view->UI();
    // The main view controller follows the device kind; a name that is no main view controller fails.
    auto controllers = nsdict({{"0", "TestMainViewController"}, {"1", "TestTabletMainViewController"}});
    context = KAFContext::existingSharedContext();
    // The class can also be a dictionary per device kind; on a phone the "0" entry is used.
    context->config()->setObjectForKeyPath(controllers, ns("KAF.context.components.view.UI.main.viewController.class"));
    EXPECT_TRUE(UI->main()->viewController()->isMemberOfClass(TestMainViewController::classObject()));
    EXPECT_EQ(as<TestMainViewController>(UI->main()->viewController())->mainUIComponent.lock(), UI->main());

    // An unknown name, a plain view controller and an interface class are all refused. The
    // NSException names the key and the given name.
    for (const char* name : {"NoSuchController", "UIViewController", "KAFViewUILaunchBasic"}) {
        KAFContext::resetSharedContext();
        set("KAF.context.components.view.UI.main.viewController.class", ns(name));
        try {
            start()->view()->UI()->main()->viewController();
            ADD_FAILURE() << name;
        } catch (const NSException& e) {
            EXPECT_EQ(e.reasonText(), std::string("KAF.context.components.view.UI.main.viewController.class must "
                                                  "specify a valid class, ") + name + " given");
        }
    }
    KAFContext::resetSharedContext();
    set("KAF.context.components.view.UI.main.viewController.class", controllers);
    // Switching to a tablet makes the "1" entry the one used.
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    EXPECT_TRUE(start()->view()->UI()->main()->viewController()->isMemberOfClass(TestTabletMainViewController::classObject()));

    // The interfaces themselves must be registered user-interface classes.
    for (const char* name : {"NSObject", "NoSuchInterface", "KAFViewUIComponent"}) {
        KAFContext::resetSharedContext();
        set("KAF.context.components.view.UI.launch.class", ns(name));
        try {
            Ref<KAFViewUIComponent> launchUI = start()->view()->UI()->launch();
            launchUI->viewController();  // the abstract interface makes no view controller
            ADD_FAILURE() << name;
        } catch (const KInvalidArgumentException& e) {
            EXPECT_NE(e.reasonText().find("configuration.plist:KAF.context.components.view.UI.launch.class"),
                      std::string::npos)
                << e.reasonText();
        } catch (const KAbstractMethodException& e) {
            EXPECT_EQ(std::string(name), "KAFViewUIComponent");
        }
    }
}

TEST_F(KAFViewTest, AutorotationFollowsTheDeviceKind) {
    Ref<KAFView> view = start()->view();
    Ref<UIViewController> controller = make<TestMainViewController>();
    // [1, 3, 4] on a phone: 2 + 8 + 16.
    EXPECT_EQ(view->viewControllerSupportedInterfaceOrientations(controller), 26u);
    // The window's answer uses the same entry, and a null window is accepted.
    EXPECT_EQ(view->windowSupportedInterfaceOrientations(nullptr), 26u);
    // Landscape right is among orientations 1, 3 and 4; upside-down portrait is not.
    EXPECT_TRUE(view->viewControllerShouldAutorotateToInterfaceOrientation(controller, UIInterfaceOrientationLandscapeRight));
    EXPECT_FALSE(view->viewControllerShouldAutorotateToInterfaceOrientation(controller,
                                                                            UIInterfaceOrientationPortraitUpsideDown));
    EXPECT_TRUE(view->viewControllerShouldAutorotate(controller));
    // The framework's controllers ask the shared context's view component.
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 26u);
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft));

    // [-1, 33, 257, "2"] on a tablet: each value modulo 256, shifts of 32 or more adding nothing: 2 + 4.
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    EXPECT_EQ(view->viewControllerSupportedInterfaceOrientations(controller), 6u);
    // The tablet's "1" entry is false, so it does not rotate.
    EXPECT_FALSE(controller->shouldAutorotate());

    // Without a view component nothing rotates.
    KAFContext::resetSharedContext();
    enable("view", false);
    // A fresh context without the view component, so the controller's questions find none and get
    // an empty mask.
    start();
    EXPECT_EQ(controller->supportedInterfaceOrientations(), 0u);
    EXPECT_FALSE(controller->shouldAutorotate());
}

TEST_F(KAFViewTest, TheLaunchControllerCentresItsImageAndHidesItsTextInPhoneLandscape) {
    // A 320 x 480 point screen at scale 2.
    UIScreen::configureMainScreen(CGSizeMake(320, 480), 2);
    start();
    // Accepts a null launch component; the layout depends on the screen alone.
    auto controller = KAFViewUILaunchBasicViewController::controllerWithUILaunchComponent(nullptr);
    // Its view fills the application frame, 320 x 460 below the status bar.
    CGRect image = controller->centerImageView()->frame();
    // The image is 236 points square, centred in the 320 x 460 view: x = (320 - 236) / 2 = 42 and
    // y = (460 - 236) / 2 = 112. The label below it then starts at 112 + 236 + 20 = 368.
    EXPECT_EQ(image, CGRectMake(42, 112, 236, 236));
    Ref<UILabel> label = controller->informationLabel();
    EXPECT_EQ(label->frame(), CGRectMake(0, 368, 320, 30));  // 20 points below the image
    EXPECT_EQ(label->text()->utf8(), "Loading");
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(label->superview(), controller->view());
    EXPECT_TRUE(controller->view()->backgroundColor()->isEqual(UIColor::blackColor()));

    // For each device kind and orientation, the label hides as rotation starts. Once rotation ends
    // it shows again, except on a phone in landscape, and it stays 20 points below the image
    // wherever the image now sits.
    for (UIUserInterfaceIdiom idiom : {UIUserInterfaceIdiomPhone, UIUserInterfaceIdiomPad}) {
        UIDevice::currentDevice()->setUserInterfaceIdiom(idiom);
        for (UIInterfaceOrientation orientation : {UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationPortrait}) {
            UIApplication::sharedApplication()->changeStatusBarOrientation(orientation, 0);
            controller->willRotateToInterfaceOrientation(orientation, 0.3);
            EXPECT_TRUE(label->isHidden());
            // The from-orientation is always portrait here; whether the label shows follows the
            // status bar orientation set just before.
            controller->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
            bool shown = idiom == UIUserInterfaceIdiomPad || orientation == UIInterfaceOrientationPortrait;
            EXPECT_EQ(label->isHidden(), !shown) << idiom << " " << orientation;
            EXPECT_EQ(label->frame().origin.y, CGRectGetMaxY(controller->centerImageView()->frame()) + 20);
        }
    }
}

// The helper's settings, each applied or left alone as the configuration has it.
class KAFViewHelperTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("view");
    }
    // Each call resets the shared context and starts a new one with these settings, so the helper
    // it returns reads only them.
    Ref<KAFViewHelper> helperWith(const Ref<NSDictionary>& settings, bool returnNilObjects = false) {
        KAFContext::resetSharedContext();
        set("KAF.context.components.view.helper", settings);
        set("KAF.context.components.config.returnNilObjects", ns(returnNilObjects));
        return start()->view()->helper();
    }
};

TEST_F(KAFViewHelperTest, EachViewClassTakesItsSettingsAfterThoseOfItsBaseClass) {
    // A window: the colour when the key is present, else its own.
    Ref<UIWindow> window = UIWindow::windowWithFrame(CGRectMake(0, 0, 10, 10));
    window->setBackgroundColor(UIColor::redColor());
    // An empty settings dictionary leaves the window's own red.
    helperWith(nsdict({}))->decorateUIWindow(window);
    EXPECT_TRUE(window->backgroundColor()->isEqual(UIColor::redColor()));
    helperWith(nsdict({{"UIWindow", nsdict({{"backgroundColor", "blue"}})}}))->decorateUIWindow(window);
    EXPECT_TRUE(window->backgroundColor()->isEqual(UIColor::blueColor()));

    // A table view: the scroll view's settings first, then its own, which replace the colour and take the
    // background view away; an indicator style applies whatever the colour gives.
    auto scrollSettings = nsdict({{"backgroundColor", "none"}, {"indicatorStyle", 2}});
    auto tableSettings = nsdict({{"backgroundColor", "green"}, {"indicatorStyle", 1}});
    Ref<KAFViewHelper> helper = helperWith(nsdict({{"UIScrollView", scrollSettings}, {"UITableView", tableSettings}}));
    Ref<UIScrollView> scroll = UIScrollView::scrollViewWithFrame(CGRectZero);
    helper->decorateUIScrollView(scroll);
    EXPECT_EQ(scroll->backgroundColor(), nullptr);
    EXPECT_EQ(scroll->indicatorStyle(), UIScrollViewIndicatorStyleWhite);
    Ref<UITableView> table = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    table->setBackgroundView(UIView::viewWithFrame(CGRectZero));
    // The scroll view's none and 2 are applied first, then the table's green and 1 replace them;
    // the background view is also removed.
    helper->decorateUITableView(table);
    EXPECT_TRUE(table->backgroundColor()->isEqual(UIColor::greenColor()));
    EXPECT_EQ(table->backgroundView(), nullptr);
    EXPECT_EQ(table->indicatorStyle(), UIScrollViewIndicatorStyleBlack);

    // A toolbar: each key that is present.
    Ref<UIToolbar> toolbar = UIToolbar::toolbarWithFrame(CGRectMake(0, 0, 320, 44));
    helperWith(nsdict({{"UIToolbar", nsdict({{"tintColor", "white"}, {"barStyle", 1}, {"translucent", false}})}}))
        ->decorateUIToolbar(toolbar);
    EXPECT_TRUE(toolbar->tintColor()->isEqual(UIColor::whiteColor()));
    EXPECT_EQ(toolbar->barStyle(), UIBarStyleBlack);
    EXPECT_FALSE(toolbar->isTranslucent());
    // barTintColor is absent from the settings and stays null.
    EXPECT_EQ(toolbar->barTintColor(), nullptr);

    // Segmented control, progress view and search bar.
    helper = helperWith(nsdict({{"UISegmentedControl", nsdict({{"backgroundColor", "none"}, {"tintColor", "red"}})},
                                {"UIProgressView", nsdict({{"backgroundColor", "black"}, {"progressViewStyle", 1}})},
                                {"UISearchBar", nsdict({{"backgroundColor", "none"},
                                                        {"tintColor", "none"},
                                                        {"barTintColor", "gray"},
                                                        {"barStyle", 1}})}}));
    Ref<UISegmentedControl> segments = UISegmentedControl::controlWithItems(nsarray({"a"}));
    helper->decorateUISegmentedControl(segments);
    EXPECT_TRUE(segments->tintColor()->isEqual(UIColor::redColor()));
    Ref<UIProgressView> progress = UIProgressView::progressViewWithStyle(UIProgressViewStyleDefault);
    helper->decorateUIProgressView(progress);
    EXPECT_TRUE(progress->backgroundColor()->isEqual(UIColor::blackColor()));
    EXPECT_EQ(progress->progressViewStyle(), UIProgressViewStyleBar);
    Ref<UISearchBar> search = UISearchBar::searchBarWithFrame(CGRectZero);
    helper->decorateUISearchBar(search);
    EXPECT_EQ(search->backgroundColor(), nullptr);
    EXPECT_TRUE(search->barTintColor()->isEqual(UIColor::grayColor()));
    EXPECT_EQ(search->barStyle(), UIBarStyleBlack);
}

// Empty settings make decorateUIScrollView throw, since it reads its keys directly. With
// returnNilObjects the same call leaves the default indicator style. A null view returns without
// throwing even though the settings are missing.
TEST_F(KAFViewHelperTest, SettingsReadDirectlyMustBePresentUnlessNilObjectsAreAllowed) {
    Ref<UIScrollView> scroll = UIScrollView::scrollViewWithFrame(CGRectZero);
    EXPECT_THROW(helperWith(nsdict({}))->decorateUIScrollView(scroll), KInvalidArgumentException);
    helperWith(nsdict({}), true)->decorateUIScrollView(scroll);
    EXPECT_EQ(scroll->indicatorStyle(), UIScrollViewIndicatorStyleDefault);
    helperWith(nsdict({}))->decorateUIScrollView(nullptr);  // nothing to decorate
}

}  // namespace
