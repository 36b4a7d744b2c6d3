/*
 * Records a popover's presentation without drawing anything. Each present call stores its anchor
 * and arrow directions and marks the popover visible. Dismissing only clears the visible flag, so
 * the last anchor can still be read afterwards.
 */
#include "Platform/UIKit/UIPopoverController.h"

#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(UIPopoverController)

Ref<UIPopoverController> UIPopoverController::popoverWithContentViewController(const Ref<UIViewController>& controller) {
    auto popover = make<UIPopoverController>();
    popover->initWithContentViewController(controller);
    return popover;
}

void UIPopoverController::initWithContentViewController(const Ref<UIViewController>& controller) {
    contentViewController_ = controller;
}

void UIPopoverController::presentPopoverFromBarButtonItem(const Ref<UIBarButtonItem>& item, NSUInteger arrowDirections,
                                                          bool) {
    // The two anchors exclude each other: presenting from an item clears any view and rectangle,
    // and presenting from a rectangle clears the item. The getters therefore describe only the
    // latest call.
    barButtonItem_ = item;
    view_.reset();
    rect_ = CGRectZero;
    arrowDirections_ = arrowDirections;
    visible_ = true;
}

void UIPopoverController::presentPopoverFromRectInView(CGRect rect, const Ref<UIView>& view, NSUInteger arrowDirections,
                                                       bool) {
    barButtonItem_.reset();
    view_ = view;
    rect_ = rect;
    arrowDirections_ = arrowDirections;
    visible_ = true;
}

// The anchor and arrow directions stay as they were; only visibility changes.
void UIPopoverController::dismissPopoverAnimated(bool) { visible_ = false; }
