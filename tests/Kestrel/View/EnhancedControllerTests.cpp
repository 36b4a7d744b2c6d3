/*
 * Exercises the enhanced controller, window and control wrappers, using a test window created
 * fresh for each test. RecordingFirstTimes overrides the four first-time appearance hooks to log
 * which ones ran. It is mixed into a view controller and a tab bar controller, so the tests can
 * compare that log with the appearances they cause. The tests cover nib names chosen by device
 * idiom and bundle contents, appearance notifications, navigation bar hiding, shake throttling,
 * the text view's placeholder mode and a few small control extras.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Kestrel/View/Misc/KEnhancedButton.h"
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"
#include "Kestrel/View/Misc/KEnhancedUINavigationController.h"
#include "Kestrel/View/Misc/KEnhancedUITabBarController.h"
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KEnhancedUITextView.h"
#include "Kestrel/View/Misc/KEnhancedUIViewController.h"
#include "Kestrel/View/Misc/KEnhancedWindow.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {
using Calls = std::vector<std::string>;

// An enhanced controller that records its first-time hooks.
template <class Controller>
class RecordingFirstTimes : public Controller {
public:
    // Names in the order the hooks ran. Each hook appends only its own name, so a hook that ran
    // twice would appear twice.
    Calls firstTimes;
    void viewWillAppearFirstTime(bool) override { firstTimes.push_back("willAppear"); }
    void viewDidAppearFirstTime(bool) override { firstTimes.push_back("didAppear"); }
    void viewWillDisappearFirstTime(bool) override { firstTimes.push_back("willDisappear"); }
    void viewDidDisappearFirstTime(bool) override { firstTimes.push_back("didDisappear"); }

protected:
    RecordingFirstTimes() = default;
};

class EnhancedResultViewController : public RecordingFirstTimes<KEnhancedUIViewController> {
    K_CLASS(EnhancedResultViewController, KEnhancedUIViewController)

protected:
    EnhancedResultViewController() = default;
};
K_DEFINE_CLASS(EnhancedResultViewController)

class RecordingTabBarController : public RecordingFirstTimes<KEnhancedUITabBarController> {
    K_CLASS(RecordingTabBarController, KEnhancedUITabBarController)

protected:
    RecordingTabBarController() = default;
};
K_DEFINE_CLASS(RecordingTabBarController)

class TextDelegate : public NSObject, public UITextViewDelegate {
    K_CLASS(TextDelegate, NSObject)
    std::vector<const UIView*> senders;
    // Records the sender by address, so the test can tell whether the enhanced view or its inner
    // text view was passed.
    void textViewDidBeginEditing(const Ref<UIView>& view) override { senders.push_back(view.get()); }

protected:
    TextDelegate() = default;
};
K_DEFINE_CLASS(TextDelegate)
}  // namespace

class EnhancedControllers : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        window = KEnhancedWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    }
    // Sized to the main screen's bounds but not made key; tests that need it on screen call
    // makeKeyAndVisible themselves.
    Ref<KEnhancedWindow> window;
};

TEST_F(EnhancedControllers, DefaultNibNameComesFromTheClassName) {
    // A main bundle that has the iPad variant of the interface file, and another bundle that has not.
    TemporaryFolder withVariant, without;
    // Only the main bundle folder gets interface files; the second folder stays empty, so it has
    // neither variant.
    std::ofstream(withVariant.path() + "/EnhancedResultView~ipad.nib") << "nib";
    std::ofstream(withVariant.path() + "/EnhancedResultView.nib") << "nib";
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(withVariant.path())));
    // Builds a fresh controller for each call. A null name takes the default path, which derives
    // the name from the class; the expected result is the class name without its Controller
    // suffix. A null nib name is reported as nil.
    auto nibNameOf = [](const Ref<NSString>& name, const Id& bundle) {
        auto controller = make<EnhancedResultViewController>();
        if (name) {
            controller->initWithNibName(name, bundle);
        } else {
            controller->initWithDefaultNibNameAndBundle();
        }
        return controller->nibName() ? controller->nibName()->utf8() : std::string("nil");
    };
    // On an iPhone always the plain name.
    EXPECT_EQ(nibNameOf(nullptr, nullptr), "EnhancedResultView");
    // On an iPad the "~ipad" variant, when the bundle (the main one when none is given) has it.
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    EXPECT_EQ(nibNameOf(nullptr, nullptr), "EnhancedResultView~ipad");
    EXPECT_EQ(nibNameOf(ns("EnhancedResultView"), nullptr), "EnhancedResultView~ipad");
    EXPECT_EQ(nibNameOf(ns("EnhancedResultView"), NSBundle::bundleWithPath(ns(without.path()))), "EnhancedResultView");
    // A name that already ends in ~ipad is not suffixed again, and a name with no file in the
    // bundle comes back unchanged.
    EXPECT_EQ(nibNameOf(ns("EnhancedResultView~ipad"), nullptr), "EnhancedResultView~ipad");
    EXPECT_EQ(nibNameOf(ns("Other"), nullptr), "Other");
    // Resets the main bundle so later tests do not resolve names against this test's folder.
    NSBundle::setMainBundle(nullptr);
}

TEST_F(EnhancedControllers, FirstTimeHooksNotificationsAndManagedBars) {
    auto first = make<EnhancedResultViewController>();
    first->init();
    auto second = make<EnhancedResultViewController>();
    second->init();
    // The controller hides the navigation bar when this controller is about to appear and restores
    // it when it is about to disappear.
    second->setShouldHideNavigationBar(true);
    Calls posted;
    // Hears every name that second posts on its own notification centre.
    second->notificationCenter()->addObserverForName(nullptr, second, [&](const Ref<NSNotification>& n) {
        posted.push_back(n->name()->utf8());
    });
    auto navigation = KEnhancedUINavigationController::controllerWithRootViewController(first);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_TRUE(navigation->viewHasAlreadyAppeared());
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    navigation->pushViewController(second, false);
    EXPECT_TRUE(navigation->isNavigationBarHidden());  // hidden on will-appear
    navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(navigation->isNavigationBarHidden());  // restored on will-disappear
    // The second push and pop run the ordinary appearance steps again, but not the first-time
    // hooks.
    navigation->pushViewController(second, false);
    navigation->popViewControllerAnimated(false);

    // Each first-time hook ran once, while the eight posts are four appearance steps for each of
    // the two push-and-pop cycles.
    EXPECT_EQ(second->firstTimes, (Calls{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_EQ(posted.size(), 8u);  // every appearance is posted
    EXPECT_EQ(posted.front(), "KEnhancedUIViewControllerViewWillAppearNotification");
    EXPECT_TRUE(second->viewHasAlreadyDisappeared());
}

TEST_F(EnhancedControllers, TabBarControllerHooksRunAtTheFirstAppearanceAndDisappearanceOnly) {
    auto tabs = make<RecordingTabBarController>();
    tabs->init();
    // A single child is enough, since the hooks under test belong to the tab bar controller
    // itself.
    tabs->setViewControllers(NSArray::arrayWithObjects({UIViewController::controller()}));
    EXPECT_TRUE(tabs->notificationCenter());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(tabs->firstTimes, (Calls{"willAppear", "didAppear"}));
    EXPECT_TRUE(tabs->viewHasAlreadyAppeared());
    EXPECT_FALSE(tabs->viewHasAlreadyDisappeared());
    // Covered by a full-screen controller and uncovered again, twice.
    for (int i = 0; i < 2; ++i) {
        // Presenting full screen makes the tab bar controller disappear and dismissing makes it
        // reappear. Two rounds give two disappearances, but only the first one reaches the
        // first-time hooks.
        tabs->presentViewController(UIViewController::controller(), false);
        tabs->dismissViewControllerAnimated(false);
    }
    EXPECT_EQ(tabs->firstTimes, (Calls{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_TRUE(tabs->viewHasAlreadyDisappeared());
}

TEST_F(EnhancedControllers, ShakesAreReportedAtMostEveryFifthOfASecond) {
    int shakes = 0;
    // The observer is limited to this window. The token is removed at the end because the default
    // centre outlives the test and the block captures a local.
    Id token = NSNotificationCenter::defaultCenter()->addObserverForName(
        KEnhancedWindowEventMotionShakeNotification, window, [&](const Ref<NSNotification>& n) {
            ++shakes;
            EXPECT_TRUE(n->userInfo()->objectForKey(KEnhancedWindowEventMotionShakeNotificationUserInfoEventKey));
        });
    // The second shake comes 0.1 s after the first and is dropped. The third comes 0.3 s after the
    // first and is reported, each time with the event in userInfo.
    window->shake();
    advance(0.1);
    window->shake();
    EXPECT_EQ(shakes, 1);
    advance(0.2);
    window->shake();
    EXPECT_EQ(shakes, 2);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(EnhancedControllers, TextViewPlaceholderMode) {
    auto view = KEnhancedUITextView::textViewWithFrame(CGRectMake(0, 0, 200, 100));
    // With no text, the inner view shows the gray placeholder, and text() returns null rather than
    // the placeholder string.
    EXPECT_EQ(view->textView()->text()->utf8(), "Touch to type...");
    EXPECT_TRUE(view->textView()->textColor()->isEqual(UIColor::grayColor()));
    EXPECT_FALSE(view->text());
    // A colour set in placeholder mode is not shown on the placeholder but is applied once real
    // text is set.
    view->setTextColor(UIColor::redColor());  // kept for the text to come
    view->setText(ns("Hello"));
    EXPECT_EQ(view->text()->utf8(), "Hello");
    EXPECT_TRUE(view->textView()->textColor()->isEqual(UIColor::redColor()));
    view->setText(ns("Again"));
    EXPECT_EQ(view->textView()->text()->utf8(), "Again");
    // An empty string counts as no text and brings the placeholder back.
    view->setText(ns(""));
    EXPECT_FALSE(view->text());
    EXPECT_EQ(view->textView()->text()->utf8(), "Touch to type...");

    auto delegate = make<TextDelegate>();
    view->setDelegate(delegate);
    // Becoming first responder clears the placeholder so typing starts empty, and the delegate's
    // begin-editing call is forwarded.
    EXPECT_TRUE(view->becomeFirstResponder());
    EXPECT_EQ(view->textView()->text()->utf8(), "");
    EXPECT_EQ(delegate->senders, std::vector<const UIView*>{view.get()});  // the enhanced view, not the inner one
    EXPECT_TRUE(view->resignFirstResponder());
    EXPECT_EQ(view->textView()->text()->utf8(), "Touch to type...");  // empty again: back to the placeholder
    // Frame changes are passed down to the inner text view at the same size.
    view->setFrame(CGRectMake(0, 0, 50, 60));
    EXPECT_EQ(view->textView()->frame(), CGRectMake(0, 0, 50, 60));
}

TEST_F(EnhancedControllers, SmallerControls) {
    auto field = KEnhancedUITextField::textFieldWithFrame(CGRectMake(0, 0, 100, 30));
    EXPECT_TRUE(field->insertionPointColor()->isEqual(UIColor::blueColor()));
    // A colour set through this selector can be read back through caretColor, so both names reach
    // the same colour.
    field->performSelector("set__insertionPointColor:", UIColor::greenColor());
    EXPECT_TRUE(field->caretColor()->isEqual(UIColor::greenColor()));

    auto button = KEnhancedButton::buttonWithType(UIButtonTypeCustom);
    // userInfo holds an arbitrary object on the button.
    button->setUserInfo(ns("data"));
    EXPECT_TRUE(button->userInfo()->isEqual(ns("data")));
    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);

    // The spinner starts animating in the given colour and is hidden once stopped.
    auto spinner = KEnhancedUIActivityIndicatorView::activityIndicatorViewWithStyle(
        UIActivityIndicatorViewStyleGray, true, UIColor::redColor(), true);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(spinner->color()->isEqual(UIColor::redColor()));
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
}
