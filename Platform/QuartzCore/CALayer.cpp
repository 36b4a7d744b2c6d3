/*
 * Implements the layer tree: a model state in model_ that the setters change, an ordered sublayer
 * list whose members point back at their superlayer, and a keyed list of animation copies.
 * addAnimation registers each copy with CAAnimationEngine. The engine ends animations through
 * takeAnimation and animationStopped, and the remove methods here do the same. presentationStateAt
 * applies every animation onto the model state at a given time, and presentationLayer wraps that
 * result in a blank layer that points back at its model. Geometry between layers goes through each
 * layer's transform to its tree's root, and hit testing walks sublayers from front to back.
 */
#include "Platform/QuartzCore/CALayer.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CATransaction.h"

// kCALineCapRound and kCALineJoinRound hold the same text, so comparing strings by value cannot
// tell them apart.
const Ref<NSString> kCAGravityResize = ns("resize");
const Ref<NSString> kCAGravityResizeAspect = ns("resizeAspect");
const Ref<NSString> kCAGravityResizeAspectFill = ns("resizeAspectFill");
const Ref<NSString> kCAGravityCenter = ns("center");
const Ref<NSString> kCAGravityTop = ns("top");
const Ref<NSString> kCAGravityBottom = ns("bottom");
const Ref<NSString> kCAGravityLeft = ns("left");
const Ref<NSString> kCAGravityRight = ns("right");
const Ref<NSString> kCAGravityTopLeft = ns("topLeft");
const Ref<NSString> kCAGravityTopRight = ns("topRight");
const Ref<NSString> kCAGravityBottomLeft = ns("bottomLeft");
const Ref<NSString> kCAGravityBottomRight = ns("bottomRight");
const Ref<NSString> kCAFilterLinear = ns("linear");
const Ref<NSString> kCAFilterNearest = ns("nearest");
const Ref<NSString> kCAFilterTrilinear = ns("trilinear");
const Ref<NSString> kCALineCapButt = ns("butt");
const Ref<NSString> kCALineCapRound = ns("round");
const Ref<NSString> kCALineCapSquare = ns("square");
const Ref<NSString> kCALineJoinMiter = ns("miter");
const Ref<NSString> kCALineJoinRound = ns("round");
const Ref<NSString> kCALineJoinBevel = ns("bevel");
const Ref<NSString> kCAFillRuleNonZero = ns("non-zero");
const Ref<NSString> kCAFillRuleEvenOdd = ns("even-odd");

K_DEFINE_CLASS(CALayer)
K_DEFINE_CLASS(CAShapeLayer)

// ---------------------------------------------------------------------------------------------------
// Delegates

bool CALayerDelegate::drawLayerInContext(const Ref<CALayer>&, const CGContextRef&) { return false; }
// The default does nothing; layoutSublayers calls it only when a delegate is set.
void CALayerDelegate::layoutSublayersOfLayer(const Ref<CALayer>&) {}

// ---------------------------------------------------------------------------------------------------
// The layer

Ref<CALayer> CALayer::layer() { return make<CALayer>(); }

CALayer::~CALayer() {
    // The sublayers outlive their superlayer only if somebody else keeps them.
    for (auto& sublayer : sublayers_) sublayer->superlayer_.reset();
}

Ref<CALayer> CALayer::makeBlankLayer() const { return make<CALayer>(); }

void CALayer::setBounds(CGRect bounds) {
    // Only a change of size marks the layer for display; moving the bounds origin does not.
    if (needsDisplayOnBoundsChange_ && !(bounds.size == model_.bounds.size)) needsDisplay_ = true;
    model_.bounds = bounds;
}

CGAffineTransform CALayer::transformToSuperlayer() const {
    const CALayerState& s = model_;
    // Moves the anchor point to the origin: bounds (0, 0, 100, 50) with anchor (0.5, 0.5)
    // translate by (-50, -25). The transform is then applied, and finally the layer moves to its
    // position.
    CGAffineTransform t = CGAffineTransformMakeTranslation(-s.bounds.origin.x - s.anchorPoint.x * s.bounds.size.width,
                                                           -s.bounds.origin.y - s.anchorPoint.y * s.bounds.size.height);
    t = CGAffineTransformConcat(t, CATransform3DGetAffineTransform(s.transform));
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(s.position.x, s.position.y));
}

CGRect CALayer::frame() const {
    CGRect local{{-model_.anchorPoint.x * model_.bounds.size.width, -model_.anchorPoint.y * model_.bounds.size.height},
                 model_.bounds.size};
    // The shortcut applies only under the identity transform with non-negative sizes and finite
    // corners; anything else takes the general path.
    if (model_.transform == CATransform3DIdentity && local.size.width >= 0 && local.size.height >= 0 &&
        std::isfinite(local.origin.x) && std::isfinite(local.origin.y)) {
        // What the general path below gives under the identity, without transforming four corners: each
        // corner comes out with its zeros made positive (the + 0), the first one the least.
        CGFloat minX = local.origin.x + 0, minY = local.origin.y + 0;
        CGFloat maxX = (local.origin.x + local.size.width) + 0, maxY = (local.origin.y + local.size.height) + 0;
        // Example: anchor (0.5, 0.5), size 100 × 50, position (200, 100) give the frame (150, 75,
        // 100, 50).
        return {{minX + model_.position.x, minY + model_.position.y}, {maxX - minX, maxY - minY}};
    }
    CGRect r = CGRectApplyAffineTransform(local, CATransform3DGetAffineTransform(model_.transform));
    return CGRectOffset(r, model_.position.x, model_.position.y);
}

void CALayer::setFrame(CGRect frame) {
    // Negative widths or heights are flipped first, so the size is never negative.
    frame = CGRectStandardize(frame);
    CGSize size = frame.size;
    if (!CATransform3DIsIdentity(model_.transform)) {
        // Under a transform the frame's size is the transformed size: undo the scale part.
        CATransformParts parts = CATransform3DDecompose(model_.transform);
        // Only a pure scale is undone; with rotation or shear the frame size is used as the bounds
        // size. Example: scale 2 and frame width 100 give bounds width 50.
        if (parts.rotation == 0 && parts.shear == 0 && parts.scaleX != 0 && parts.scaleY != 0) {
            size = {size.width / std::fabs(parts.scaleX), size.height / std::fabs(parts.scaleY)};
        }
    }
    setBounds({model_.bounds.origin, size});
    // The position is derived from the frame's own size, not the bounds size, so the anchor point
    // lands at the same spot inside the frame.
    model_.position = {frame.origin.x + model_.anchorPoint.x * frame.size.width,
                       frame.origin.y + model_.anchorPoint.y * frame.size.height};
}

Ref<NSArray> CALayer::sublayers() const {
    // No sublayers yields nil, not an empty array.
    if (sublayers_.empty()) return nullptr;
    return NSArray::arrayWithVector(std::vector<Id>(sublayers_.begin(), sublayers_.end()));
}

void CALayer::setSublayers(const Ref<NSArray>& sublayers) {
    // Iterates a copy because each removeFromSuperlayer erases from sublayers_.
    auto old = sublayers_;
    for (auto& layer : old) layer->removeFromSuperlayer();
    if (!sublayers) return;
    for (const Id& object : *sublayers) {
        // Objects that are not layers are skipped.
        if (auto layer = as<CALayer>(object)) addSublayer(layer);
    }
}

void CALayer::attach(const Ref<CALayer>& layer, size_t index) {
    // A null layer, or the layer itself, is ignored.
    if (!layer || layer.get() == this) return;
    // The layer leaves its old parent first, which may be this layer; indices then refer to the
    // list without it.
    if (auto previous = layer->superlayer()) previous->detachSublayer(layer);
    // An index past the end appends.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = self<CALayer>();
}

void CALayer::detachSublayer(const Ref<CALayer>& layer) {
    std::erase(sublayers_, layer);
    layer->superlayer_.reset();
}

void CALayer::addSublayer(const Ref<CALayer>& layer) { attach(layer, sublayers_.size()); }
void CALayer::insertSublayerAtIndex(const Ref<CALayer>& layer, size_t index) { attach(layer, index); }

void CALayer::insertSublayerBelow(const Ref<CALayer>& layer, const Ref<CALayer>& sibling) {
    if (layer && layer == sibling) return;
    // Detached first, so the sibling's index is looked up in the list as it will be after the
    // move.
    if (layer && layer->superlayer().get() == this) detachSublayer(layer);
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    // A sibling that is not found puts the layer at the bottom (index 0); insertSublayerAbove puts
    // it at the top instead.
    attach(layer, it == sublayers_.end() ? 0 : size_t(it - sublayers_.begin()));
}

void CALayer::insertSublayerAbove(const Ref<CALayer>& layer, const Ref<CALayer>& sibling) {
    if (layer && layer == sibling) return;
    if (layer && layer->superlayer().get() == this) detachSublayer(layer);
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    attach(layer, it == sublayers_.end() ? sublayers_.size() : size_t(it - sublayers_.begin()) + 1);
}

void CALayer::replaceSublayer(const Ref<CALayer>& old, const Ref<CALayer>& replacement) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), old);
    // Nothing changes when old is not a sublayer or the replacement is null.
    if (it == sublayers_.end() || !replacement) return;
    size_t index = size_t(it - sublayers_.begin());
    detachSublayer(old);
    attach(replacement, index);
}

void CALayer::removeFromSuperlayer() {
    if (auto parent = superlayer()) parent->detachSublayer(self<CALayer>());
}

void CALayer::layoutIfNeeded() {
    if (!needsLayout_) return;
    // Cleared before layoutSublayers runs, so a layout request made during the layout stays set.
    needsLayout_ = false;
    layoutSublayers();
}

void CALayer::layoutSublayers() {
    if (auto d = delegate()) d->layoutSublayersOfLayer(self<CALayer>());
}

// ---------------------------------------------------------------------------------------------------
// Animations

void CALayer::addAnimation(const Ref<CAAnimation>& animation, const Ref<NSString>& key) {
    if (!animation) return;
    // A missing key gets a generated name made unique per layer by the counter; its prefix keeps
    // it out of animationKeys.
    Ref<NSString> name = key ? key : NSString::stringWithFormat("__animation%llu", ++generatedKeys_);
    // Adding under a key already in use replaces that animation, which ends unfinished.
    removeAnimationForKey(name);
    // The layer stores and registers a copy, so the object the engine tracks and reports to the
    // delegate is not the caller's.
    auto copy = as<CAAnimation>(animation->copy());
    NSTimeInterval now = CACurrentMediaTime();
    // A positive beginTime is taken as an absolute media time; zero or less means now.
    copy->startTime_ = animation->beginTime() > 0 ? animation->beginTime() : now;
    // Resolved before the copy is added, so it starts from the state produced by the animations
    // already on the layer.
    copy->resolveWith(presentationStateAt(now));
    animations_.emplace_back(name, copy);
    CATransaction::animationAdded(copy.get());
    CAAnimationEngine::shared().animationAdded(self<CALayer>(), copy);
}

Ref<CAAnimation> CALayer::animationForKey(const Ref<NSString>& key) const {
    if (!key) return nullptr;
    // The first animation whose name matches is returned.
    for (const auto& [name, animation] : animations_) {
        if (name->isEqualToString(key)) return animation;
    }
    return nullptr;
}

bool CALayer::takeAnimation(const CAAnimation* animation) {
    // Matches by identity and tells no one; the return says whether anything was removed.
    return std::erase_if(animations_, [&](const auto& entry) { return entry.second.get() == animation; }) > 0;
}

void CALayer::removeAnimationForKey(const Ref<NSString>& key) {
    auto animation = animationForKey(key);
    if (!animation) return;
    takeAnimation(animation.get());
    // The stopped_ check keeps an animation the engine has already ended from being reported
    // twice.
    if (!animation->stopped_) CAAnimationEngine::shared().animationStopped(animation, false);
}

void CALayer::removeAllAnimations() {
    // The list is cleared before any delegate is told, so callbacks see a layer with no
    // animations.
    auto all = animations_;
    animations_.clear();
    for (const auto& entry : all) {
        if (!entry.second->stopped_) CAAnimationEngine::shared().animationStopped(entry.second, false);
    }
}

Ref<NSArray> CALayer::animationKeys() const {
    if (animations_.empty()) return nullptr;
    auto keys = NSMutableArray::array();
    for (const auto& entry : animations_) {
        // Generated keys are hidden, so a layer with only unnamed animations returns an empty
        // array rather than nil.
        if (!entry.first->hasPrefix("__animation")) keys->addObject(entry.first);
    }
    return keys;
}

CALayerState CALayer::presentationStateAt(NSTimeInterval time) const {
    // Animations apply in the order they were added, later ones over earlier ones, each given the
    // unchanged model_ as reference.
    if (animations_.empty()) return model_;
    CALayerState state = model_;
    for (const auto& entry : animations_) {
        // The elapsed time is measured from the animation's start and is negative before it.
        entry.second->applyTo(state, model_, time - entry.second->startTime_);
    }
    return state;
}

Ref<CALayer> CALayer::presentationLayer() const {
    auto layer = makeBlankLayer();
    // Only the state, contents gravity, contents scale and name carry over to the presentation
    // layer.
    layer->model_ = presentationStateAt(CACurrentMediaTime());
    layer->contentsGravity_ = contentsGravity_;
    layer->contentsScale_ = contentsScale_;
    layer->name_ = name_;
    layer->modelLayer_ = self<CALayer>();
    return layer;
}

NSTimeInterval CALayer::convertTimeFromLayer(NSTimeInterval time, const Ref<CALayer>&) const { return time; }
NSTimeInterval CALayer::convertTimeToLayer(NSTimeInterval time, const Ref<CALayer>&) const { return time; }

// A presentation layer returns its model; a model layer, or one whose model is gone, returns
// itself.
Ref<CALayer> CALayer::modelLayer() const {
    if (auto model = modelLayer_.lock()) return model;
    return self<CALayer>();
}

// ---------------------------------------------------------------------------------------------------
// Geometry between layers

namespace {
// The transform from the layer's coordinates to its tree's root's.
CGAffineTransform toRoot(const CALayer* layer) {
    CGAffineTransform t = CGAffineTransformIdentity;
    // The walk stops at the root without applying the root's own transform, so the result is in
    // the root's bounds coordinates.
    for (Ref<CALayer> current = layer->self<CALayer>(); current; current = current->superlayer()) {
        if (!current->superlayer()) break;
        t = CGAffineTransformConcat(t, current->transformToSuperlayer());
    }
    return t;
}
}  // namespace

CGPoint CALayer::convertPointFromLayer(CGPoint point, const Ref<CALayer>& layer) const {
    // A null layer means the point is already in root coordinates.
    CGPoint root = layer ? CGPointApplyAffineTransform(point, toRoot(layer.get())) : point;
    return CGPointApplyAffineTransform(root, CGAffineTransformInvert(toRoot(this)));
}

CGPoint CALayer::convertPointToLayer(CGPoint point, const Ref<CALayer>& layer) const {
    CGPoint root = CGPointApplyAffineTransform(point, toRoot(this));
    return layer ? CGPointApplyAffineTransform(root, CGAffineTransformInvert(toRoot(layer.get()))) : root;
}

CGRect CALayer::convertRectFromLayer(CGRect rect, const Ref<CALayer>& layer) const {
    CGAffineTransform t = layer ? toRoot(layer.get()) : CGAffineTransformIdentity;
    t = CGAffineTransformConcat(t, CGAffineTransformInvert(toRoot(this)));
    return CGRectApplyAffineTransform(rect, t);
}

CGRect CALayer::convertRectToLayer(CGRect rect, const Ref<CALayer>& layer) const {
    CGAffineTransform t = toRoot(this);
    if (layer) t = CGAffineTransformConcat(t, CGAffineTransformInvert(toRoot(layer.get())));
    return CGRectApplyAffineTransform(rect, t);
}

bool CALayer::containsPoint(CGPoint point) const { return CGRectContainsPoint(model_.bounds, point); }

Ref<CALayer> CALayer::hitTest(CGPoint point) {
    // Hidden or fully transparent layers never hit, and neither does anything under them.
    if (model_.hidden || model_.opacity <= 0) return nullptr;
    // The point arrives in the superlayer's coordinates and is brought into this layer's own
    // coordinates.
    CGPoint local = CGPointApplyAffineTransform(point, CGAffineTransformInvert(transformToSuperlayer()));
    bool inside = containsPoint(local);
    if (model_.masksToBounds && !inside) return nullptr;
    // The last sublayer is frontmost and is tested first. Sublayers outside the bounds can still
    // be hit unless masksToBounds is set.
    for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it) {
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return inside ? self<CALayer>() : nullptr;
}

Ref<NSString> CALayer::description() const {
    return NSString::stringWithFormat("<%@: %p; position = %@; bounds = %@>", className(), static_cast<const void*>(this),
                                      NSValue::valueWithCGPoint(model_.position), NSValue::valueWithCGRect(model_.bounds));
}

// ---------------------------------------------------------------------------------------------------
// Shape layers

Ref<CAShapeLayer> CAShapeLayer::layer() { return make<CAShapeLayer>(); }

// Carries the line cap, join and fill rule, which presentationLayer itself does not copy.
Ref<CALayer> CAShapeLayer::makeBlankLayer() const {
    auto layer = make<CAShapeLayer>();
    layer->lineCap_ = lineCap_;
    layer->lineJoin_ = lineJoin_;
    layer->fillRule_ = fillRule_;
    return layer;
}
