/*
 * Tests how the app lifecycle component turns the delegate's and the application's callbacks into
 * notifications on the shared context's notification centre. Each test starts from FrameworkTest's
 * bundle with the appLifecycle component on and the badge reset off, and puts a
 * TestApplicationDelegate on the shared application. It then either launches through launch() or
 * writes the bundle and makes the context itself, so it can listen earlier. Questions such as "did
 * finish launching" or "open URL" are answered through the "return" key of the notification's
 * mutable userInfo, which observers may overwrite and the delegate hands back. Tests that add
 * block observers remove them by token before they end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFApplicationDelegate.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

// A delegate class known to the class system, so make<TestApplicationDelegate>() can build it; it
// adds no behaviour of its own.
class TestApplicationDelegate : public KAFApplicationDelegate {
    K_CLASS(TestApplicationDelegate, KAFApplicationDelegate)

protected:
    // The constructor is protected, so SetUp makes the delegate through make<> instead of
    // constructing it directly.
    TestApplicationDelegate() = default;
};
K_DEFINE_CLASS(TestApplicationDelegate)

class KAFAppLifecycleTest : public FrameworkTest {
protected:
    // FrameworkTest::SetUp must run first because it creates the configuration that enable() and
    // set() edit. Nothing reaches disk until writeBundle(), so tests may change the configuration
    // further before launching.
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("appLifecycle");
        set("KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber.enabled", ns(false));
        // The delegate is installed on the shared application so that events sent to the
        // application, such as resignActive or handleOpenURL, reach the lifecycle through it.
        application = UIApplication::sharedApplication();
        delegate = make<TestApplicationDelegate>();
        application->setDelegate(delegate);
    }
    // Launches through the delegate; the lifecycle's notifications are recorded from then on.
    bool launch(const Ref<NSDictionary>& options = nullptr) {
        // Only the bundle is written here; the context comes into being during the will-finish
        // call, which is why recording starts only after it.
        writeBundle();
        bool answer = delegate->applicationWillFinishLaunchingWithOptions(application, options);
        // existingSharedContext() never creates a context, so recording here cannot change what
        // the launch did; without a context, posted stays empty.
        if (auto context = KAFContext::existingSharedContext()) record(context->notificationCenter(), posted);
        // The will-finish notification was posted before anybody listened; the rest is heard.
        answer = delegate->applicationDidFinishLaunchingWithOptions(application, options) && answer;
        // The answer is YES only when both calls answered YES. Did-finish stands on the left of &&
        // so it is called even when will-finish answered NO.
        return answer;
    }
    Ref<UIApplication> application;
    Ref<TestApplicationDelegate> delegate;
    // Filled by launch() from the context's centre. Tests clear it before each step they check.
    std::vector<Ref<NSNotification>> posted;
};

// Makes the context before will-finish, so a single observer hears both launch notifications; each
// carries exactly {"return": YES} in a mutable dictionary, with the lifecycle as object.
TEST_F(KAFAppLifecycleTest, APlainLaunchAnswersYesWithOnlyReturnInTheUserInfo) {
    std::vector<Ref<NSNotification>> willFinish;
    writeBundle();
    // An observer registered as soon as the context exists hears will-finish too.
    ASSERT_TRUE(KAFContext::sharedContext(delegate->appContextClass()));
    record(KAFContext::sharedContext()->notificationCenter(), willFinish);
    EXPECT_TRUE(delegate->applicationWillFinishLaunchingWithOptions(application, nullptr));
    EXPECT_TRUE(delegate->applicationDidFinishLaunchingWithOptions(application, nullptr));
    ASSERT_EQ(willFinish.size(), 2u);
    EXPECT_EQ(willFinish[0]->name(), KAFAppLifecycleApplicationWillFinishLaunchingWithOptionsNotification);
    EXPECT_EQ(willFinish[1]->name(), KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification);
    for (const auto& note : willFinish) {
        EXPECT_TRUE(note->userInfo()->isEqual(nsdict({{"return", true}}))) << note->userInfo()->description()->utf8();
        // The userInfo must be mutable, because observers answer by writing "return" into it.
        EXPECT_TRUE(note->userInfo()->isKindOf<NSMutableDictionary>());
        EXPECT_EQ(note->object(), delegate->appLifecycle());
    }
}

// An observer that writes NO into did-finish's "return" makes the delegate answer NO, while
// will-finish, which nobody changed, still answers YES.
TEST_F(KAFAppLifecycleTest, ObserversAnswerThroughReturn) {
    writeBundle();
    Ref<NSNotificationCenter> center = KAFContext::sharedContext()->notificationCenter();
    Id token = center->addObserverForName(KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification, nullptr,
                                          [](const Ref<NSNotification>& n) {
                                              as<NSMutableDictionary>(n->userInfo())->setObjectForKey(ns(false), "return");
                                          });
    Ref<NSDictionary> options = nsdict({{"UIApplicationLaunchOptionsURLKey", NSURL::URLWithString(ns("kite://a"))}});
    EXPECT_TRUE(delegate->applicationWillFinishLaunchingWithOptions(application, options));
    EXPECT_FALSE(delegate->applicationDidFinishLaunchingWithOptions(application, options));
    // The lifecycle keeps the options given at launch.
    EXPECT_EQ(delegate->appLifecycle()->launchOptions(), options);
    center->removeObserver(token);

    // Opening a URL: {"url", "return": NO}; an observer may answer YES.
    Ref<NSURL> url = NSURL::URLWithString(ns("kite://open"));
    // Without observers the answer stays NO. With nil source application and annotation, the
    // stored information holds only the url.
    EXPECT_FALSE(application->handleOpenURL(url, nullptr, nullptr));
    EXPECT_TRUE(delegate->appLifecycle()->openURLInformation()->isEqual(nsdict({{"url", url}})));
    token = center->addObserverForName(KAFAppLifecycleApplicationOpenURLSourceApplicationAnnotationNotification, nullptr,
                                       [](const Ref<NSNotification>& n) {
                                           // Passing a source application adds that key, so the
                                           // userInfo has three entries; the nil annotation adds
                                           // none.
                                           EXPECT_EQ(n->userInfo()->count(), 3u);  // url, sourceApplication, return
                                           as<NSMutableDictionary>(n->userInfo())->setObjectForKey(ns(true), "return");
                                       });
    EXPECT_TRUE(application->handleOpenURL(url, ns("org.other"), nullptr));
    center->removeObserver(token);
}

// Runs a table of events: each must post exactly one notification with the given name and
// userInfo. A nil userInfo in the table means the notification carries none. A nil device token,
// by contrast, yields an empty dictionary.
TEST_F(KAFAppLifecycleTest, EveryEventPostsItsNotification) {
    ASSERT_TRUE(launch());
    Ref<NSData> token = NSData::dataWithBytes("\x01\x02", 2);
    Ref<NSError> error = NSError::errorWithDomain(NSCocoaErrorDomain, 3010, nullptr);
    Ref<NSDictionary> payload = nsdict({{"c", 3}});
    struct Event {
        std::function<void()> send;
        Ref<NSString> name;
        Ref<NSDictionary> userInfo;  // nil: none
    } events[] = {
        {[&] { application->resignActive(); }, KAFAppLifecycleApplicationWillResignActiveNotification, nullptr},
        {[&] { application->becomeActive(); }, KAFAppLifecycleApplicationDidBecomeActiveNotification, nullptr},
        {[&] { application->receiveMemoryWarning(); }, KAFAppLifecycleApplicationDidReceiveMemoryWarningNotification, nullptr},
        {[&] { application->significantTimeChange(); }, KAFAppLifecycleApplicationSignificantTimeChangeNotification, nullptr},
        {[&] { application->deliverUserNotificationSettings(ns("settings")); },
         KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification, nsdict({{"notificationSettings", "settings"}})},
        {[&] { application->deliverDeviceToken(token); },
         KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification, nsdict({{"deviceToken", token}})},
        {[&] { application->deliverDeviceToken(nullptr); },
         KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification, nsdict({})},
        {[&] { application->failToRegisterForRemoteNotifications(error); },
         KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification, nsdict({{"error", error}})},
        {[&] { application->deliverRemoteNotification(payload); },
         KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification, nsdict({{"userInfo", payload}})},
        {[&] { application->deliverLocalNotification(ns("alarm")); },
         KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification, nsdict({{"notification", "alarm"}})},
        {[&] { application->protectedDataWillBecomeUnavailable(); },
         ns("KAFAppLifecycleApplicationProtectedDataWillBecomeUnavailableNotificaton"), nullptr},
        {[&] { application->protectedDataDidBecomeAvailable(); },
         ns("KAFAppLifecycleApplicationProtectedDataDidBecomeAvailableNotificaton"), nullptr},
        {[&] { application->terminate(); }, KAFAppLifecycleApplicationWillTerminateNotification, nullptr},
    };
    for (const Event& event : events) {
        posted.clear();
        event.send();
        ASSERT_EQ(posted.size(), 1u) << event.name->utf8();
        // isEqualToString compares the text rather than the object, which the two names built with
        // ns() at run time need.
        EXPECT_TRUE(posted[0]->name()->isEqualToString(event.name)) << posted[0]->name()->utf8();
        if (event.userInfo) {
            EXPECT_TRUE(event.userInfo->isEqual(posted[0]->userInfo())) << event.name->utf8();
        } else {
            EXPECT_EQ(posted[0]->userInfo(), nullptr) << event.name->utf8();
        }
    }

    posted.clear();
    // Going to the background and back posts four notifications: resign active comes before
    // did-enter-background, and will-enter-foreground comes before did-become-active.
    application->enterBackground();
    application->enterForeground();
    std::vector<std::string> names;
    for (const auto& n : posted) names.push_back(n->name()->utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"KAFAppLifecycleApplicationWillResignActiveNotification",
                                               "KAFAppLifecycleApplicationDidEnterBackgroundNotification",
                                               "KAFAppLifecycleApplicationWillEnterForegroundNotification",
                                               "KAFAppLifecycleApplicationDidBecomeActiveNotification"}));

    posted.clear();
    CGRect oldFrame = application->statusBarFrame();
    // The starting frame must differ from the new one, or the old-frame check in the last
    // notification would prove nothing.
    ASSERT_NE(oldFrame, CGRectMake(0, 0, 480, 20));
    application->changeStatusBarOrientation(UIInterfaceOrientationLandscapeLeft, 0.25);
    application->changeStatusBarFrame(CGRectMake(0, 0, 480, 20));
    // Each change posts a will/did pair. The will notification carries the new value (and, for
    // orientation, the duration); the did notification carries the previous value.
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0]->name(), KAFAppLifecycleApplicationWillChangeStatusBarOrientationNotification);
    EXPECT_TRUE(posted[0]->userInfo()->isEqual(nsdict({{"newStatusBarOrientation", 4}, {"duration", 0.25}})));
    EXPECT_EQ(posted[1]->name(), KAFAppLifecycleApplicationDidChangeStatusBarOrientationNotification);
    EXPECT_TRUE(posted[1]->userInfo()->isEqual(nsdict({{"oldStatusBarOrientation", 1}})));
    EXPECT_EQ(posted[2]->name(), KAFAppLifecycleApplicationWillChangeStatusBarFrameNotification);
    EXPECT_TRUE(posted[2]->userInfo()->isEqual(nsdict({{"newStatusBarFrame", NSValue::valueWithCGRect(CGRectMake(0, 0, 480, 20))}})));
    EXPECT_EQ(posted[3]->name(), KAFAppLifecycleApplicationDidChangeStatusBarFrameNotification);
    EXPECT_TRUE(posted[3]->userInfo()->isEqual(nsdict({{"oldStatusBarFrame", NSValue::valueWithCGRect(oldFrame)}})))
        << posted[3]->userInfo()->description()->utf8();
    // All four status bar notifications carry a mutable userInfo, like the launch ones.
    for (const auto& note : posted) EXPECT_TRUE(note->userInfo()->isKindOf<NSMutableDictionary>());
}

// With the reset on and value 0, the badge is already 0 when every notification is posted. That
// covers did-finish and, after the badge is set to 3 again, both foreground notifications. So the
// reset is done at launch and again on entering the foreground, in each case before posting.
TEST_F(KAFAppLifecycleTest, TheBadgeIsResetBeforeLaunchAndForegroundNotifications) {
    set("KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber", nsdict({{"enabled", true}, {"value", 0}}));
    application->setApplicationIconBadgeNumber(7);
    writeBundle();
    Ref<NSNotificationCenter> center = KAFContext::sharedContext()->notificationCenter();
    std::vector<NSInteger> badgeWhenPosted;
    // A nil name observes every notification on the centre, so the vector gets one entry per
    // notification posted.
    Id token = center->addObserverForName(nullptr, nullptr, [&](const Ref<NSNotification>&) {
        badgeWhenPosted.push_back(application->applicationIconBadgeNumber());
    });
    delegate->applicationDidFinishLaunchingWithOptions(application, nullptr);
    application->setApplicationIconBadgeNumber(3);
    application->setApplicationState(UIApplicationStateBackground);
    application->enterForeground();
    EXPECT_EQ(badgeWhenPosted, (std::vector<NSInteger>{0, 0, 0}));  // did-finish, will-enter-foreground, active
    center->removeObserver(token);
}

// With the reset's dictionary holding only enabled = NO, launching still answers YES and leaves
// the badge of 7 untouched.
TEST_F(KAFAppLifecycleTest, WithTheSwitchOffTheValueIsNeverRead) {
    set("KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber", nsdict({{"enabled", false}}));
    application->setApplicationIconBadgeNumber(7);
    EXPECT_TRUE(launch());
    EXPECT_EQ(application->applicationIconBadgeNumber(), 7);
}

// With the component off there is no lifecycle. Launching answers NO, opening a URL answers NO and
// a memory warning posts nothing.
TEST_F(KAFAppLifecycleTest, WithoutTheLifecycleNothingIsPostedAndQuestionsAnswerNo) {
    enable("appLifecycle", false);
    EXPECT_FALSE(launch());
    EXPECT_EQ(delegate->appLifecycle(), nullptr);
    EXPECT_FALSE(application->handleOpenURL(NSURL::URLWithString(ns("kite://x")), nullptr, nullptr));
    application->receiveMemoryWarning();
    EXPECT_TRUE(posted.empty());
}

// The older delegate callback posts the with-options did-finish notification, but with nil
// options, even though will-finish was given {"k": 1}. Recording starts after will-finish, so only
// that one notification is counted.
TEST_F(KAFAppLifecycleTest, TheLegacyLaunchIsDidFinishWithNilOptions) {
    writeBundle();
    delegate->applicationWillFinishLaunchingWithOptions(application, nsdict({{"k", 1}}));
    record(KAFContext::sharedContext()->notificationCenter(), posted);
    delegate->applicationDidFinishLaunching(application);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->name(), KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification);
    EXPECT_EQ(delegate->appLifecycle()->launchOptions(), nullptr);
}

TEST_F(KAFAppLifecycleTest, QuittingTerminatesAndEndsTheProcess) {
    ASSERT_TRUE(launch());
    // Starts at -1 so that 0 afterwards shows the exit hook was called with status 0.
    int status = -1;
    application->setExitHook([&](int s) { status = s; });
    std::vector<Ref<NSNotification>> platform;
    record(NSNotificationCenter::defaultCenter(), platform);
    posted.clear();
    // Quitting posts will-terminate on the context's centre and the platform's will-terminate on
    // the default centre, each once, then exits with status 0.
    delegate->appLifecycle()->quitApplication(false);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->name(), KAFAppLifecycleApplicationWillTerminateNotification);
    ASSERT_EQ(platform.size(), 1u);
    EXPECT_EQ(platform[0]->name(), UIApplicationWillTerminateNotification);
}

// The supported orientations come from the view component: 0 while it is off. After it is switched
// on and given an orientation list in the running context's configuration, the answer is the
// landscape mask.
TEST_F(KAFAppLifecycleTest, TheViewComponentAnswersTheSupportedOrientations) {
    ASSERT_TRUE(launch());
    // Without a view component no orientation is supported.
    EXPECT_EQ(application->supportedInterfaceOrientationsForWindow(nullptr), 0u);

    Ref<KAFContext> context = KAFContext::sharedContext();
    // The running context's configuration is changed directly; the answer reflects it without a
    // new launch.
    context->config()->setObjectForKeyPath(ns(true), ns("KAF.context.components.view.enabled"));
    context->config()->setObjectForKeyPath(
        nsarray({3, 4}), ns("KAF.context.components.view.autorotation.supportedInterfaceOrientations.0"));
    EXPECT_EQ(application->supportedInterfaceOrientationsForWindow(delegate->window()),
              NSUInteger(UIInterfaceOrientationMaskLandscape));
}

}  // namespace
