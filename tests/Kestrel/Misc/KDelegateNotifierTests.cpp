/*
 * Checks that KDelegateNotifier turns each delegate call into a notification on its own centre.
 * The notification is named KDelegateNotifier_<protocol>_<method>Notification, with the arguments
 * in userInfo under their parameter names. Where the call asks a question, the notifier returns a
 * default unless an observer puts an answer under the return-value key while the notification is
 * being posted. The fixture observes everything the notifier posts and can inject such an answer
 * through its answer field. The file ends with the notifier used without any centre and with
 * KLogTimer under the virtual clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/Misc/KDelegateNotifier.h"
#include "Kestrel/Misc/KLogTimer.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/VirtualTime.h"

namespace {

class DelegateNotifier : public VirtualTimeTest {
protected:
    // Records every notification of the notifier's centre; the answer hook runs inside the post.
    void SetUp() override {
        // Observes every name posted by the notifier. It writes answer into the mutable userInfo
        // during the post, so the notifier can read the answer back once posting returns.
        token = notifier->notificationCenter()->addObserverForName(nullptr, notifier, [this](const Ref<NSNotification>& n) {
            posted.push_back(n);
            if (answer) as<NSMutableDictionary>(n->userInfo())->setObjectForKey(answer, KDelegateNotifierNotificationUserInfoReturnValueKey);
        });
    }
    // The observer captures this, so it must be removed before the fixture goes away.
    void TearDown() override { notifier->notificationCenter()->removeObserver(token); }

    // Keys are listed in the dictionary's iteration order, and the tests compare exact sequences,
    // so the order is part of what is checked.
    std::vector<std::string> keys(size_t index) const {
        std::vector<std::string> found;
        for (const auto& [key, value] : *posted.at(index)->userInfo()) found.push_back(as<NSString>(key)->utf8());
        return found;
    }

    Ref<KDelegateNotifier> notifier = KDelegateNotifier::notifier();
    Ref<UIApplication> application = UIApplication::sharedApplication();
    Ref<UITextField> field = UITextField::textFieldWithFrame(CGRectMake(0, 0, 100, 30));
    std::vector<Ref<NSNotification>> posted;
    // While answer is null the observer writes nothing and each question falls back to its
    // default.
    Id answer;
    Id token;
};

TEST_F(DelegateNotifier, QuestionsAnswerTheirDefaultOrTheObserversAnswer) {
    // With no answer given, textFieldShouldReturn defaults to true and window defaults to null.
    EXPECT_TRUE(notifier->textFieldShouldReturn(field));
    EXPECT_FALSE(notifier->window());
    answer = ns(false);
    EXPECT_FALSE(notifier->textFieldShouldReturn(field));
    EXPECT_FALSE(notifier->textFieldShouldChangeCharactersInRange(field, NSMakeRange(1, 2), ns("x")));
    EXPECT_FALSE(notifier->applicationOpenURLSourceApplicationAnnotation(application, NSURL::URLWithString(ns("kite://a")),
                                                                          ns("org.example"), ns("note")));
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 10, 10));
    // An object answer is returned as it is, so window gives back the injected window.
    answer = window;
    EXPECT_EQ(notifier->window(), window);

    // Six posts in call order: shouldReturn, window, shouldReturn, shouldChangeCharacters,
    // openURL, window.
    ASSERT_EQ(posted.size(), 6u);
    EXPECT_EQ(posted[0]->name()->utf8(), "KDelegateNotifier_UITextFieldDelegate_textFieldShouldReturnNotification");
    EXPECT_EQ(posted[0]->object(), notifier);
    EXPECT_EQ(posted[1]->name()->utf8(), "KDelegateNotifier_UIApplicationDelegate_windowNotification");
    EXPECT_EQ(posted[3]->name()->utf8(),
              "KDelegateNotifier_UITextFieldDelegate_textFieldShouldChangeCharactersInRangeReplacementStringNotification");
    // The argument keys come in parameter order, followed by the return-value key.
    EXPECT_EQ(keys(3), (std::vector<std::string>{"textField", "range", "string", "KDelegateNotifierNotificationUserInfoReturnValueKey"}));
    // The range travels boxed in an NSValue, and its location of 1 survives the trip.
    EXPECT_EQ(as<NSValue>(posted[3]->userInfo()->objectForKey("range"))->rangeValue().location, 1u);
    EXPECT_EQ(posted[4]->name()->utf8(),
              "KDelegateNotifier_UIApplicationDelegate_applicationOpenURLSourceApplicationAnnotationNotification");
}

TEST_F(DelegateNotifier, NilArgumentsLeaveOutOnlyTheirOwnKeys) {
    // Nil launch options drop only their own key; application and the return-value key stay.
    notifier->applicationDidFinishLaunchingWithOptions(application, nullptr);
    EXPECT_EQ(keys(0), (std::vector<std::string>{"application", "KDelegateNotifierNotificationUserInfoReturnValueKey"}));
    // A missing source application does not take the annotation with it.
    notifier->applicationOpenURLSourceApplicationAnnotation(application, NSURL::URLWithString(ns("kite://a")), nullptr,
                                                            ns("note"));
    EXPECT_EQ(keys(1), (std::vector<std::string>{"application", "url", "annotation",
                                                 "KDelegateNotifierNotificationUserInfoReturnValueKey"}));
    // The posting method itself keeps its list's rule: the first nil object ends the list.
    notifier->postNotificationNameUserInfoObjectsAndKeys(ns("n"), {ns(1), ns("a"), nullptr, ns("b"), ns(3), ns("c")});
    EXPECT_EQ(keys(2), (std::vector<std::string>{"a"}));
    // This plain post's userInfo is not a mutable dictionary, so no observer could write an answer
    // into it.
    EXPECT_FALSE(as<NSMutableDictionary>(posted[2]->userInfo()));
}

TEST_F(DelegateNotifier, EventsFollowTheNamingRuleWithTheirArguments) {
    notifier->applicationProtectedDataDidBecomeAvailable(application);
    // The orientation is boxed as an integer and the duration as a double, each under its
    // parameter name.
    notifier->applicationWillChangeStatusBarOrientationDuration(application, UIInterfaceOrientationLandscapeLeft, 0.3);
    notifier->applicationDidRegisterForRemoteNotificationsWithDeviceToken(application, NSData::data());
    // The setter posts with an empty userInfo: a nil window adds no key, and no return-value key
    // is added.
    notifier->setWindow(nullptr);
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0]->name()->utf8(),
              "KDelegateNotifier_UIApplicationDelegate_applicationProtectedDataDidBecomeAvailableNotification");
    EXPECT_EQ(as<NSNumber>(posted[1]->userInfo()->objectForKey("newStatusBarOrientation"))->intValue(),
              static_cast<int>(UIInterfaceOrientationLandscapeLeft));
    EXPECT_DOUBLE_EQ(as<NSNumber>(posted[1]->userInfo()->objectForKey("duration"))->doubleValue(), 0.3);
    EXPECT_EQ(posted[2]->name()->utf8(),
              "KDelegateNotifier_UIApplicationDelegate_applicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification");
    EXPECT_EQ(posted[3]->name()->utf8(), "KDelegateNotifier_UIApplicationDelegate_setWindowNotification");
    EXPECT_EQ(posted[3]->userInfo()->count(), 0u);
}

// Runs without the fixture, so nothing observes the notifier and every question gets its default,
// even with nil arguments.
TEST(DelegateNotifierWithoutCentre, AnswersTheDefaults) {
    TestEnvironment environment;
    auto notifier = KDelegateNotifier::notifier();
    EXPECT_TRUE(notifier->textFieldShouldBeginEditing(nullptr));
    EXPECT_TRUE(notifier->applicationHandleOpenURL(nullptr, nullptr));
    EXPECT_FALSE(notifier->window());
}

TEST(LogTimer, KeepsTheTimesOfItsCalls) {
    TestEnvironment environment;
    auto timer = KLogTimer::timer();
    EXPECT_EQ(timer->startTimeInterval(), 0);
    timer->start();
    // Both readings equal TestEnvironment::kStartDate right after start.
    EXPECT_EQ(timer->startTimeInterval(), TestEnvironment::kStartDate);
    EXPECT_EQ(timer->elapsedTimeInterval(), TestEnvironment::kStartDate);
    // Moves the virtual clock on by 2.5 seconds.
    TestEnvironment::advance(2.5);
    timer->stopAndStart();
    timer->stop();
    EXPECT_EQ(timer->startTimeInterval(), TestEnvironment::kStartDate);
    // After stopAndStart and stop, the start interval stays at kStartDate while the elapsed
    // reading is kStartDate + 2.5.
    EXPECT_EQ(timer->elapsedTimeInterval(), TestEnvironment::kStartDate + 2.5);
    // sharedTimer returns the same object on every call.
    EXPECT_EQ(KLogTimer::sharedTimer(), KLogTimer::sharedTimer());
}

}  // namespace
