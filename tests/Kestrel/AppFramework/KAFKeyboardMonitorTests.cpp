#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/AppFramework/KeyboardMonitor/KAFKeyboardMonitor.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UITextView.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

// A monitor that tells whether its own centre has been made, which only a request for it may do.
class ProbedKeyboardMonitor : public KAFKeyboardMonitor {
    K_CLASS(ProbedKeyboardMonitor, KAFKeyboardMonitor)

public:
    bool hasOwnCentre() const { return existingNotificationCenter() != nullptr; }

protected:
    ProbedKeyboardMonitor() = default;
};
K_DEFINE_CLASS(ProbedKeyboardMonitor)

class KeyboardMonitorTest : public FrameworkTest {
protected:
    void launch() {
        enable("keyboardMonitor");
        Ref<KAFContext> context = start();
        context->setActiveClassForComponent(ProbedKeyboardMonitor::classObject(), KAFKeyboardMonitor::componentName());
        monitor = as<ProbedKeyboardMonitor>(context->keyboardMonitor());
        ASSERT_TRUE(monitor);
    }

    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
        NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr, userInfo);
    }

    std::vector<std::string> takePosted() {
        std::vector<std::string> names;
        for (const auto& n : posted) names.push_back(n->name()->utf8());
        posted.clear();
        return names;
    }

    Ref<ProbedKeyboardMonitor> monitor;
    std::vector<Ref<NSNotification>> posted;
};

bool sameRect(CGRect a, CGRect b) { return CGRectEqualToRect(a, b); }

TEST_F(KeyboardMonitorTest, TheStateFollowsTheKeyboardsNotifications) {
    launch();
    EXPECT_EQ(monitor->keyboardState(), 0);
    EXPECT_FALSE(monitor->keyboardIsVisible());
    EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameBegin(), CGRectZero));
    EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameEnd(), CGRectZero));
    EXPECT_EQ(monitor->keyboardAnimationDuration(), 0.3);

    const CGRect low = CGRectMake(0, 568, 320, 216), high = CGRectMake(0, 352, 320, 216);
    auto frames = [](CGRect begin, CGRect end, double duration, int curve) {
        return nsdict({{UIKeyboardFrameBeginUserInfoKey, NSValue::valueWithCGRect(begin)},
                       {UIKeyboardFrameEndUserInfoKey, NSValue::valueWithCGRect(end)},
                       {UIKeyboardAnimationDurationUserInfoKey, duration},
                       {UIKeyboardAnimationCurveUserInfoKey, curve}});
    };
    struct Step {
        Ref<NSString> name;
        Ref<NSDictionary> userInfo;
        int state;
        bool visible;
        CGRect begin, end;
        double duration;
        int curve;
    };
    // Did-show and did-hide refresh the frames only.
    const std::vector<Step> steps = {
        {UIKeyboardWillShowNotification, frames(low, high, 0.25, 7), 1, false, low, high, 0.25, 7},
        {UIKeyboardDidShowNotification, frames(high, high, 9, 1), 2, true, high, high, 0.25, 7},
        {UIKeyboardWillHideNotification, frames(high, low, 0.4, 2), 3, true, high, low, 0.4, 2},
        {UIKeyboardDidHideNotification, frames(low, low, 9, 1), 4, false, low, low, 0.4, 2},
        {UIKeyboardWillShowNotification, nsdict({}), 1, false, CGRectZero, CGRectZero, 0, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& step = steps[i];
        post(step.name, step.userInfo);
        EXPECT_EQ(monitor->keyboardState(), step.state);
        EXPECT_EQ(monitor->keyboardIsVisible(), step.visible);
        EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameBegin(), step.begin));
        EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameEnd(), step.end));
        EXPECT_EQ(monitor->keyboardAnimationDuration(), step.duration);
        EXPECT_EQ(monitor->keyboardAnimationCurve(), step.curve);
    }
}

TEST_F(KeyboardMonitorTest, WithoutTheFramesTheBoundsAreCentredOnTheCentres) {
    launch();
    post(UIKeyboardWillShowNotification,
         nsdict({{UIKeyboardBoundsUserInfoKey, NSValue::valueWithCGRect(CGRectMake(0, 0, 320, 216))},
                 {UIKeyboardCenterBeginUserInfoKey, NSValue::valueWithCGPoint(CGPointMake(160, 676))},
                 {UIKeyboardCenterEndUserInfoKey, NSValue::valueWithCGPoint(CGPointMake(160, 460))},
                 // One of the two frames alone is not used.
                 {UIKeyboardFrameEndUserInfoKey, NSValue::valueWithCGRect(CGRectMake(1, 2, 3, 4))}}));
    EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameBegin(), CGRectMake(0, 568, 320, 216)));
    EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameEnd(), CGRectMake(0, 352, 320, 216)));
    // A missing centre counts as zero.
    post(UIKeyboardDidShowNotification,
         nsdict({{UIKeyboardBoundsUserInfoKey, NSValue::valueWithCGRect(CGRectMake(0, 0, 320, 216))},
                 {UIKeyboardCenterEndUserInfoKey, NSValue::valueWithCGPoint(CGPointMake(160, 460))}}));
    EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameBegin(), CGRectMake(-160, -108, 320, 216)));
}

TEST_F(KeyboardMonitorTest, TextInputsAndTheEventInputShowAndHideTheKeyboard) {
    launch();
    auto window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    auto field = UITextField::textFieldWithFrame(CGRectMake(10, 10, 200, 30));
    auto textView = UITextView::textViewWithFrame(CGRectMake(10, 60, 200, 100));
    window->addSubview(field);
    window->addSubview(textView);
    window->makeKeyAndVisible();

    // Nothing is reposted while nobody has asked for the monitor's centre: the centre is not made for
    // it, and the default centre carries the keyboard's own notifications only.
    std::vector<std::string> onDefaultCentre;
    Id watching = NSNotificationCenter::defaultCenter()->addObserverForName(
        nullptr, nullptr, [&onDefaultCentre](const Ref<NSNotification>& n) {
            if (n->name()->hasPrefix("UIKeyboard") || n->name()->hasPrefix("KAFKeyboard")) {
                onDefaultCentre.push_back(n->name()->utf8());
            }
        });
    field->becomeFirstResponder();
    EXPECT_EQ(monitor->keyboardState(), 2);
    EXPECT_TRUE(sameRect(monitor->keyboardAnimationFrameEnd(), UIKeyboard::shownFrame()));
    EXPECT_TRUE(sameRect(UIKeyboard::shownFrame(), CGRectMake(0, 352, 320, 216)));
    field->resignFirstResponder();
    EXPECT_EQ(monitor->keyboardState(), 4);
    NSNotificationCenter::defaultCenter()->removeObserver(watching);
    EXPECT_FALSE(monitor->hasOwnCentre());
    EXPECT_EQ(onDefaultCentre, (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification",
                                                         "UIKeyboardWillHideNotification", "UIKeyboardDidHideNotification"}));

    record(monitor->notificationCenter(), posted);
    const std::vector<std::string> showAndHide = {
        "KAFKeyboardMonitorKeyboardWillShowNotification", "KAFKeyboardMonitorKeyboardDidShowNotification",
        "KAFKeyboardMonitorKeyboardWillHideNotification", "KAFKeyboardMonitorKeyboardDidHideNotification"};
    textView->becomeFirstResponder();
    textView->resignFirstResponder();
    EXPECT_EQ(takePosted(), showAndHide);

    std::string message;
    auto application = UIApplication::sharedApplication();
    ASSERT_TRUE(application->sendEvent("keyboard", "show", &message)) << message;
    ASSERT_TRUE(application->sendEvent("keyboard", "show", &message));  // already showing: nothing
    ASSERT_TRUE(application->sendEvent("keyboard", "hide", &message));
    EXPECT_EQ(takePosted(), showAndHide);
    EXPECT_FALSE(application->sendEvent("keyboard", "sideways", &message));
}

}  // namespace
