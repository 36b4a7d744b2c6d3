#pragma once
// View controllers: a view loaded on first request, the four appearance callbacks, containment,
// presentation of other controllers with completion, and a navigation item. Appearance follows UIKit:
// a controller appears when its view goes on screen through a window's root, a container or a
// presentation, and disappears when it leaves; each will-callback is followed by its did-callback,
// once per transition. Animated transitions take kUITransitionDuration on the run loop's clock, during
// which the application ignores touches; others complete at once. An animated presentation shows as the
// presented controller's modal transition style says, and its dismissal plays it backwards: the view
// rises from the bottom (cover vertical, and any value that names no style), turns in about its vertical
// axis (flip horizontal), fades in (cross dissolve), or is uncovered as the view above it in the window
// lifts off the top (partial curl).

#include <functional>
#include <vector>

#include "Platform/UIKit/UIInterfaceOrientation.h"
#include "Platform/UIKit/UIView.h"

class UIBarButtonItem;
class UINavigationController;
class UINavigationItem;
class UIPopoverPresentationController;
class UITabBarController;

inline constexpr NSTimeInterval kUITransitionDuration = 0.35;

// Runs the block when a transition ends: at once when it is not animated, else after
// kUITransitionDuration on the run loop's clock, with touches ignored meanwhile.
void UIViewControllerAfterTransition(bool animated, std::function<void()> block);

enum UIModalPresentationStyle : NSInteger {
    UIModalPresentationFullScreen = 0,
    UIModalPresentationPageSheet = 1,
    UIModalPresentationFormSheet = 2,
    UIModalPresentationCurrentContext = 3,
    UIModalPresentationCustom = 4,
    UIModalPresentationOverFullScreen = 5,
    UIModalPresentationOverCurrentContext = 6,
    UIModalPresentationPopover = 7,
};

enum UIModalTransitionStyle : NSInteger {
    UIModalTransitionStyleCoverVertical = 0,
    UIModalTransitionStyleFlipHorizontal = 1,
    UIModalTransitionStyleCrossDissolve = 2,
    UIModalTransitionStylePartialCurl = 3,
};

enum UIRectEdge : NSUInteger { UIRectEdgeNone = 0, UIRectEdgeAll = 15 };

class UIViewController : public UIResponder {
    K_CLASS(UIViewController, UIResponder)
    static Ref<UIViewController> controller();

    virtual void init();
    // The interface file's name and bundle are kept; views come from loadView.
    virtual void initWithNibName(const Ref<NSString>& nibName, const Id& bundle);
    const Ref<NSString>& nibName() const { return nibName_; }
    const Id& nibBundle() const { return nibBundle_; }

    // The view, loaded (loadView, then viewDidLoad) on first request.
    Ref<UIView> view();
    void setView(const Ref<UIView>& view);
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    // Makes the view; the default makes a plain view of the screen's application frame.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    // Whether the view is on screen (between did-appear and will-disappear).
    bool isViewVisible() const { return appearance_ == Appearance::Appeared; }

    const Ref<NSString>& title() const { return title_; }
    virtual void setTitle(const Ref<NSString>& title);
    Ref<UINavigationItem> navigationItem();
    const Ref<NSArray>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(const Ref<NSArray>& items, bool animated = false);

    // Containment.
    Ref<UIViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<Ref<UIViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const Ref<UIViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const Ref<UIViewController>& parent);
    virtual void didMoveToParentViewController(const Ref<UIViewController>& parent);
    // The nearest navigation or tab bar controller above.
    Ref<UINavigationController> navigationController() const;
    Ref<UITabBarController> tabBarController() const;

    // Presentation.
    void presentViewController(const Ref<UIViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr);
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    Ref<UIViewController> presentingViewController() const { return presenting_.lock(); }
    const Ref<UIViewController>& presentedViewController() const { return presented_; }
    UIModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { modalPresentationStyle_ = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { modalTransitionStyle_ = style; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    // The popover settings used where the presentation shows as a popover.
    Ref<UIPopoverPresentationController> popoverPresentationController();

    // Orientation and layout settings, kept for the platform's interface.
    virtual bool shouldAutorotate() { return true; }
    virtual NSUInteger supportedInterfaceOrientations() { return UIInterfaceOrientationMaskAllButUpsideDown; }
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
        return orientation == UIInterfaceOrientationPortrait;
    }
    virtual void willRotateToInterfaceOrientation(UIInterfaceOrientation, NSTimeInterval) {}
    virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation) {}
    // The interface's orientation: the application's status bar's.
    UIInterfaceOrientation interfaceOrientation() const;
    NSUInteger edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(NSUInteger edges) { edgesForExtendedLayout_ = edges; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }

    // Appearance transitions, as containers drive them: will-callbacks now, did-callbacks at the end.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // The view's responder chain continues with the view's superview.
    Ref<UIResponder> nextResponder() const override;

protected:
    UIViewController() = default;
    // The children that appear and disappear with this controller.
    virtual std::vector<Ref<UIViewController>> childViewControllersForAppearance() const { return children_; }

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void finishPresentation(const Ref<UIViewController>& presented, bool coversPresenter, bool animated,
                            std::function<void()> completion);
    void finishDismissal(const Ref<UIViewController>& presented, bool coversPresenter, bool animated,
                         std::function<void()> completion);

    Ref<UIView> view_;
    Ref<NSString> nibName_;
    Id nibBundle_;
    Ref<NSString> title_;
    Ref<UINavigationItem> navigationItem_;
    Ref<NSArray> toolbarItems_;
    Weak<UIViewController> parent_;
    std::vector<Ref<UIViewController>> children_;
    Weak<UIViewController> presenting_;
    Ref<UIViewController> presented_;
    UIModalPresentationStyle modalPresentationStyle_ = UIModalPresentationFullScreen;
    UIModalTransitionStyle modalTransitionStyle_ = UIModalTransitionStyleCoverVertical;
    Ref<UIPopoverPresentationController> popover_;
    NSUInteger edgesForExtendedLayout_ = UIRectEdgeAll;
    bool hidesBottomBarWhenPushed_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
};

enum UIPopoverArrowDirection : NSUInteger {
    UIPopoverArrowDirectionUp = 1 << 0,
    UIPopoverArrowDirectionDown = 1 << 1,
    UIPopoverArrowDirectionLeft = 1 << 2,
    UIPopoverArrowDirectionRight = 1 << 3,
    UIPopoverArrowDirectionAny = 15,
    UIPopoverArrowDirectionUnknown = ~NSUInteger(0),
};

// Where a popover points: the settings only, since this screen shows no popovers.
class UIPopoverPresentationController : public NSObject {
    K_CLASS(UIPopoverPresentationController, NSObject)
    static Ref<UIPopoverPresentationController> controller();
    NSUInteger permittedArrowDirections() const { return arrowDirections_; }
    void setPermittedArrowDirections(NSUInteger directions) { arrowDirections_ = directions; }
    Ref<UIView> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const Ref<UIView>& view) { sourceView_ = view; }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }
    Ref<UIBarButtonItem> barButtonItem() const { return barButtonItem_.lock(); }
    void setBarButtonItem(const Ref<UIBarButtonItem>& item) { barButtonItem_ = item; }

protected:
    UIPopoverPresentationController() = default;

private:
    NSUInteger arrowDirections_ = UIPopoverArrowDirectionAny;
    Weak<UIView> sourceView_;
    CGRect sourceRect_ = CGRectZero;
    Weak<UIBarButtonItem> barButtonItem_;
};
