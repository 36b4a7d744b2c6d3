#pragma once
// A popover (the pad's): a content controller shown over an anchor, a bar button item or a rectangle of
// a view, with the arrow directions it may point in. Headless, it keeps where it was asked to show and
// whether it is visible; the content controller's view is not laid out anywhere.

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIViewController.h"

class UIBarButtonItem;
class UIView;

class UIPopoverController : public NSObject {
    K_CLASS(UIPopoverController, NSObject)
    static Ref<UIPopoverController> popoverWithContentViewController(const Ref<UIViewController>& controller);
    void initWithContentViewController(const Ref<UIViewController>& controller);

    const Ref<UIViewController>& contentViewController() const { return contentViewController_; }
    bool isPopoverVisible() const { return visible_; }
    void presentPopoverFromBarButtonItem(const Ref<UIBarButtonItem>& item, NSUInteger arrowDirections, bool animated);
    void presentPopoverFromRectInView(CGRect rect, const Ref<UIView>& view, NSUInteger arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);

    // Where it was last shown from: a bar button item, or a rectangle of a view.
    Ref<UIBarButtonItem> presentingBarButtonItem() const { return barButtonItem_.lock(); }
    CGRect presentingRect() const { return rect_; }
    Ref<UIView> presentingView() const { return view_.lock(); }
    NSUInteger permittedArrowDirections() const { return arrowDirections_; }

protected:
    UIPopoverController() = default;

private:
    Ref<UIViewController> contentViewController_;
    Weak<UIBarButtonItem> barButtonItem_;
    Weak<UIView> view_;
    CGRect rect_ = CGRectZero;
    NSUInteger arrowDirections_ = UIPopoverArrowDirectionAny;
    bool visible_ = false;
};
