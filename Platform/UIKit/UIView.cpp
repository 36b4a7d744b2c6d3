#include "Platform/UIKit/UIView.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(UIView)

void UIViewAnimationDelegate::animationWillStart(const Ref<NSString>&, const Id&) {}
void UIViewAnimationDelegate::animationDidStop(const Ref<NSString>&, const Ref<NSNumber>&, const Id&) {}

// ---------------------------------------------------------------------------------------------------
// Animation blocks

namespace {
struct AnimationBlock {
    Ref<NSString> animationID;
    Id context;
    NSTimeInterval duration = 0.2;
    NSTimeInterval delay = 0;
    UIViewAnimationCurve curve = UIViewAnimationCurveEaseInOut;
    float repeatCount = 0;
    bool autoreverses = false;
    Weak<UIViewAnimationDelegate> delegate;
    SEL willStartSelector;
    SEL didStopSelector;
    std::function<void(bool)> completion;
    bool withoutAnimation = false;
    struct Change {
        Weak<CALayer> layer;
        std::string keyPath;
        Id from;
    };
    std::vector<Change> changes;
};

std::vector<AnimationBlock>& blocks() {
    static std::vector<AnimationBlock>* open = new std::vector<AnimationBlock>();
    return *open;
}

bool& animationsEnabled() {
    static bool enabled = true;
    return enabled;
}

AnimationBlock* currentBlock() { return blocks().empty() ? nullptr : &blocks().back(); }

Ref<CAMediaTimingFunction> timingFunctionFor(UIViewAnimationCurve curve) {
    switch (curve) {
        case UIViewAnimationCurveEaseIn: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseIn);
        case UIViewAnimationCurveEaseOut: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut);
        case UIViewAnimationCurveLinear: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear);
        default: return CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    }
}
}  // namespace

// Follows the layer animations of one committed block and reports its start and its end once.
class UIViewAnimationTracker : public NSObject, public CAAnimationDelegate {
    K_CLASS(UIViewAnimationTracker, NSObject)

    static Ref<UIViewAnimationTracker> trackerFor(AnimationBlock&& block) {
        auto tracker = make<UIViewAnimationTracker>();
        tracker->block_ = std::move(block);
        return tracker;
    }
    void animationDidStart(const Ref<CAAnimation>&) override {
        if (started_) return;
        started_ = true;
        auto delegate = block_.delegate.lock();
        if (!delegate || !block_.willStartSelector) return;
        if (!sendSelector(delegate, block_.willStartSelector, {block_.animationID, block_.context})) {
            delegate->animationWillStart(block_.animationID, block_.context);
        }
    }
    void animationDidStop(const Ref<CAAnimation>&, bool finished) override {
        allFinished_ = allFinished_ && finished;
        if (--pending_ == 0) finish();
    }
    void finish() {
        auto delegate = block_.delegate.lock();
        if (delegate && block_.didStopSelector) {
            auto finished = NSNumber::numberWithBool(allFinished_);
            if (!sendSelector(delegate, block_.didStopSelector, {block_.animationID, finished, block_.context})) {
                delegate->animationDidStop(block_.animationID, finished, block_.context);
            }
        }
        auto completion = std::move(block_.completion);
        block_.completion = nullptr;
        if (completion) completion(allFinished_);
    }
    // A delegate whose class has the selector in its method table gets that method, with as many of the
    // arguments as the selector takes; answers false for other delegates, which get the protocol's method.
    static bool sendSelector(const Ref<UIViewAnimationDelegate>& delegate, const SEL& selector,
                             std::initializer_list<Id> arguments) {
        auto target = std::dynamic_pointer_cast<NSObject>(delegate);
        if (!target || !target->respondsToSelector(selector)) return false;
        auto invocation = NSInvocation::invocationWithTargetSelector(target, selector);
        NSInteger index = 2, last = 1 + static_cast<NSInteger>(selector.numberOfArguments());
        for (const Id& argument : arguments) {
            if (index > last) break;
            invocation->setArgumentAtIndex(argument, index++);
        }
        invocation->invoke();
        return true;
    }
    AnimationBlock block_;
    int pending_ = 0;
    bool started_ = false;
    bool allFinished_ = true;

protected:
    UIViewAnimationTracker() = default;
};
K_DEFINE_CLASS(UIViewAnimationTracker)

void UIView::beginAnimations(const Ref<NSString>& animationID, const Id& context) {
    AnimationBlock block;
    block.animationID = animationID;
    block.context = context;
    blocks().push_back(std::move(block));
}

void UIView::commitAnimations() {
    if (blocks().empty()) return;
    AnimationBlock block = std::move(blocks().back());
    blocks().pop_back();
    if (block.withoutAnimation) return;
    // One animation per layer and key path, from the value before the block's first change of it.
    std::vector<AnimationBlock::Change> changes;
    for (auto& change : block.changes) {
        bool seen = std::any_of(changes.begin(), changes.end(), [&](const AnimationBlock::Change& c) {
            return c.layer.lock() == change.layer.lock() && c.keyPath == change.keyPath;
        });
        if (!seen && change.layer.lock()) changes.push_back(change);
    }
    NSTimeInterval duration = block.duration, delay = block.delay;
    UIViewAnimationCurve curve = block.curve;
    float repeatCount = block.repeatCount;
    bool autoreverses = block.autoreverses;
    auto tracker = UIViewAnimationTracker::trackerFor(std::move(block));
    if (changes.empty() || duration <= 0) {
        // Nothing animates: the block still reports its start and its end, on the next pass.
        NSRunLoop::mainRunLoop()->performBlock([tracker] {
            tracker->animationDidStart(nullptr);
            tracker->finish();
        });
        return;
    }
    tracker->pending_ = static_cast<int>(changes.size());
    for (const auto& change : changes) {
        auto layer = change.layer.lock();
        auto animation = CABasicAnimation::animationWithKeyPath(ns(change.keyPath));
        animation->setFromValue(change.from);
        animation->setDuration(duration);
        animation->setTimingFunction(timingFunctionFor(curve));
        animation->setRepeatCount(repeatCount);
        animation->setAutoreverses(autoreverses);
        if (delay > 0) {
            animation->setBeginTime(CACurrentMediaTime() + delay);
            animation->setFillMode(kCAFillModeBackwards);
        }
        animation->setDelegate(tracker);
        layer->addAnimation(animation, ns(change.keyPath));
    }
}

void UIView::setAnimationDuration(NSTimeInterval duration) {
    if (auto b = currentBlock()) b->duration = duration;
}
void UIView::setAnimationDelay(NSTimeInterval delay) {
    if (auto b = currentBlock()) b->delay = delay;
}
void UIView::setAnimationCurve(UIViewAnimationCurve curve) {
    if (auto b = currentBlock()) b->curve = curve;
}
void UIView::setAnimationRepeatCount(float count) {
    if (auto b = currentBlock()) b->repeatCount = count;
}
void UIView::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (auto b = currentBlock()) b->autoreverses = autoreverses;
}
// Animations here always start from the values on screen.
void UIView::setAnimationBeginsFromCurrentState(bool) {}
void UIView::setAnimationDelegate(const Weak<UIViewAnimationDelegate>& delegate) {
    if (auto b = currentBlock()) b->delegate = delegate;
}
void UIView::setAnimationWillStartSelector(const SEL& selector) {
    if (auto b = currentBlock()) b->willStartSelector = selector;
}
void UIView::setAnimationDidStopSelector(const SEL& selector) {
    if (auto b = currentBlock()) b->didStopSelector = selector;
}
void UIView::setAnimationsEnabled(bool enabled) { animationsEnabled() = enabled; }
bool UIView::areAnimationsEnabled() { return animationsEnabled(); }

void UIView::animateWithDuration(NSTimeInterval duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, NSUInteger options,
                                 const std::function<void()>& animations, std::function<void(bool)> completion) {
    beginAnimations(nullptr, nullptr);
    AnimationBlock& block = blocks().back();
    block.duration = duration;
    block.delay = delay;
    block.curve = static_cast<UIViewAnimationCurve>((options >> 16) & 3);
    if (options & UIViewAnimationOptionRepeat) block.repeatCount = INFINITY;
    block.autoreverses = (options & UIViewAnimationOptionAutoreverse) != 0;
    block.completion = std::move(completion);
    if (animations) animations();
    commitAnimations();
}

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    beginAnimations(nullptr, nullptr);
    blocks().back().withoutAnimation = true;
    if (actions) actions();
    commitAnimations();
}

void UIView::recordAnimatedChange(const char* keyPath) {
    AnimationBlock* block = currentBlock();
    if (!block || block->withoutAnimation || !animationsEnabled()) return;
    CALayerState shown = layer_->presentationStateAt(CACurrentMediaTime());
    block->changes.push_back({layer_, keyPath, CALayerStateValueForKeyPath(shown, keyPath)});
}

// ---------------------------------------------------------------------------------------------------
// The view

Ref<UIView> UIView::viewWithFrame(CGRect frame) {
    auto view = make<UIView>();
    view->initWithFrame(frame);
    return view;
}

void UIView::initWithFrame(CGRect frame) {
    layer_ = makeLayer();
    layer_->setDelegate(weakSelf<UIView>());
    layer_->setContentsScale(UIScreen::mainScreen()->scale());
    layer_->setFrame(frame);
}

void UIView::setFrame(CGRect frame) {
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
    layer_->setOpacity(std::clamp<CGFloat>(alpha, 0, 1));
}

void UIView::setBackgroundColor(const Ref<UIColor>& color) {
    recordAnimatedChange("backgroundColor");
    backgroundColor_ = color;
    layer_->setBackgroundColor(color ? color->CGColor() : nullptr);
}

void UIView::setContentMode(UIViewContentMode mode) {
    contentMode_ = mode;
    static const Ref<NSString>* gravities[] = {&kCAGravityResize,      &kCAGravityResizeAspect, &kCAGravityResizeAspectFill,
                                               &kCAGravityResize,      &kCAGravityCenter,       &kCAGravityTop,
                                               &kCAGravityBottom,      &kCAGravityLeft,         &kCAGravityRight,
                                               &kCAGravityTopLeft,     &kCAGravityTopRight,     &kCAGravityBottomLeft,
                                               &kCAGravityBottomRight};
    if (mode >= 0 && mode <= UIViewContentModeBottomRight) layer_->setContentsGravity(*gravities[mode]);
    layer_->setNeedsDisplayOnBoundsChange(mode == UIViewContentModeRedraw);
}

Ref<UIColor> UIView::tintColor() const {
    for (auto view = self<UIView>(); view; view = view->superview()) {
        if (view->tintColor_) return view->tintColor_;
    }
    return UIColor::colorWithRed(0, 0.478f, 1, 1);
}

Ref<UIWindow> UIView::window() const {
    Ref<UIView> top = self<UIView>();
    while (auto parent = top->superview()) top = parent;
    return as<UIWindow>(top);
}

void UIView::attachSubview(const Ref<UIView>& view, size_t index) {
    if (!view || view.get() == this) return;
    auto oldWindow = view->window();
    auto newWindow = window();
    bool sameParent = view->superview().get() == this;
    if (!sameParent) {
        view->willMoveToSuperview(self<UIView>());
        if (oldWindow != newWindow) view->moveToWindow(newWindow, false);
    }
    if (auto previous = view->superview()) {
        if (!sameParent) previous->willRemoveSubview(view);
        std::erase(previous->subviews_, view);
    }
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
    view->setNeedsLayout();
}

void UIView::moveToWindow(const Ref<UIWindow>& window, bool did) {
    if (did) {
        didMoveToWindow();
    } else {
        willMoveToWindow(window);
    }
    for (auto& subview : std::vector<Ref<UIView>>(subviews_)) subview->moveToWindow(window, did);
}

void UIView::addSubview(const Ref<UIView>& view) {
    if (view && view->superview().get() == this) {
        bringSubviewToFront(view);
        return;
    }
    attachSubview(view, subviews_.size());
}

void UIView::insertSubviewAtIndex(const Ref<UIView>& view, NSInteger index) {
    attachSubview(view, static_cast<size_t>(std::max<NSInteger>(0, index)));
}

void UIView::insertSubviewAboveSubview(const Ref<UIView>& view, const Ref<UIView>& sibling) {
    if (!view || view == sibling) return;
    if (std::find(subviews_.begin(), subviews_.end(), sibling) == subviews_.end()) {
        addSubview(view);
        return;
    }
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
    attachSubview(view, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void UIView::removeFromSuperview() {
    auto parent = superview();
    if (!parent) return;
    auto keep = self<UIView>();
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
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
    if (needsLayout_) return;
    needsLayout_ = true;
    // Views on screen are laid out on the run loop's next pass, as the platform does.
    if (auto w = window()) w->scheduleLayout();
}

void UIView::layoutIfNeeded() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    for (auto& subview : std::vector<Ref<UIView>>(subviews_)) subview->layoutIfNeeded();
}

void UIView::layoutSublayersOfLayer(const Ref<CALayer>&) { layoutIfNeeded(); }

void UIView::sizeToFit() {
    CGSize size = sizeThatFits(bounds().size);
    CGRect f = frame();
    setFrame({f.origin, size});
}

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    setNeedsLayout();
    if (!autoresizesSubviews_) return;
    for (auto& subview : std::vector<Ref<UIView>>(subviews_)) subview->resizeWithOldSuperviewSize(oldSize);
}

void UIView::resizeWithOldSuperviewSize(CGSize oldSize) {
    NSUInteger mask = autoresizingMask_;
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
            return total > 0 ? delta * value / total : delta / CGFloat(count);
        };
        CGFloat da = share(flexA, a), db = share(flexB, b), dc = share(flexC, c);
        a += da, b += db, c += dc;
    };
    CGFloat left = f.origin.x, width = f.size.width, right = oldSize.width - left - width;
    distribute(newSize.width - oldSize.width, mask & UIViewAutoresizingFlexibleLeftMargin, left,
               mask & UIViewAutoresizingFlexibleWidth, width, mask & UIViewAutoresizingFlexibleRightMargin, right);
    CGFloat top = f.origin.y, height = f.size.height, bottom = oldSize.height - top - height;
    distribute(newSize.height - oldSize.height, mask & UIViewAutoresizingFlexibleTopMargin, top,
               mask & UIViewAutoresizingFlexibleHeight, height, mask & UIViewAutoresizingFlexibleBottomMargin, bottom);
    setFrame({{left, top}, {width, height}});
}

void UIView::drawRect(CGRect) { drewNothing_ = true; }

bool UIView::drawLayerInContext(const Ref<CALayer>&, const CGContextRef& context) {
    drewNothing_ = false;
    UIGraphicsPushContext(context);
    // The part to redraw is what the clip leaves of the bounds.
    CGRect part = CGRectIntersection(CGContextGetClipBoundingBox(context), bounds());
    drawRect(CGRectIsNull(part) ? bounds() : part);
    UIGraphicsPopContext();
    return !drewNothing_;
}

Ref<UIView> UIView::hitTest(CGPoint point, const Ref<UIEvent>& event) {
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01f) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    auto me = self<UIView>();
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        CGPoint local = (*it)->convertPointFromView(point, me);
        if (auto hit = (*it)->hitTest(local, event)) return hit;
    }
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
    if (auto controller = viewController_.lock()) return controller;
    return superview();
}

Ref<NSString> UIView::description() const {
    return NSString::stringWithFormat("<%@: %p; frame = %@>", className(), static_cast<const void*>(this),
                                      NSValue::valueWithCGRect(frame()));
}
