/*
 * Implements the view tree on top of layers: geometry and appearance setters write through to the
 * layer, first recording the old value for an open animation block. Subview changes keep subviews_
 * and the layer's sublayers in the same order and send the will/did superview and window
 * callbacks, the window ones down the whole moved subtree. setNeedsLayout marks a view and, inside
 * a window, schedules a pass; layoutIfNeeded then runs layoutSubviews parent first. A change of
 * size autoresizes subviews by their masks; the layer calls back into drawRect, and hit testing
 * walks subviews front to back.
 */
#include "Platform/UIKit/UIView.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(UIView)

Ref<UIView> UIView::viewWithFrame(CGRect frame) {
    auto view = make<UIView>();
    view->initWithFrame(frame);
    return view;
}

void UIView::initWithFrame(CGRect frame) {
    // The layer comes first because every getter reads layer_; subclasses choose its class through
    // makeLayer. The layer's delegate is a weak reference to the view, and its scale starts at the
    // main screen's.
    layer_ = makeLayer();
    layer_->setDelegate(weakSelf<UIView>());
    layer_->setContentsScale(UIScreen::mainScreen()->scale());
    layer_->setFrame(frame);
}

void UIView::setFrame(CGRect frame) {
    // The old size is taken before the change so subviews are resized only when the size differs;
    // a pure move lays nothing out again.
    CGSize oldSize = bounds().size;
    recordAnimatedChange("position");
    recordAnimatedChange("bounds");
    layer_->setFrame(frame);
    if (!(bounds().size == oldSize)) resizeSubviewsWithOldSize(oldSize);
}

void UIView::setBounds(CGRect bounds) {
    CGSize oldSize = this->bounds().size;
    recordAnimatedChange("bounds");
    layer_->setBounds(bounds);
    if (!(bounds.size == oldSize)) resizeSubviewsWithOldSize(oldSize);
}

void UIView::setCenter(CGPoint center) {
    recordAnimatedChange("position");
    layer_->setPosition(center);
}

void UIView::setTransform(CGAffineTransform transform) {
    recordAnimatedChange("transform");
    layer_->setAffineTransform(transform);
}

void UIView::setContentScaleFactor(CGFloat scale) {
    layer_->setContentsScale(scale);
    layer_->setNeedsDisplay();
}

void UIView::setAlpha(CGFloat alpha) {
    recordAnimatedChange("opacity");
    // Clamped, so an alpha of 1.5 is stored as 1 and -0.2 as 0.
    layer_->setOpacity(std::clamp<CGFloat>(alpha, 0, 1));
}

void UIView::setBackgroundColor(const Ref<UIColor>& color) {
    recordAnimatedChange("backgroundColor");
    backgroundColor_ = color;
    layer_->setBackgroundColor(color ? color->CGColor() : nullptr);
}

void UIView::setContentMode(UIViewContentMode mode) {
    contentMode_ = mode;
    // Indexed by the mode's value; Redraw (3) takes the resize gravity and instead makes the layer
    // redisplay when its bounds change.
    static const Ref<NSString>* gravities[] = {&kCAGravityResize,      &kCAGravityResizeAspect, &kCAGravityResizeAspectFill,
                                               &kCAGravityResize,      &kCAGravityCenter,       &kCAGravityTop,
                                               &kCAGravityBottom,      &kCAGravityLeft,         &kCAGravityRight,
                                               &kCAGravityTopLeft,     &kCAGravityTopRight,     &kCAGravityBottomLeft,
                                               &kCAGravityBottomRight};
    // A mode outside 0 to 12 leaves the gravity as it was.
    if (mode >= 0 && mode <= UIViewContentModeBottomRight) layer_->setContentsGravity(*gravities[mode]);
    layer_->setNeedsDisplayOnBoundsChange(mode == UIViewContentModeRedraw);
}

Ref<UIColor> UIView::tintColor() const {
    // The first view up the chain with a tint of its own wins.
    for (auto view = self<UIView>(); view; view = view->superview()) {
        if (view->tintColor_) return view->tintColor_;
    }
    return UIColor::colorWithRed(0, 0.478f, 1, 1);
}

Ref<UIWindow> UIView::window() const {
    // A view counts as in a window only when the root of its tree is a UIWindow.
    Ref<UIView> top = self<UIView>();
    while (auto parent = top->superview()) top = parent;
    return as<UIWindow>(top);
}

void UIView::attachSubview(const Ref<UIView>& view, size_t index) {
    // A null view or the view itself is ignored.
    if (!view || view.get() == this) return;
    // Both windows are read before the tree changes, so the will-callbacks see the old place and
    // the did-callbacks the new one.
    auto oldWindow = view->window();
    auto newWindow = window();
    // Reordering within the same superview sends no move callbacks at all.
    bool sameParent = view->superview().get() == this;
    if (!sameParent) {
        view->willMoveToSuperview(self<UIView>());
        if (oldWindow != newWindow) view->moveToWindow(newWindow, false);
    }
    if (auto previous = view->superview()) {
        if (!sameParent) previous->willRemoveSubview(view);
        std::erase(previous->subviews_, view);
    }
    // Clamped after the view left any old list: moving one of 3 subviews of this view to index 5
    // leaves 2 in the list, so it goes to index 2, the end.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = self<UIView>();
    // Keep the layers in the same order as the views.
    Ref<CALayer> above = index + 1 < subviews_.size() ? subviews_[index + 1]->layer() : nullptr;
    if (above && above->superlayer() == layer_) {
        layer_->insertSublayerBelow(view->layer(), above);
    } else {
        layer_->addSublayer(view->layer());
    }
    if (!sameParent) {
        if (oldWindow != newWindow) view->moveToWindow(newWindow, true);
        view->didMoveToSuperview();
        didAddSubview(view);
    }
    // The moved view always needs layout in its new place.
    view->setNeedsLayout();
}

void UIView::moveToWindow(const Ref<UIWindow>& window, bool did) {
    if (did) {
        didMoveToWindow();
    } else {
        willMoveToWindow(window);
    }
    // A copy is walked because the callbacks may change subviews_.
    for (auto& subview : std::vector<Ref<UIView>>(subviews_)) subview->moveToWindow(window, did);
}

void UIView::addSubview(const Ref<UIView>& view) {
    // Adding a view that is already a subview only brings it to the front.
    if (view && view->superview().get() == this) {
        bringSubviewToFront(view);
        return;
    }
    attachSubview(view, subviews_.size());
}

void UIView::insertSubviewAtIndex(const Ref<UIView>& view, NSInteger index) {
    // A negative index becomes 0.
    attachSubview(view, static_cast<size_t>(std::max<NSInteger>(0, index)));
}

void UIView::insertSubviewAboveSubview(const Ref<UIView>& view, const Ref<UIView>& sibling) {
    if (!view || view == sibling) return;
    // When the sibling is not a subview here, the view goes on top.
    if (std::find(subviews_.begin(), subviews_.end(), sibling) == subviews_.end()) {
        addSubview(view);
        return;
    }
    // Already a subview: it is moved next to the sibling in place, with no callbacks.
    if (view->superview().get() == this) {
        std::erase(subviews_, view);
        auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
        subviews_.insert(it + 1, view);
        layer_->insertSublayerAbove(view->layer(), sibling->layer());
        return;
    }
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    attachSubview(view, size_t(it - subviews_.begin()) + 1);
}

void UIView::insertSubviewBelowSubview(const Ref<UIView>& view, const Ref<UIView>& sibling) {
    if (!view || view == sibling) return;
    if (view->superview().get() == this) {
        std::erase(subviews_, view);
        auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
        subviews_.insert(it, view);
        layer_->insertSublayerBelow(view->layer(), sibling ? sibling->layer() : nullptr);
        return;
    }
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // A sibling that is not a subview sends the view to the back.
    attachSubview(view, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void UIView::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    // Holds the view so it stays alive after the superview drops it from its list.
    auto keep = self<UIView>();
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    // Window callbacks are sent only when the view was in a window; the order is will-move,
    // remove, did-move.
    if (oldWindow) moveToWindow(nullptr, false);
    parent->willRemoveSubview(keep);
    std::erase(parent->subviews_, keep);
    superview_.reset();
    layer_->removeFromSuperlayer();
    if (oldWindow) moveToWindow(nullptr, true);
    didMoveToSuperview();
}

void UIView::bringSubviewToFront(const Ref<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
    layer_->addSublayer(view->layer());
}

void UIView::sendSubviewToBack(const Ref<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), view);
    layer_->insertSublayerAtIndex(view->layer(), 0);
}

void UIView::exchangeSubviewAtIndexWithSubviewAtIndex(NSInteger first, NSInteger second) {
    auto n = static_cast<NSInteger>(subviews_.size());
    // Indices out of range or equal to each other change nothing.
    if (first < 0 || second < 0 || first >= n || second >= n || first == second) return;
    std::swap(subviews_[size_t(first)], subviews_[size_t(second)]);
    // Rebuild the layer order from the views.
    for (auto& subview : subviews_) layer_->addSublayer(subview->layer());
}

bool UIView::isDescendantOfView(const Ref<UIView>& view) const {
    for (auto current = self<UIView>(); current; current = current->superview()) {
        if (current == view) return true;
    }
    return false;
}

Ref<UIView> UIView::viewWithTag(NSInteger tag) {
    // The view itself is checked before its subviews, depth first; since tags start at 0, asking
    // for 0 usually returns the view itself.
    if (tag_ == tag) return self<UIView>();
    for (auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag)) return found;
    }
    return nullptr;
}

void UIView::willMoveToSuperview(const Ref<UIView>&) {}
void UIView::didMoveToSuperview() {}
void UIView::willMoveToWindow(const Ref<UIWindow>&) {}
void UIView::didMoveToWindow() {}
void UIView::didAddSubview(const Ref<UIView>&) {}
void UIView::willRemoveSubview(const Ref<UIView>&) {}

void UIView::setNeedsLayout() {
    // Only the first call while layout is pending schedules a pass; outside a window, layout waits
    // for an explicit layoutIfNeeded.
    if (needsLayout_) return;
    needsLayout_ = true;
    // Views on screen are laid out on the run loop's next pass, as the platform does.
    if (auto w = window()) w->scheduleLayout();
}

void UIView::layoutIfNeeded() {
    if (needsLayout_) {
        // The flag is cleared before layoutSubviews, so a setNeedsLayout made during it marks
        // another pass instead of being lost.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Subviews are laid out after their parent, so the frames the parent sets are in place first.
    for (auto& subview : std::vector<Ref<UIView>>(subviews_)) subview->layoutIfNeeded();
}

void UIView::layoutSublayersOfLayer(const Ref<CALayer>&) { layoutIfNeeded(); }

void UIView::sizeToFit() {
    // With the default sizeThatFits, the view keeps its size unless that size is zero; the origin
    // is kept.
    CGSize size = sizeThatFits(bounds().size);
    CGRect f = frame();
    setFrame({f.origin, size});
}

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    // Layout is asked for even when autoresizing is off.
    setNeedsLayout();
    if (!autoresizesSubviews_) return;
    for (auto& subview : std::vector<Ref<UIView>>(subviews_)) subview->resizeWithOldSuperviewSize(oldSize);
}

void UIView::resizeWithOldSuperviewSize(CGSize oldSize) {
    NSUInteger mask = autoresizingMask_;
    // Without a mask the frame stays as it is.
    if (mask == UIViewAutoresizingNone) return;
    auto parent = superview();
    if (!parent) return;
    CGSize newSize = parent->bounds().size;
    CGRect f = frame();
    // Spreads the change of one dimension over its flexible parts in proportion to their lengths
    // (evenly when they are all zero), as UIKit does.
    auto distribute = [](CGFloat delta, bool flexA, CGFloat& a, bool flexB, CGFloat& b, bool flexC, CGFloat& c) {
        int count = int(flexA) + int(flexB) + int(flexC);
        if (count == 0 || delta == 0) return;
        CGFloat total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
        auto share = [&](bool flex, CGFloat value) {
            if (!flex) return CGFloat(0);
            // With total zero the change is split evenly: 30 points over three flexible parts of
            // length zero gives 10 each.
            return total > 0 ? delta * value / total : delta / CGFloat(count);
        };
        CGFloat da = share(flexA, a), db = share(flexB, b), dc = share(flexC, c);
        a += da, b += db, c += dc;
    };
    // Example: the superview grows from 320 to 480 wide, and the view has left 20, width 280,
    // right 20; with only a flexible width the width becomes 440, while with both flexible margins
    // each margin gets 80 (20 of 40), giving left 100 and width 280.
    CGFloat left = f.origin.x, width = f.size.width, right = oldSize.width - left - width;
    distribute(newSize.width - oldSize.width, mask & UIViewAutoresizingFlexibleLeftMargin, left,
               mask & UIViewAutoresizingFlexibleWidth, width, mask & UIViewAutoresizingFlexibleRightMargin, right);
    CGFloat top = f.origin.y, height = f.size.height, bottom = oldSize.height - top - height;
    distribute(newSize.height - oldSize.height, mask & UIViewAutoresizingFlexibleTopMargin, top,
               mask & UIViewAutoresizingFlexibleHeight, height, mask & UIViewAutoresizingFlexibleBottomMargin, bottom);
    // Only left, top, width and height make the frame; the right and bottom margins only weigh the
    // shares.
    setFrame({{left, top}, {width, height}});
}

void UIView::drawRect(CGRect) { drewNothing_ = true; }

bool UIView::drawLayerInContext(const Ref<CALayer>&, const CGContextRef& context) {
    // Cleared before drawing; the default drawRect sets it again, so the result tells whether
    // anything was drawn.
    drewNothing_ = false;
    UIGraphicsPushContext(context);
    // The part to redraw is what the clip leaves of the bounds.
    CGRect part = CGRectIntersection(CGContextGetClipBoundingBox(context), bounds());
    // When the clip misses the bounds, the whole bounds are passed.
    drawRect(CGRectIsNull(part) ? bounds() : part);
    UIGraphicsPopContext();
    return !drewNothing_;
}

Ref<UIView> UIView::hitTest(CGPoint point, const Ref<UIEvent>& event) {
    // Hidden views, views not taking interaction and nearly transparent views are never hit, nor
    // are their subviews.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01f) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    auto me = self<UIView>();
    // Walked from the last subview, the front one, and the point is converted into each subview's
    // coordinates.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        CGPoint local = (*it)->convertPointFromView(point, me);
        if (auto hit = (*it)->hitTest(local, event)) return hit;
    }
    // Inside the view, but no subview was hit.
    return me;
}

bool UIView::pointInside(CGPoint point, const Ref<UIEvent>&) const { return CGRectContainsPoint(bounds(), point); }

CGPoint UIView::convertPointToView(CGPoint point, const Ref<UIView>& view) const {
    return layer_->convertPointToLayer(point, view ? view->layer() : nullptr);
}
CGPoint UIView::convertPointFromView(CGPoint point, const Ref<UIView>& view) const {
    return layer_->convertPointFromLayer(point, view ? view->layer() : nullptr);
}
CGRect UIView::convertRectToView(CGRect rect, const Ref<UIView>& view) const {
    return layer_->convertRectToLayer(rect, view ? view->layer() : nullptr);
}
CGRect UIView::convertRectFromView(CGRect rect, const Ref<UIView>& view) const {
    return layer_->convertRectFromLayer(rect, view ? view->layer() : nullptr);
}

Ref<UIResponder> UIView::nextResponder() const {
    // The view controller comes before the superview in the responder chain.
    if (auto controller = viewController_.lock()) return controller;
    return superview();
}

Ref<NSString> UIView::description() const {
    return NSString::stringWithFormat("<%@: %p; frame = %@>", className(), static_cast<const void*>(this),
                                      NSValue::valueWithCGRect(frame()));
}
