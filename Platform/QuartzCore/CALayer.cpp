#include "Platform/QuartzCore/CALayer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CATransaction.h"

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
// Values by key path

namespace {
Id number(double value) { return NSNumber::numberWithDouble(value); }
double numberOf(const Id& value, double fallback = 0) {
    auto n = as<NSNumber>(value);
    return n ? n->doubleValue() : fallback;
}
template <class T>
T boxed(const Id& value, T fallback) {
    auto v = as<NSValue>(value);
    return v && v->holds<T>() ? v->get<T>() : fallback;
}
CGColorRef colorOf(const Id& value) { return as<CGColor>(value); }

// Reads or writes one part of the transform through its decomposition.
bool transformPart(std::string_view key, CATransformParts& parts, CGFloat** field, bool* uniformScale) {
    *uniformScale = false;
    if (key == "rotation" || key == "rotation.z") {
        *field = &parts.rotation;
    } else if (key == "scale") {
        *field = &parts.scaleX;
        *uniformScale = true;
    } else if (key == "scale.x") {
        *field = &parts.scaleX;
    } else if (key == "scale.y") {
        *field = &parts.scaleY;
    } else if (key == "scale.z") {
        *field = &parts.scaleZ;
    } else if (key == "translation.x") {
        *field = &parts.translateX;
    } else if (key == "translation.y") {
        *field = &parts.translateY;
    } else if (key == "translation.z") {
        *field = &parts.translateZ;
    } else {
        return false;
    }
    return true;
}
}  // namespace

Id CALayerStateValueForKeyPath(const CALayerState& s, std::string_view key) {
    if (key == "position") return NSValue::valueWithCGPoint(s.position);
    if (key == "position.x") return number(s.position.x);
    if (key == "position.y") return number(s.position.y);
    if (key == "bounds") return NSValue::valueWithCGRect(s.bounds);
    if (key == "bounds.origin") return NSValue::valueWithCGPoint(s.bounds.origin);
    if (key == "bounds.size") return NSValue::valueWithCGSize(s.bounds.size);
    if (key == "bounds.origin.x") return number(s.bounds.origin.x);
    if (key == "bounds.origin.y") return number(s.bounds.origin.y);
    if (key == "bounds.size.width") return number(s.bounds.size.width);
    if (key == "bounds.size.height") return number(s.bounds.size.height);
    if (key == "opacity") return number(s.opacity);
    if (key == "transform") return NSValue::valueWith(s.transform);
    if (key == "sublayerTransform") return NSValue::valueWith(s.sublayerTransform);
    if (key.starts_with("transform.")) {
        CATransformParts parts = CATransform3DDecompose(s.transform);
        CGFloat* field;
        bool uniform;
        if (key == "transform.translation") return NSValue::valueWithCGSize({parts.translateX, parts.translateY});
        if (transformPart(key.substr(10), parts, &field, &uniform)) return number(*field);
        return nullptr;
    }
    if (key == "zPosition") return number(s.zPosition);
    if (key == "anchorPoint") return NSValue::valueWithCGPoint(s.anchorPoint);
    if (key == "anchorPointZ") return number(s.anchorPointZ);
    if (key == "hidden") return NSNumber::numberWithBool(s.hidden);
    if (key == "backgroundColor") return s.backgroundColor;
    if (key == "borderColor") return s.borderColor;
    if (key == "borderWidth") return number(s.borderWidth);
    if (key == "cornerRadius") return number(s.cornerRadius);
    if (key == "masksToBounds") return NSNumber::numberWithBool(s.masksToBounds);
    if (key == "contents") return s.contents;
    if (key == "contentsRect") return NSValue::valueWithCGRect(s.contentsRect);
    if (key == "contentsCenter") return NSValue::valueWithCGRect(s.contentsCenter);
    if (key == "shadowColor") return s.shadowColor;
    if (key == "shadowOpacity") return number(s.shadowOpacity);
    if (key == "shadowOffset") return NSValue::valueWithCGSize(s.shadowOffset);
    if (key == "shadowRadius") return number(s.shadowRadius);
    if (key == "shadowPath") return s.shadowPath;
    if (key == "path") return s.path;
    if (key == "fillColor") return s.fillColor;
    if (key == "strokeColor") return s.strokeColor;
    if (key == "lineWidth") return number(s.lineWidth);
    if (key == "strokeStart") return number(s.strokeStart);
    if (key == "strokeEnd") return number(s.strokeEnd);
    return s.otherValues ? s.otherValues->objectForKey(key) : nullptr;
}

void CALayerStateSetValueForKeyPath(CALayerState& s, std::string_view key, const Id& v) {
    if (key == "position") {
        s.position = boxed(v, s.position);
    } else if (key == "position.x") {
        s.position.x = CGFloat(numberOf(v, s.position.x));
    } else if (key == "position.y") {
        s.position.y = CGFloat(numberOf(v, s.position.y));
    } else if (key == "bounds") {
        s.bounds = boxed(v, s.bounds);
    } else if (key == "bounds.origin") {
        s.bounds.origin = boxed(v, s.bounds.origin);
    } else if (key == "bounds.size") {
        s.bounds.size = boxed(v, s.bounds.size);
    } else if (key == "bounds.origin.x") {
        s.bounds.origin.x = CGFloat(numberOf(v, s.bounds.origin.x));
    } else if (key == "bounds.origin.y") {
        s.bounds.origin.y = CGFloat(numberOf(v, s.bounds.origin.y));
    } else if (key == "bounds.size.width") {
        s.bounds.size.width = CGFloat(numberOf(v, s.bounds.size.width));
    } else if (key == "bounds.size.height") {
        s.bounds.size.height = CGFloat(numberOf(v, s.bounds.size.height));
    } else if (key == "opacity") {
        s.opacity = float(numberOf(v, s.opacity));
    } else if (key == "transform") {
        s.transform = boxed(v, s.transform);
    } else if (key == "sublayerTransform") {
        s.sublayerTransform = boxed(v, s.sublayerTransform);
    } else if (key.starts_with("transform.")) {
        CATransformParts parts = CATransform3DDecompose(s.transform);
        if (key == "transform.translation") {
            CGSize t = boxed(v, CGSize{parts.translateX, parts.translateY});
            parts.translateX = t.width, parts.translateY = t.height;
        } else {
            CGFloat* field;
            bool uniform;
            if (!transformPart(key.substr(10), parts, &field, &uniform)) return;
            *field = CGFloat(numberOf(v, *field));
            if (uniform) parts.scaleY = parts.scaleZ = parts.scaleX;
        }
        if (parts.isAffine) s.transform = CATransform3DCompose(parts);
    } else if (key == "zPosition") {
        s.zPosition = CGFloat(numberOf(v, s.zPosition));
    } else if (key == "anchorPoint") {
        s.anchorPoint = boxed(v, s.anchorPoint);
    } else if (key == "anchorPointZ") {
        s.anchorPointZ = CGFloat(numberOf(v, s.anchorPointZ));
    } else if (key == "hidden") {
        s.hidden = numberOf(v) != 0;
    } else if (key == "backgroundColor") {
        s.backgroundColor = colorOf(v);
    } else if (key == "borderColor") {
        s.borderColor = colorOf(v);
    } else if (key == "borderWidth") {
        s.borderWidth = CGFloat(numberOf(v));
    } else if (key == "cornerRadius") {
        s.cornerRadius = CGFloat(numberOf(v));
    } else if (key == "masksToBounds") {
        s.masksToBounds = numberOf(v) != 0;
    } else if (key == "contents") {
        s.contents = v;
    } else if (key == "contentsRect") {
        s.contentsRect = boxed(v, s.contentsRect);
    } else if (key == "contentsCenter") {
        s.contentsCenter = boxed(v, s.contentsCenter);
    } else if (key == "shadowColor") {
        s.shadowColor = colorOf(v);
    } else if (key == "shadowOpacity") {
        s.shadowOpacity = float(numberOf(v));
    } else if (key == "shadowOffset") {
        s.shadowOffset = boxed(v, s.shadowOffset);
    } else if (key == "shadowRadius") {
        s.shadowRadius = CGFloat(numberOf(v));
    } else if (key == "shadowPath") {
        s.shadowPath = as<CGPath>(v);
    } else if (key == "path") {
        s.path = as<CGPath>(v);
    } else if (key == "fillColor") {
        s.fillColor = colorOf(v);
    } else if (key == "strokeColor") {
        s.strokeColor = colorOf(v);
    } else if (key == "lineWidth") {
        s.lineWidth = CGFloat(numberOf(v, s.lineWidth));
    } else if (key == "strokeStart") {
        s.strokeStart = CGFloat(numberOf(v, s.strokeStart));
    } else if (key == "strokeEnd") {
        s.strokeEnd = CGFloat(numberOf(v, s.strokeEnd));
    } else {
        if (!s.otherValues) s.otherValues = NSMutableDictionary::dictionary();
        if (v) {
            s.otherValues->setObjectForKey(v, key);
        } else {
            s.otherValues->removeObjectForKey(key);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Delegates

bool CALayerDelegate::drawLayerInContext(const Ref<CALayer>&, const CGContextRef&) { return false; }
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
    if (needsDisplayOnBoundsChange_ && !(bounds.size == model_.bounds.size)) needsDisplay_ = true;
    model_.bounds = bounds;
}

CGAffineTransform CALayer::transformToSuperlayer() const {
    const CALayerState& s = model_;
    CGAffineTransform t = CGAffineTransformMakeTranslation(-s.bounds.origin.x - s.anchorPoint.x * s.bounds.size.width,
                                                           -s.bounds.origin.y - s.anchorPoint.y * s.bounds.size.height);
    t = CGAffineTransformConcat(t, CATransform3DGetAffineTransform(s.transform));
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(s.position.x, s.position.y));
}

CGRect CALayer::frame() const {
    CGRect local{{-model_.anchorPoint.x * model_.bounds.size.width, -model_.anchorPoint.y * model_.bounds.size.height},
                 model_.bounds.size};
    CGRect r = CGRectApplyAffineTransform(local, CATransform3DGetAffineTransform(model_.transform));
    return CGRectOffset(r, model_.position.x, model_.position.y);
}

void CALayer::setFrame(CGRect frame) {
    frame = CGRectStandardize(frame);
    CGSize size = frame.size;
    if (!CATransform3DIsIdentity(model_.transform)) {
        // Under a transform the frame's size is the transformed size: undo the scale part.
        CATransformParts parts = CATransform3DDecompose(model_.transform);
        if (parts.rotation == 0 && parts.shear == 0 && parts.scaleX != 0 && parts.scaleY != 0) {
            size = {size.width / std::fabs(parts.scaleX), size.height / std::fabs(parts.scaleY)};
        }
    }
    setBounds({model_.bounds.origin, size});
    model_.position = {frame.origin.x + model_.anchorPoint.x * frame.size.width,
                       frame.origin.y + model_.anchorPoint.y * frame.size.height};
}

Id CALayer::valueForKeyPath(const Ref<NSString>& keyPath) const {
    if (!keyPath) return nullptr;
    const std::string& key = keyPath->utf8();
    if (key == "frame") return NSValue::valueWithCGRect(frame());
    if (key == "name") return name_;
    if (key == "contentsGravity") return contentsGravity_;
    if (key == "contentsScale") return number(contentsScale_);
    return CALayerStateValueForKeyPath(model_, key);
}

void CALayer::setValueForKeyPath(const Id& value, const Ref<NSString>& keyPath) {
    if (!keyPath) return;
    const std::string& key = keyPath->utf8();
    if (key == "frame") {
        setFrame(boxed(value, frame()));
    } else if (key == "bounds") {
        setBounds(boxed(value, model_.bounds));
    } else if (key == "name") {
        name_ = as<NSString>(value);
    } else if (key == "contentsGravity") {
        setContentsGravity(as<NSString>(value));
    } else if (key == "contentsScale") {
        setContentsScale(CGFloat(numberOf(value, 1)));
    } else {
        CALayerStateSetValueForKeyPath(model_, key, value);
    }
}

Ref<NSArray> CALayer::sublayers() const {
    if (sublayers_.empty()) return nullptr;
    return NSArray::arrayWithVector(std::vector<Id>(sublayers_.begin(), sublayers_.end()));
}

void CALayer::setSublayers(const Ref<NSArray>& sublayers) {
    auto old = sublayers_;
    for (auto& layer : old) layer->removeFromSuperlayer();
    if (!sublayers) return;
    for (const Id& object : *sublayers) {
        if (auto layer = as<CALayer>(object)) addSublayer(layer);
    }
}

void CALayer::attach(const Ref<CALayer>& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    if (auto previous = layer->superlayer()) previous->detachSublayer(layer);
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
    if (layer && layer->superlayer().get() == this) detachSublayer(layer);
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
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
    if (it == sublayers_.end() || !replacement) return;
    size_t index = size_t(it - sublayers_.begin());
    detachSublayer(old);
    attach(replacement, index);
}

void CALayer::removeFromSuperlayer() {
    if (auto parent = superlayer()) parent->detachSublayer(self<CALayer>());
}

void CALayer::setNeedsDisplayInRect(CGRect rect) {
    if (CGRectIsEmpty(rect)) return;
    dirtyRect_ = CGRectUnion(dirtyRect_, rect);
}

void CALayer::displayIfNeeded() {
    bool resized = backingImage_ && !(backingSize_ == model_.bounds.size);
    if (needsDisplay() || resized) display();
}

void CALayer::display() {
    CGRect dirty = dirtyRect_;
    bool whole = needsDisplay_ || !backingImage_ || !(backingSize_ == model_.bounds.size);
    needsDisplay_ = false;
    dirtyRect_ = CGRectNull;
    // Marked parts outside the bounds leave the drawing as it is.
    if (!whole && CGRectIsEmpty(CGRectIntersection(dirty, model_.bounds))) return;
    CGImageRef previous = backingImage_;
    backingImage_ = nullptr;
    backingSize_ = model_.bounds.size;
    if (model_.bounds.size.width <= 0 || model_.bounds.size.height <= 0) return;
    CGFloat scale = contentsScale_;
    int w = std::max(1, static_cast<int>(std::ceil(model_.bounds.size.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(model_.bounds.size.height * scale)));
    auto context = CGContext::contextWithSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h),
                                                 CGAffineTransformMakeScale(scale, scale));
    if (!context) return;
    if (!whole) {
        // The last drawing stays outside the dirty pixels, which start transparent under a clip.
        CGRect inLayer = CGRectOffset(CGRectIntersection(dirty, model_.bounds), -model_.bounds.origin.x,
                                      -model_.bounds.origin.y);
        CGRect pixels = CGRectIntegral(CGRectMake(inLayer.origin.x * scale, inLayer.origin.y * scale,
                                                  inLayer.size.width * scale, inLayer.size.height * scale));
        cairo_t* cr = context->cairo();
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, previous->surface(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_matrix_t base;
        cairo_get_matrix(cr, &base);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, pixels.origin.x, pixels.origin.y, pixels.size.width, pixels.size.height);
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_matrix(cr, &base);
    }
    CGContextTranslateCTM(context, -model_.bounds.origin.x, -model_.bounds.origin.y);
    bool drew = false;
    if (auto d = delegate()) drew = d->drawLayerInContext(self<CALayer>(), context);
    if (!drew && whole) return;
    // The context ends here, so the backing image takes its pixels without a copy.
    backingImage_ = CGImage::imageSharingFinishedSurface(context->surface());
}

void CALayer::drawInContext(const CGContextRef& context) {
    if (auto d = delegate()) d->drawLayerInContext(self<CALayer>(), context);
}

void CALayer::layoutIfNeeded() {
    if (!needsLayout_) return;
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
    Ref<NSString> name = key ? key : NSString::stringWithFormat("__animation%llu", ++generatedKeys_);
    removeAnimationForKey(name);
    auto copy = as<CAAnimation>(animation->copy());
    NSTimeInterval now = CACurrentMediaTime();
    copy->startTime_ = animation->beginTime() > 0 ? animation->beginTime() : now;
    copy->resolveWith(presentationStateAt(now));
    animations_.emplace_back(name, copy);
    CATransaction::animationAdded(copy.get());
    CAAnimationEngine::shared().animationAdded(self<CALayer>(), copy);
}

Ref<CAAnimation> CALayer::animationForKey(const Ref<NSString>& key) const {
    if (!key) return nullptr;
    for (const auto& [name, animation] : animations_) {
        if (name->isEqualToString(key)) return animation;
    }
    return nullptr;
}

bool CALayer::takeAnimation(const CAAnimation* animation) {
    return std::erase_if(animations_, [&](const auto& entry) { return entry.second.get() == animation; }) > 0;
}

void CALayer::removeAnimationForKey(const Ref<NSString>& key) {
    auto animation = animationForKey(key);
    if (!animation) return;
    takeAnimation(animation.get());
    if (!animation->stopped_) CAAnimationEngine::shared().animationStopped(animation, false);
}

void CALayer::removeAllAnimations() {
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
        if (!entry.first->hasPrefix("__animation")) keys->addObject(entry.first);
    }
    return keys;
}

CALayerState CALayer::presentationStateAt(NSTimeInterval time) const {
    if (animations_.empty()) return model_;
    CALayerState state = model_;
    for (const auto& entry : animations_) {
        entry.second->applyTo(state, model_, time - entry.second->startTime_);
    }
    return state;
}

Ref<CALayer> CALayer::presentationLayer() const {
    auto layer = makeBlankLayer();
    layer->model_ = presentationStateAt(CACurrentMediaTime());
    layer->contentsGravity_ = contentsGravity_;
    layer->contentsScale_ = contentsScale_;
    layer->name_ = name_;
    layer->modelLayer_ = self<CALayer>();
    return layer;
}

NSTimeInterval CALayer::convertTimeFromLayer(NSTimeInterval time, const Ref<CALayer>&) const { return time; }
NSTimeInterval CALayer::convertTimeToLayer(NSTimeInterval time, const Ref<CALayer>&) const { return time; }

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
    for (Ref<CALayer> current = layer->self<CALayer>(); current; current = current->superlayer()) {
        if (!current->superlayer()) break;
        t = CGAffineTransformConcat(t, current->transformToSuperlayer());
    }
    return t;
}
}  // namespace

CGPoint CALayer::convertPointFromLayer(CGPoint point, const Ref<CALayer>& layer) const {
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
    if (model_.hidden || model_.opacity <= 0) return nullptr;
    CGPoint local = CGPointApplyAffineTransform(point, CGAffineTransformInvert(transformToSuperlayer()));
    bool inside = containsPoint(local);
    if (model_.masksToBounds && !inside) return nullptr;
    for (auto it = sublayers_.rbegin(); it != sublayers_.rend(); ++it) {
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    return inside ? self<CALayer>() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Rendering

namespace {
void addRoundedRect(cairo_t* cr, CGRect r, CGFloat radius) {
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

bool setColor(cairo_t* cr, const CGColorRef& color) {
    if (!color) return false;
    CGFloat rgba[4];
    if (color->getRGBA(rgba)) {
        if (rgba[3] <= 0) return false;
        cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
        return true;
    }
    if (color->patternImage()) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(color->patternImage()->surface());
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }
    return false;
}

// The rectangle an image of the size takes in the bounds under the gravity.
CGRect gravityRect(const Ref<NSString>& gravity, CGRect bounds, CGSize image) {
    const std::string& g = gravity->utf8();
    if (g == "resize" || image.width <= 0 || image.height <= 0) return bounds;
    if (g == "resizeAspect" || g == "resizeAspectFill") {
        double sx = bounds.size.width / image.width, sy = bounds.size.height / image.height;
        double s = g == "resizeAspect" ? std::min(sx, sy) : std::max(sx, sy);
        CGSize size{CGFloat(image.width * s), CGFloat(image.height * s)};
        return {{CGRectGetMidX(bounds) - size.width / 2, CGRectGetMidY(bounds) - size.height / 2}, size};
    }
    CGFloat x = CGRectGetMidX(bounds) - image.width / 2, y = CGRectGetMidY(bounds) - image.height / 2;
    if (g.find("left") != std::string::npos || g.find("Left") != std::string::npos) x = bounds.origin.x;
    if (g.find("right") != std::string::npos || g.find("Right") != std::string::npos) x = CGRectGetMaxX(bounds) - image.width;
    if (g.starts_with("top")) y = bounds.origin.y;
    if (g.starts_with("bottom")) y = CGRectGetMaxY(bounds) - image.height;
    return {{x, y}, image};
}

void paintImage(cairo_t* cr, const CGImageRef& image, CGRect rect) {
    if (!image || rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    cairo_scale(cr, rect.size.width / double(image->width()), rect.size.height / double(image->height()));
    cairo_set_source_surface(cr, image->surface(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, double(image->width()), double(image->height()));
    cairo_fill(cr);
    cairo_restore(cr);
}
}  // namespace

void CALayer::drawOwnContent(const CGContextRef&, const CALayerState&) {}

void CALayer::renderInContext(const CGContextRef& context) {
    if (!context) return;
    renderLayer(context, CACurrentMediaTime(), false);
}

void CALayer::renderLayer(const CGContextRef& context, NSTimeInterval time, bool placeInSuperlayer) {
    CALayerState s = presentationStateAt(time);
    if (s.hidden || s.opacity <= 0) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    if (placeInSuperlayer) {
        cairo_translate(cr, s.position.x, s.position.y);
        if (!CATransform3DIsIdentity(s.transform)) {
            CGAffineTransform t = CATransform3DGetAffineTransform(s.transform);
            cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
            if (t.a * t.d - t.b * t.c != 0) {
                cairo_transform(cr, &m);
            } else {
                cairo_restore(cr);  // squashed flat: nothing to see
                return;
            }
        }
        cairo_translate(cr, -s.anchorPoint.x * s.bounds.size.width, -s.anchorPoint.y * s.bounds.size.height);
    }
    cairo_translate(cr, -s.bounds.origin.x, -s.bounds.origin.y);
    bool group = s.opacity < 1;
    if (group) cairo_push_group(cr);

    CGRect bounds = s.bounds;
    if (setColor(cr, s.backgroundColor)) {
        cairo_new_path(cr);
        addRoundedRect(cr, bounds, s.cornerRadius);
        cairo_fill(cr);
    }
    cairo_save(cr);
    if (s.masksToBounds) {
        cairo_new_path(cr);
        addRoundedRect(cr, bounds, s.cornerRadius);
        cairo_clip(cr);
    }
    if (auto image = as<CGImage>(s.contents)) {
        CGSize size{CGFloat(image->width()) / contentsScale_, CGFloat(image->height()) / contentsScale_};
        paintImage(cr, image, gravityRect(contentsGravity_, bounds, size));
    }
    displayIfNeeded();
    if (backingImage_) paintImage(cr, backingImage_, bounds);
    drawOwnContent(context, s);
    if (!sublayers_.empty()) {
        if (!CATransform3DIsIdentity(s.sublayerTransform)) {
            CGAffineTransform t = CATransform3DGetAffineTransform(s.sublayerTransform);
            cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
            if (t.a * t.d - t.b * t.c != 0) cairo_transform(cr, &m);
        }
        auto ordered = sublayers_;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Ref<CALayer>& a, const Ref<CALayer>& b) { return a->zPosition() < b->zPosition(); });
        for (const auto& sublayer : ordered) sublayer->renderLayer(context, time, true);
    }
    cairo_restore(cr);
    if (s.borderWidth > 0 && setColor(cr, s.borderColor)) {
        CGFloat inset = s.borderWidth / 2;
        cairo_new_path(cr);
        addRoundedRect(cr, CGRectInset(bounds, inset, inset), std::max<CGFloat>(0, s.cornerRadius - inset));
        cairo_set_line_width(cr, s.borderWidth);
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, s.opacity);
    }
    cairo_new_path(cr);
    cairo_restore(cr);
}

Ref<NSString> CALayer::description() const {
    return NSString::stringWithFormat("<%@: %p; position = %@; bounds = %@>", className(), static_cast<const void*>(this),
                                      NSValue::valueWithCGPoint(model_.position), NSValue::valueWithCGRect(model_.bounds));
}

// ---------------------------------------------------------------------------------------------------
// Shape layers

Ref<CAShapeLayer> CAShapeLayer::layer() { return make<CAShapeLayer>(); }

Ref<CALayer> CAShapeLayer::makeBlankLayer() const {
    auto layer = make<CAShapeLayer>();
    layer->lineCap_ = lineCap_;
    layer->lineJoin_ = lineJoin_;
    layer->fillRule_ = fillRule_;
    return layer;
}

void CAShapeLayer::drawOwnContent(const CGContextRef& context, const CALayerState& s) {
    if (!s.path || s.path->isEmpty()) return;
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    CGContextAddPath(context, s.path);
    CGContextSetFillColorWithColor(context, s.fillColor);
    bool fill = s.fillColor && s.fillColor->alpha() > 0;
    bool evenOdd = fillRule_->isEqualToString(kCAFillRuleEvenOdd);
    if (fill) {
        CGContextDrawPath(context, evenOdd ? kCGPathEOFill : kCGPathFill);
    }
    if (s.strokeColor && s.lineWidth > 0 && s.strokeEnd > s.strokeStart) {
        CGContextBeginPath(context);
        if (s.strokeStart <= 0 && s.strokeEnd >= 1) {
            CGContextAddPath(context, s.path);
        } else {
            // Only the part of the outline between strokeStart and strokeEnd (fractions of its length).
            auto lines = s.path->flattened();
            double total = 0;
            for (const auto& line : lines) {
                for (size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
            }
            double from = total * std::max<CGFloat>(0, s.strokeStart), to = total * std::min<CGFloat>(1, s.strokeEnd);
            double walked = 0;
            for (const auto& line : lines) {
                bool drawing = false;
                for (size_t i = 1; i < line.size(); ++i) {
                    double length = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
                    double a = std::max(from, walked), b = std::min(to, walked + length);
                    if (b > a && length > 0) {
                        auto at = [&](double d) {
                            double t = (d - walked) / length;
                            return CGPoint{CGFloat(line[i - 1].x + (line[i].x - line[i - 1].x) * t),
                                           CGFloat(line[i - 1].y + (line[i].y - line[i - 1].y) * t)};
                        };
                        CGPoint p = at(a), q = at(b);
                        if (!drawing) CGContextMoveToPoint(context, p.x, p.y);
                        CGContextAddLineToPoint(context, q.x, q.y);
                        drawing = true;
                    } else {
                        drawing = false;
                    }
                    walked += length;
                }
            }
        }
        CGContextSetStrokeColorWithColor(context, s.strokeColor);
        CGContextSetLineWidth(context, s.lineWidth);
        CGContextSetLineCap(context, lineCap_->isEqualToString(kCALineCapRound)    ? kCGLineCapRound
                                     : lineCap_->isEqualToString(kCALineCapSquare) ? kCGLineCapSquare
                                                                                   : kCGLineCapButt);
        CGContextSetLineJoin(context, lineJoin_->isEqualToString(kCALineJoinRound)   ? kCGLineJoinRound
                                      : lineJoin_->isEqualToString(kCALineJoinBevel) ? kCGLineJoinBevel
                                                                                     : kCGLineJoinMiter);
        CGContextStrokePath(context);
    }
    CGContextRestoreGState(context);
}
