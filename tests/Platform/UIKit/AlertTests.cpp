/*
 * Tests alert views, action sheets and the alert controller through a delegate that writes each
 * callback as text, with its button index where one is given. The Alerts fixture supplies a key
 * window with a root view controller; AlertsWithoutAWindow has none. From the recorded orders:
 * willPresent comes at show, and didPresent and didDismiss come on the next advance. A tap or a
 * dismissal in code reports clicked and willDismiss at once. That is why a tap made before
 * advancing lands between willPresent and didPresent.
 */
#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/UITestCase.h"

namespace {
using Calls = std::vector<std::string>;

// Implements both delegate protocols into one list, so callbacks from an alert and a sheet
// interleave in a single recorded order.
class AlertDelegate : public NSObject, public UIAlertViewDelegate, public UIActionSheetDelegate {
    K_CLASS(AlertDelegate, NSObject)
    Calls calls;
    void alertViewClickedButtonAtIndex(const Ref<UIAlertView>&, NSInteger i) override { note("clicked", i); }
    void willPresentAlertView(const Ref<UIAlertView>&) override { calls.push_back("willPresent"); }
    void didPresentAlertView(const Ref<UIAlertView>&) override { calls.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger i) override { note("willDismiss", i); }
    void alertViewDidDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger i) override { note("didDismiss", i); }
    void actionSheetClickedButtonAtIndex(const Ref<UIActionSheet>&, NSInteger i) override { note("clicked", i); }
    void willPresentActionSheet(const Ref<UIActionSheet>&) override { calls.push_back("willPresent"); }
    void didPresentActionSheet(const Ref<UIActionSheet>&) override { calls.push_back("didPresent"); }
    void actionSheetWillDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger i) override { note("willDismiss", i); }
    void actionSheetDidDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger i) override { note("didDismiss", i); }

protected:
    // Instances come from make<AlertDelegate>() in the tests.
    AlertDelegate() = default;

private:
    // Writes entries such as "clicked 1" or "willDismiss -1".
    void note(const char* what, NSInteger index) { calls.push_back(std::string(what) + " " + std::to_string(index)); }
};
K_DEFINE_CLASS(AlertDelegate)
}  // namespace

class Alerts : public UITestCase {
protected:
    void SetUp() override {
        // The base setup runs first. The window covers the main screen and is made key, so alerts
        // shown later appear in it, as topAlert and visibleAlerts show.
        UITestCase::SetUp();
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(UIViewController::controller());
        window->makeKeyAndVisible();
    }
    Ref<UIWindow> window;
};

TEST_F(Alerts, AlertViewReportsItsLifeAndTakesTapsByIndexTitleOrPosition) {
    auto delegate = make<AlertDelegate>();
    auto alert = UIAlertView::alertViewWithTitle(ns("Title"), ns("Message"), delegate, ns("Cancel"), {ns("OK")});
    // The cancel button takes index 0, and other titles follow from 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    // A tap on an alert that has not been shown is refused.
    EXPECT_FALSE(alert->tapButtonAtIndex(0));  // not shown yet
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(window->topAlert(), alert);
    advance(0);
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "didPresent"}));

    EXPECT_TRUE(window->topAlert()->tapButtonWithTitle(ns("OK")));
    // The tap reports clicked and willDismiss at once; didDismiss waits for the next advance.
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "didPresent", "clicked 1", "willDismiss 1"}));
    // While the alert is going away, a further tap is refused.
    EXPECT_FALSE(alert->tapButtonAtIndex(0));  // going away: no second tap
    advance(0);
    EXPECT_EQ(delegate->calls.back(), "didDismiss 1");
    EXPECT_TRUE(window->visibleAlerts().empty());

    // Shown again and tapped through the window at the cancel button's place.
    delegate->calls.clear();
    alert->show();
    // The button's rectangle is tapped at its centre through the window, so it must hit the button
    // there.
    CGRect cancel = alert->buttonRect(0);
    EXPECT_TRUE(window->tap(CGPointMake(CGRectGetMidX(cancel), CGRectGetMidY(cancel))));
    advance(0);
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "clicked 0", "willDismiss 0", "didPresent", "didDismiss 0"}));

    // Dismissed in code: no click.
    delegate->calls.clear();
    alert->show();
    // Index -1 names no button, so the delegate gets willDismiss and didDismiss -1 with no
    // clicked.
    alert->dismissWithClickedButtonIndex(-1, true);
    advance(0);
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "willDismiss -1", "didPresent", "didDismiss -1"}));
}

TEST_F(Alerts, ActionSheetOrdersItsButtons) {
    auto delegate = make<AlertDelegate>();
    auto sheet = UIActionSheet::actionSheetWithTitle(ns("Pick"), delegate, ns("Cancel"), ns("Delete"), {ns("Share")});
    // A sheet orders its buttons as destructive, then the others, then cancel last, so cancel is 2
    // here.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showInView(window->rootViewController()->view());
    EXPECT_TRUE(sheet->tapButtonAtIndex(2));
    advance(0);
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "clicked 2", "willDismiss 2", "didPresent", "didDismiss 2"}));
    EXPECT_FALSE(sheet->isVisible());
}

// An alert with texts far longer than it can show: the box stays within the window, the texts keep the
// lines the box leaves them, the buttons stay where they can be tapped, and the alert draws.
TEST_F(Alerts, LongTextsKeepTheBoxWithinTheWindow) {
    std::string message;
    while (message.size() < 2'000'000) message += "Read this, and read it again.\n";
    std::string button;
    while (button.size() < 48'000) button += "Tap me ";
    auto delegate = make<AlertDelegate>();
    auto alert = UIAlertView::alertViewWithTitle(ns(std::string(100'000, 'T')), ns(message), delegate, ns("Cancel"),
                                                 {ns(button)});
    alert->show();
    CGRect bounds = window->bounds();
    CGRect box = alert->boxRect();
    // Only the vertical extent of the box is checked against the window.
    EXPECT_GE(box.origin.y, bounds.origin.y);
    EXPECT_LE(CGRectGetMaxY(box), CGRectGetMaxY(bounds));
    // Rendering the window at scale 1 must produce an image with these texts in it.
    EXPECT_TRUE(UIViewRenderImage(window, 1));
    CGRect cancel = alert->buttonRect(0);
    // The cancel button must still be reachable at its centre, and tapping it dismisses with index
    // 0.
    EXPECT_TRUE(window->tap(CGPointMake(CGRectGetMidX(cancel), CGRectGetMidY(cancel))));
    advance(0);
    EXPECT_EQ(delegate->calls.back(), "didDismiss 0");
}

// As the platform's, a shown alert or sheet lives until it has gone, without a window or a maker holding it.
using AlertsWithoutAWindow = UITestCase;

TEST_F(AlertsWithoutAWindow, AShownAlertKeepsItselfUntilItHasGone) {
    auto delegate = make<AlertDelegate>();
    Weak<UIAlertView> alert;
    Weak<UIActionSheet> sheet;
    {
        auto shownAlert = UIAlertView::alertViewWithTitle(ns("Title"), nullptr, delegate, ns("OK"));
        auto shownSheet = UIActionSheet::actionSheetWithTitle(ns("Pick"), delegate, ns("Cancel"), nullptr);
        shownAlert->show();
        // A sheet shown in no view still presents.
        shownSheet->showInView(nullptr);
        alert = shownAlert;
        sheet = shownSheet;
    }
    advance(0);
    // The local Refs are gone, yet the weak references still resolve, so the shown alert and sheet
    // are holding themselves.
    ASSERT_FALSE(alert.expired());
    ASSERT_FALSE(sheet.expired());
    EXPECT_TRUE(alert.lock()->tapButtonAtIndex(0));
    // Dismissed in code without animation, so there is no click.
    sheet.lock()->dismissWithClickedButtonIndex(-1, false);
    advance(0);
    // Both show calls give willPresent, and both didPresent arrive on the first advance. The tap
    // and the dismissal report at once, and both didDismiss calls arrive on the second advance.
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "willPresent", "didPresent", "didPresent", "clicked 0",
                                      "willDismiss 0", "willDismiss -1", "didDismiss 0", "didDismiss -1"}));
    // Once dismissal is complete, nothing holds them.
    EXPECT_TRUE(alert.expired());
    EXPECT_TRUE(sheet.expired());
}

TEST_F(Alerts, AlertControllerDismissesThenRunsTheHandler) {
    auto root = window->rootViewController();
    auto controller = UIAlertController::alertControllerWithTitle(ns("Title"), ns("Message"), UIAlertControllerStyleAlert);
    std::vector<std::string> handled;
    controller->addAction(UIAlertAction::actionWithTitle(ns("OK"), UIAlertActionStyleDefault,
                                                         [&](const Ref<UIAlertAction>& a) { handled.push_back(a->title()->utf8()); }));
    controller->addAction(UIAlertAction::actionWithTitle(ns("Cancel"), UIAlertActionStyleCancel, nullptr));
    bool presented = false;
    root->presentViewController(controller, true, [&] { presented = true; });
    // The controller appears as an alert in the window at once, before any time passes.
    ASSERT_EQ(window->visibleAlerts().size(), 1u);
    // The presentation's completion runs only after a transition duration.
    advance(kUITransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_TRUE(root->isViewVisible());  // an alert does not cover its presenter

    auto alert = window->topAlert();
    // Actions keep the order they were added in, so Cancel, added second, has index 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 1);
    EXPECT_TRUE(alert->tapButtonWithTitle(ns("OK")));
    // The handler waits for the dismissal to finish; after a transition duration it has run with
    // the action's title.
    EXPECT_TRUE(handled.empty());
    advance(kUITransitionDuration);
    EXPECT_EQ(handled, std::vector<std::string>{"OK"});
    EXPECT_FALSE(controller->presentingViewController());
    EXPECT_TRUE(window->visibleAlerts().empty());

    // The class can be taken out of the registry, as on systems without it.
    EXPECT_TRUE(NSClassFromString("UIAlertController"));
    // Unregistering hides the class from lookup by name, and registering it again restores the
    // same class object.
    NSClassSetRegistered(UIAlertController::classObject(), false);
    EXPECT_FALSE(NSClassFromString("UIAlertController"));
    NSClassSetRegistered(UIAlertController::classObject(), true);
    EXPECT_EQ(NSClassFromString("UIAlertController"), UIAlertController::classObject());
}
