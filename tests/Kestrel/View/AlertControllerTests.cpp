/*
 * Runs the KAlertController tests twice, once with the platform alert controller class registered
 * and once with it unregistered, as chosen in SetUp. The Delegate records every callback as a
 * string in calls, so a test can compare the exact order of events with one vector. makeAlert
 * builds the same three-action alert each time and points its handler at a vector owned by the
 * test. After every present, tap or dismiss the test calls settle, so the transition has ended
 * before anything is checked.
 */
#include <gtest/gtest.h>

#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/UITestCase.h"

namespace {
using Calls = std::vector<std::string>;

// Test delegate that logs each callback, with the action's title or "nil", and answers the
// can-handle question from canHandle.
class Delegate : public NSObject, public KAlertControllerDelegate {
    K_CLASS(Delegate, NSObject)
    Calls calls;
    // While false the alert falls back to the action's own handler; when true the tests expect a
    // "handle" entry and no handler call.
    bool canHandle = false;
    void alertControllerWillPresent(const Ref<KAlertController>&) override { calls.push_back("willPresent"); }
    void alertControllerDidPresent(const Ref<KAlertController>&) override { calls.push_back("didPresent"); }
    void alertControllerWillDismissWithAction(const Ref<KAlertController>&, const Ref<KAlertAction>& a) override {
        calls.push_back("willDismiss " + name(a));
    }
    void alertControllerDidDismissWithAction(const Ref<KAlertController>&, const Ref<KAlertAction>& a) override {
        calls.push_back("didDismiss " + name(a));
    }
    bool alertControllerCanHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>& a) override {
        calls.push_back("canHandle " + name(a));
        return canHandle;
    }
    void alertControllerHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>& a) override {
        calls.push_back("handle " + name(a));
    }
    // A dismissal made in code passes no action, which is logged as "nil", for example
    // "willDismiss nil".
    static std::string name(const Ref<KAlertAction>& a) { return a ? a->title()->utf8() : "nil"; }

protected:
    // Protected, so instances come from make<Delegate>() as in SetUp.
    Delegate() = default;
};
K_DEFINE_CLASS(Delegate)
}  // namespace

// Runs each case on both paths: with the platform alert controller, and without it (the older alerts).
class AlertController : public UITestCase, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        // The test parameter decides which path the alert takes: true registers the platform
        // controller class, false hides it and the older alerts are used.
        NSClassSetRegistered(UIAlertController::classObject(), GetParam());
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        // This root controller is the parent that makeAlert gives each alert; present throws if
        // the parent is nil.
        window->setRootViewController(UIViewController::controller());
        window->makeKeyAndVisible();
        // A new delegate for each case, so calls starts empty.
        delegate = make<Delegate>();
    }
    // Lets every presentation or dismissal finish.
    void settle() { advance(kUITransitionDuration); }
    // The actions are added in the order OK, Delete, Cancel, so they sit at indices 0, 1 and 2,
    // which the index checks rely on. Only OK has a handler, and it appends its title to *handled,
    // so the caller's vector must outlive every tap.
    Ref<KAlertController> makeAlert(int32_t style, std::vector<std::string>* handled) {
        auto alert = KAlertController::alertControllerWithTitle(ns("Title"), ns("Message"), style);
        alert->addAction(KAlertAction::actionWithTitle(ns("OK"), KAlertActionStyleDefault,
                                                       [handled](const Ref<KAlertAction>& a) { handled->push_back(a->title()->utf8()); }));
        alert->addAction(KAlertAction::actionWithTitle(ns("Delete"), KAlertActionStyleDestructive, nullptr));
        alert->addAction(KAlertAction::cancelActionWithTitle(ns("Cancel")));
        alert->setParentViewController(window->rootViewController());
        alert->setDelegate(delegate);
        return alert;
    }
    Ref<UIWindow> window;
    Ref<Delegate> delegate;
};

TEST_P(AlertController, TappedCancelWithoutHandlerTellsTheDelegateInOrder) {
    std::vector<std::string> handled;
    auto alert = makeAlert(KAlertControllerStyleAlert, &handled);
    EXPECT_FALSE(alert->isVisible());
    alert->present(true);
    settle();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "didPresent"}));
    ASSERT_TRUE(window->topAlert());
    // Cancel was added third, so its index is 2.
    EXPECT_EQ(window->topAlert()->cancelButtonIndex(), 2);
    EXPECT_TRUE(window->topAlert()->tapButtonWithTitle(ns("Cancel")));
    settle();
    // A tap on Cancel logs willDismiss, canHandle and didDismiss, in that order, with no "handle"
    // entry because canHandle is false; Cancel has no handler, so handled stays empty.
    EXPECT_EQ(delegate->calls, (Calls{"willPresent", "didPresent", "willDismiss Cancel", "canHandle Cancel",
                                      "didDismiss Cancel"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(handled.empty());
}

TEST_P(AlertController, DelegateThatHandlesReplacesTheHandler) {
    std::vector<std::string> handled;
    auto alert = makeAlert(KAlertControllerStyleAlert, &handled);
    alert->present(false);
    settle();
    // This is set after presentation, because it is read only when a button is tapped.
    delegate->canHandle = true;
    window->topAlert()->tapButtonAtIndex(0);
    settle();
    EXPECT_EQ(delegate->calls.back(), "didDismiss OK");
    EXPECT_NE(std::find(delegate->calls.begin(), delegate->calls.end(), "handle OK"), delegate->calls.end());
    EXPECT_TRUE(handled.empty());

    // Without a delegate the action's own handler runs.
    alert->setDelegate(Weak<KAlertControllerDelegate>());
    alert->present(false);
    settle();
    window->topAlert()->tapButtonAtIndex(0);
    settle();
    EXPECT_EQ(handled, std::vector<std::string>{"OK"});
}

TEST_P(AlertController, ActionSheetMarksItsButtonsAndCodeDismissalHandlesNothing) {
    std::vector<std::string> handled;
    auto alert = makeAlert(KAlertControllerStyleActionSheet, &handled);
    alert->present(true);
    settle();
    auto shown = window->topAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->destructiveButtonIndex(), 1);
    EXPECT_EQ(shown->cancelButtonIndex(), 2);
    EXPECT_EQ(shown->style(), UIAlertContentView::Style::Sheet);
    // An action added while the sheet is showing appears on the visible alert as button 3.
    alert->addAction(KAlertAction::actionWithTitle(ns("Later"), KAlertActionStyleDefault, nullptr));
    EXPECT_EQ(window->topAlert()->buttonTitleAtIndex(3)->utf8(), "Later");  // added to the visible alert

    delegate->calls.clear();
    // A dismissal from code has no action, so the delegate is never asked to handle anything and
    // no handler runs.
    alert->dismiss(true);
    settle();
    EXPECT_EQ(delegate->calls, (Calls{"willDismiss nil", "didDismiss nil"}));
    EXPECT_TRUE(handled.empty());
    EXPECT_FALSE(alert->isVisible());
}

TEST_P(AlertController, Assertions) {
    std::vector<std::string> handled;
    auto alert = makeAlert(KAlertControllerStyleAlert, &handled);
    // Dismissing an alert that was never presented throws.
    EXPECT_THROW(alert->dismiss(false), NSException);
    alert->setParentViewController(nullptr);
    try {
        alert->present(false);
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameText(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reasonText(), "Invalid parameter not satisfying: _parentViewController != nil");
    }
    alert->setParentViewController(window->rootViewController());
    alert->present(false);
    try {
        alert->present(false);
        FAIL();
    } catch (const NSException& e) {
        EXPECT_EQ(e.reasonText(), "Already visible");
    }
    // An alert whose delegate is gone still works.
    delegate.reset();
    settle();
    window->topAlert()->tapButtonAtIndex(0);
    settle();
    EXPECT_EQ(handled, std::vector<std::string>{"OK"});
    // Out-of-range indices return null rather than throwing; with three actions only 0 to 2 are
    // valid.
    EXPECT_EQ(alert->actionAtIndex(-1), nullptr);
    EXPECT_EQ(alert->actionAtIndex(3), nullptr);
}

TEST_P(AlertController, APresentedAlertKeepsItselfUntilItIsGone) {
    enum Ending { Tapped, DismissedInCode, HandlerRaised };
    for (int32_t style : {KAlertControllerStyleAlert, KAlertControllerStyleActionSheet}) {
        for (Ending ending : {Tapped, DismissedInCode, HandlerRaised}) {
            SCOPED_TRACE((style == KAlertControllerStyleAlert ? "alert, " : "action sheet, ") +
                         std::string(ending == Tapped ? "tapped" : ending == DismissedInCode ? "dismissed in code"
                                                                                             : "handler raised"));
            int handled = 0;
            // Weak references observe the lifetimes without keeping either object alive.
            Weak<KAlertController> weak;
            Weak<NSObject> native;
            {
                // The maker presents it and lets go.
                auto alert = KAlertController::alertControllerWithTitle(ns("Title"), ns("Message"), style);
                alert->addAction(KAlertAction::actionWithTitle(
                    ns("OK"), KAlertActionStyleDefault, [&handled, ending](const Ref<KAlertAction>&) {
                        ++handled;
                        if (ending == HandlerRaised) throw NSException(ns("TestException"), ns("raised"));
                    }));
                alert->setParentViewController(window->rootViewController());
                alert->present(true);
                weak = alert;
                // Which native object backs the alert depends on the path: the platform
                // controller, or the older alert view or action sheet chosen by style.
                if (GetParam()) {
                    native = alert->alertController();
                } else if (style == KAlertControllerStyleAlert) {
                    native = alert->alertView();
                } else {
                    native = alert->actionSheet();
                }
            }
            // The test's last strong reference has left scope, so the presented alert must be
            // keeping itself alive.
            settle();
            ASSERT_FALSE(weak.expired());
            ASSERT_TRUE(window->topAlert());
            if (ending == DismissedInCode) {
                weak.lock()->dismiss(true);
            } else {
                EXPECT_TRUE(window->topAlert()->tapButtonWithTitle(ns("OK")));
            }
            // The OK handler throws TestException, and settle passes it on to the test.
            if (ending == HandlerRaised) {
                // The exception reaches the caller; the alert still ends its dismissal.
                EXPECT_THROW(settle(), NSException);
            } else {
                settle();
            }
            // The handler runs once when tapped or when it throws, and never on a dismissal from
            // code.
            EXPECT_EQ(handled, ending == DismissedInCode ? 0 : 1);
            EXPECT_TRUE(window->visibleAlerts().empty());
            // Gone from the screen, the controller and its native alert are freed: no cycle is left.
            EXPECT_TRUE(weak.expired());
            EXPECT_TRUE(native.expired());
        }
    }
}

// Names each instance after its path, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(BothPaths, AlertController, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "PlatformAlertController" : "OlderAlerts"; });
