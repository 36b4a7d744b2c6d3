/*
 * Tests how view controllers receive appearance callbacks through windows, navigation,
 * presentation and tab controllers, and how bars take the appearance settings. Screen and
 * NavigationDelegate write each callback into the global journal. The Controllers fixture points
 * the journal at its calls vector in SetUp and clears it in TearDown. take() returns the calls and
 * empties the vector, so each check sees only what happened since the one before. In animated
 * transitions the will-callbacks come at once and the did-callbacks after
 * advance(kUITransitionDuration); unanimated ones deliver all of them in the one call.
 */
#include <gtest/gtest.h>

#include <map>

#include "Platform/UIKit/UIKit.h"
#include "tests/support/UITestCase.h"

namespace {
// Points at the running fixture's calls and is null outside a Controllers test; Screen and the
// delegate write through it.
std::vector<std::string>* journal = nullptr;

// Writes its appearance callbacks into the journal as "name callback".
class Screen : public UIViewController {
    K_CLASS(Screen, UIViewController)
    static Ref<Screen> named(const char* name) {
        auto screen = make<Screen>();
        // The name is set after init, so it is in place by viewDidLoad, which is first recorded
        // when the view loads later.
        screen->init();
        screen->name_ = name;
        return screen;
    }
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

protected:
    Screen() = default;

private:
    // Entries read as the screen's name followed by the callback, such as "root load".
    void note(const char* what) { journal->push_back(name_ + " " + what); }
    std::string name_;
};
K_DEFINE_CLASS(Screen)

class NavigationDelegate : public NSObject, public UINavigationControllerDelegate {
    K_CLASS(NavigationDelegate, NSObject)
    void navigationControllerWillShowViewController(const Ref<UINavigationController>&, const Ref<UIViewController>&,
                                                    bool) override {
        journal->push_back("delegate willShow");
    }
    void navigationControllerDidShowViewController(const Ref<UINavigationController>&, const Ref<UIViewController>&,
                                                   bool) override {
        journal->push_back("delegate didShow");
    }

protected:
    NavigationDelegate() = default;
};
K_DEFINE_CLASS(NavigationDelegate)

using Calls = std::vector<std::string>;
}  // namespace

class Controllers : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        // The journal is pointed at calls before any screen is made.
        journal = &calls;
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    }
    void TearDown() override {
        // The journal is cleared before the base teardown runs.
        journal = nullptr;
        UITestCase::TearDown();
    }
    Calls take() {
        Calls result;
        // Swapping leaves calls empty for the next check.
        result.swap(calls);
        return result;
    }
    Calls calls;
    Ref<UIWindow> window;
};

TEST_F(Controllers, RootAppearsWhenTheWindowShows) {
    auto root = Screen::named("root");
    window->setRootViewController(root);
    // Setting the root loads its view at once, but it gets no appearance callbacks until the
    // window shows.
    EXPECT_EQ(take(), Calls{"root load"});
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Calls{"root willAppear", "root didAppear"}));
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_EQ(root->view()->frame(), window->bounds());
}

TEST_F(Controllers, PushAndPopMoveTheAppearanceBetweenControllers) {
    auto first = Screen::named("first"), second = Screen::named("second");
    auto navigation = UINavigationController::controllerWithRootViewController(first);
    auto delegate = make<NavigationDelegate>();
    navigation->setDelegate(delegate);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Calls{"first load", "first willAppear", "first didAppear"}));

    navigation->pushViewController(second, true);
    // On an animated push the delegate hears first, then the new controller loads and both
    // will-callbacks follow. Interaction is ignored while the transition runs.
    EXPECT_EQ(take(), (Calls{"delegate willShow", "second load", "first willDisappear", "second willAppear"}));
    EXPECT_TRUE(UIApplication::sharedApplication()->isIgnoringInteractionEvents());
    advance(kUITransitionDuration);
    // After one duration the did-callbacks come, then the delegate's didShow, and interaction
    // resumes.
    EXPECT_EQ(take(), (Calls{"first didDisappear", "second didAppear", "delegate didShow"}));
    EXPECT_FALSE(UIApplication::sharedApplication()->isIgnoringInteractionEvents());
    EXPECT_EQ(second->navigationController(), navigation);
    EXPECT_EQ(navigation->navigationBar()->topItem(), second->navigationItem());
    // A change of the shown item reaches the bar at once.
    second->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::itemWithTitle(ns("Next"), UIBarButtonItemStylePlain, nullptr, SEL()));
    // Collects the titles of the buttons on the bar, in subview order.
    auto titles = [&] {
        std::vector<std::string> result;
        for (const auto& view : navigation->navigationBar()->subviews()) {
            if (auto button = as<UIButton>(view)) result.push_back(button->currentTitle()->utf8());
        }
        return result;
    };
    // The back button comes before the right item, and the item set after the push is already on
    // the bar.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Back", "Next"}));
    // A covered controller's view is taken out of the hierarchy.
    EXPECT_FALSE(first->view()->superview());

    EXPECT_EQ(navigation->popViewControllerAnimated(false), second);
    // An unanimated pop delivers every callback within the call.
    EXPECT_EQ(take(), (Calls{"delegate willShow", "second willDisappear", "first willAppear", "second didDisappear",
                             "first didAppear", "delegate didShow"}));
    EXPECT_FALSE(second->parentViewController());
    // Popping the root returns nothing.
    EXPECT_FALSE(navigation->popViewControllerAnimated(false));  // the root stays

    navigation->setNavigationBarHidden(true, true);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The toolbar is hidden without being asked.
    EXPECT_TRUE(navigation->isToolbarHidden());

    // Pushed while off screen: no appearance callbacks.
    window->setHidden(true);
    take();
    navigation->pushViewController(Screen::named("third"), false);
    // With the window hidden, the pushed screen loads and the delegate hears, but no appearance
    // callbacks are sent.
    EXPECT_EQ(take(), (Calls{"delegate willShow", "third load", "delegate didShow"}));
}

TEST_F(Controllers, PresentAndDismissWithCompletions) {
    auto root = Screen::named("root"), modal = Screen::named("modal");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    take();
    bool presented = false, dismissed = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    // The presented screen loads and gets willAppear before the presenter's willDisappear.
    EXPECT_EQ(take(), (Calls{"modal load", "modal willAppear", "root willDisappear"}));
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_FALSE(presented);
    advance(kUITransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_EQ(take(), (Calls{"modal didAppear", "root didDisappear"}));

    // Presenting again while presenting is refused.
    root->presentViewController(Screen::named("other"), false);
    EXPECT_EQ(root->presentedViewController(), modal);
    take();

    modal->dismissViewControllerAnimated(false, [&] { dismissed = true; });
    // Without animation, the completion runs before the dismissal returns.
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(take(), (Calls{"modal willDisappear", "root willAppear", "modal didDisappear", "root didAppear"}));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(root->view()->superview(), window);
}

// Half-way through an animated presentation and through its dismissal, the presented view shows as its
// modal transition style says; at the end it stands in the window as it would without animation.
TEST_F(Controllers, AnimatedPresentationsFollowTheModalTransitionStyle) {
    struct Case {
        NSInteger style;
        // Read at half-way: rises means the presented layer is below the middle, turns that its
        // horizontal scale is under one, fades that its opacity is under one, and uncovers that
        // the presenter's layer has moved above the middle.
        bool rises, turns, fades, uncovers;
    };
    const Case cases[] = {
        {UIModalTransitionStyleCoverVertical, true, false, false, false},
        {UIModalTransitionStyleFlipHorizontal, false, true, false, false},
        {UIModalTransitionStyleCrossDissolve, false, false, true, false},
        {UIModalTransitionStylePartialCurl, false, false, false, true},
        {42, true, false, false, false},  // no style of the platform's: cover vertical
    };
    auto root = Screen::named("root");
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    CGFloat middle = CGRectGetMidY(window->bounds());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto modal = Screen::named("modal");
        modal->setModalTransitionStyle(static_cast<UIModalTransitionStyle>(c.style));
        // The view is held so it can still be checked after it leaves the window.
        Ref<UIView> view = modal->view();
        // Advances half a duration and reads presentation layers, which show the animated values
        // rather than the final ones.
        auto expectHalfWay = [&] {
            advance(kUITransitionDuration / 2);
            auto shown = view->layer()->presentationLayer();
            EXPECT_EQ(shown->position().y > middle + 1, c.rises);
            EXPECT_EQ(shown->transform().m11 < 0.99, c.turns);
            EXPECT_EQ(shown->opacity() < 0.99, c.fades);
            // The presenter's view lifts off the top, above the presented one.
            EXPECT_EQ(root->view()->layer()->presentationLayer()->position().y < middle - 1, c.uncovers);
            // Only for the partial curl is the presenter's view frontmost.
            if (c.uncovers) EXPECT_EQ(window->subviews().back(), root->view());
        };
        root->presentViewController(modal, true);
        expectHalfWay();
        advance(kUITransitionDuration);
        // At the end the presented view is frontmost and fills the window, fully opaque and
        // untransformed, as it would be without animation.
        EXPECT_EQ(window->subviews().back(), view);
        EXPECT_EQ(view->frame(), window->bounds());
        EXPECT_EQ(view->alpha(), 1);
        EXPECT_TRUE(CGAffineTransformIsIdentity(view->transform()));

        // The dismissal is run from the presenter and must show the same style at half-way.
        root->dismissViewControllerAnimated(true);
        expectHalfWay();
        advance(kUITransitionDuration);
        EXPECT_FALSE(view->superview());
        EXPECT_EQ(view->alpha(), 1);
        EXPECT_TRUE(CGAffineTransformIsIdentity(view->transform()));
        // The presenter's view is back, filling the window and frontmost.
        EXPECT_EQ(root->view()->frame(), window->bounds());
        EXPECT_EQ(window->subviews().back(), root->view());
    }
}

// The appearance reaches bars made before it was set (once they enter a window) and after; a bar's or an
// item's own setting wins, and the items' appearance wins over the tint of their bar.
TEST_F(Controllers, BarsAndItemsTakeTheAppearanceUnlessTheySetTheirOwn) {
    // This controller and its bars exist before any appearance is set.
    auto earlier = UINavigationController::controllerWithRootViewController(Screen::named("root"));
    Ref<UIToolbar> earlierToolbar = earlier->toolbar();
    earlier->setToolbarHidden(false);
    Ref<UIColor> green = UIColor::greenColor(), red = UIColor::redColor(), black = UIColor::blackColor();
    auto own = UIBarButtonItem::itemWithTitle(ns("Own"), UIBarButtonItemStylePlain, nullptr, SEL());
    own->setTintColor(red);
    auto plain = UIBarButtonItem::itemWithTitle(ns("Plain"), UIBarButtonItemStylePlain, nullptr, SEL());
    earlier->topViewController()->navigationItem()->setLeftBarButtonItem(own);
    earlier->topViewController()->navigationItem()->setRightBarButtonItem(plain);
    earlier->navigationBar()->setTintColor(red);
    // Appearance is set before the bars enter a window and still reaches them.
    UINavigationBar::appearance().barTintColor = green;
    UIToolbar::appearance().barTintColor = green;
    UIBarButtonItem::appearance().tintColor = black;
    window->setRootViewController(earlier);
    window->makeKeyAndVisible();
    advance(0);

    auto later = UIToolbar::toolbarWithFrame(CGRectMake(0, 0, 320, 44));
    auto mine = UINavigationBar::barWithFrame(CGRectMake(0, 0, 320, 44));
    // A bar's own bar tint wins over the appearance, whereas the navigation bar's tint colour
    // leaves its background at the appearance green.
    mine->setBarTintColor(red);
    for (const Ref<UIView>& bar :
         {Ref<UIView>(earlier->navigationBar()), Ref<UIView>(earlierToolbar), Ref<UIView>(later)}) {
        // A bar's bar tint shows as its background colour.
        EXPECT_TRUE(bar->backgroundColor()->isEqual(green)) << bar->description()->utf8();
    }
    EXPECT_TRUE(mine->backgroundColor()->isEqual(red));
    std::map<std::string, Ref<UIColor>> tints;
    for (const auto& view : earlier->navigationBar()->subviews()) {
        if (auto button = as<UIButton>(view)) tints[button->currentTitle()->utf8()] = button->tintColor();
    }
    ASSERT_EQ(tints.size(), 2u);
    // The item's own red beats the appearance black. The plain item takes black rather than its
    // bar's red tint.
    EXPECT_TRUE(tints["Own"]->isEqual(red));
    EXPECT_TRUE(tints["Plain"]->isEqual(black));
}

TEST_F(Controllers, TabBarControllerSwitchesAppearance) {
    auto a = Screen::named("a"), b = Screen::named("b");
    auto tabs = UITabBarController::controller();
    tabs->setViewControllers(NSArray::arrayWithObjects({a, b}));
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Calls{"a load", "a willAppear", "a didAppear"}));
    tabs->setSelectedIndex(1);
    // Switching tabs loads the new screen and delivers every callback within the call, with no
    // time advanced.
    EXPECT_EQ(take(), (Calls{"a willDisappear", "b load", "b willAppear", "a didDisappear", "b didAppear"}));
    EXPECT_EQ(b->tabBarController(), tabs);
}
