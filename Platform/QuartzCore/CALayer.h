#pragma once
// Layers: the model values that code sets, the presentation values that animations produce from them
// at the current time, a tree of sublayers, the animations keyed by name, and drawing: a layer's
// delegate (a view) draws its content into a backing bitmap when the layer needs display, and any
// layer tree renders, transforms and animations included, into a drawing context.

#include <string_view>
#include <utility>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/QuartzCore/QuartzCoreFwd.h"

extern const Ref<NSString> kCAGravityResize;
extern const Ref<NSString> kCAGravityResizeAspect;
extern const Ref<NSString> kCAGravityResizeAspectFill;
extern const Ref<NSString> kCAGravityCenter;
extern const Ref<NSString> kCAGravityTop;
extern const Ref<NSString> kCAGravityBottom;
extern const Ref<NSString> kCAGravityLeft;
extern const Ref<NSString> kCAGravityRight;
extern const Ref<NSString> kCAGravityTopLeft;
extern const Ref<NSString> kCAGravityTopRight;
extern const Ref<NSString> kCAGravityBottomLeft;
extern const Ref<NSString> kCAGravityBottomRight;
extern const Ref<NSString> kCAFilterLinear;
extern const Ref<NSString> kCAFilterNearest;
extern const Ref<NSString> kCAFilterTrilinear;
extern const Ref<NSString> kCALineCapButt;
extern const Ref<NSString> kCALineCapRound;
extern const Ref<NSString> kCALineCapSquare;
extern const Ref<NSString> kCALineJoinMiter;
extern const Ref<NSString> kCALineJoinRound;
extern const Ref<NSString> kCALineJoinBevel;
extern const Ref<NSString> kCAFillRuleNonZero;
extern const Ref<NSString> kCAFillRuleEvenOdd;

// Every value that animations can change, for one layer: the model's, or the presentation's.
struct CALayerState {
    CGRect bounds = CGRectZero;
    CGPoint position = CGPointZero;
    CGFloat zPosition = 0;
    CGPoint anchorPoint{0.5f, 0.5f};
    CGFloat anchorPointZ = 0;
    CATransform3D transform;
    CATransform3D sublayerTransform;
    bool hidden = false;
    float opacity = 1;
    CGColorRef backgroundColor;
    CGColorRef borderColor = CGColorCreateGenericGray(0, 1);
    CGFloat borderWidth = 0;
    CGFloat cornerRadius = 0;
    bool masksToBounds = false;
    Id contents;
    CGRect contentsRect{{0, 0}, {1, 1}};
    CGRect contentsCenter{{0, 0}, {1, 1}};
    CGColorRef shadowColor = CGColorCreateGenericGray(0, 1);
    float shadowOpacity = 0;
    CGSize shadowOffset{0, -3};
    CGFloat shadowRadius = 3;
    CGPathRef shadowPath;
    // Shape layers.
    CGPathRef path;
    CGColorRef fillColor = CGColorCreateGenericGray(0, 1);
    CGColorRef strokeColor;
    CGFloat lineWidth = 1;
    CGFloat strokeStart = 0;
    CGFloat strokeEnd = 1;
    // Values of other keys set by name.
    Ref<NSMutableDictionary> otherValues;
};

// The value at a key path ("position.x", "transform.rotation", "bounds.size") as an object: numbers,
// boxed geometry and transforms, colours, paths. Keys the layer does not have read from otherValues.
Id CALayerStateValueForKeyPath(const CALayerState& state, std::string_view keyPath);
void CALayerStateSetValueForKeyPath(CALayerState& state, std::string_view keyPath, const Id& value);

// The layer's delegate, a view for the layers of views. Every method is optional.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Answers whether the delegate drew the layer's content itself into the context.
    virtual bool drawLayerInContext(const Ref<CALayer>& layer, const CGContextRef& context);
    virtual void layoutSublayersOfLayer(const Ref<CALayer>& layer);
};

class CALayer : public NSObject {
    K_CLASS(CALayer, NSObject)
    static Ref<CALayer> layer();
    ~CALayer() override;

    // Geometry.
    CGRect bounds() const { return model_.bounds; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return model_.position; }
    void setPosition(CGPoint position) { model_.position = position; }
    CGFloat zPosition() const { return model_.zPosition; }
    void setZPosition(CGFloat z) { model_.zPosition = z; }
    CGPoint anchorPoint() const { return model_.anchorPoint; }
    void setAnchorPoint(CGPoint point) { model_.anchorPoint = point; }
    CGFloat anchorPointZ() const { return model_.anchorPointZ; }
    void setAnchorPointZ(CGFloat z) { model_.anchorPointZ = z; }
    const CATransform3D& transform() const { return model_.transform; }
    void setTransform(const CATransform3D& transform) { model_.transform = transform; }
    CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(model_.transform); }
    void setAffineTransform(CGAffineTransform t) { model_.transform = CATransform3DMakeAffineTransform(t); }
    const CATransform3D& sublayerTransform() const { return model_.sublayerTransform; }
    void setSublayerTransform(const CATransform3D& t) { model_.sublayerTransform = t; }
    // The bounding box of the transformed bounds in the superlayer; setting it sets the position and
    // the bounds' size.
    CGRect frame() const;
    void setFrame(CGRect frame);

    // Appearance.
    bool isHidden() const { return model_.hidden; }
    void setHidden(bool hidden) { model_.hidden = hidden; }
    float opacity() const { return model_.opacity; }
    void setOpacity(float opacity) { model_.opacity = opacity; }
    const CGColorRef& backgroundColor() const { return model_.backgroundColor; }
    void setBackgroundColor(const CGColorRef& color) { model_.backgroundColor = color; }
    const CGColorRef& borderColor() const { return model_.borderColor; }
    void setBorderColor(const CGColorRef& color) { model_.borderColor = color; }
    CGFloat borderWidth() const { return model_.borderWidth; }
    void setBorderWidth(CGFloat width) { model_.borderWidth = width; }
    CGFloat cornerRadius() const { return model_.cornerRadius; }
    void setCornerRadius(CGFloat radius) { model_.cornerRadius = radius; }
    bool masksToBounds() const { return model_.masksToBounds; }
    void setMasksToBounds(bool masks) { model_.masksToBounds = masks; }
    // A CGImage, shown in the bounds as contentsGravity says.
    const Id& contents() const { return model_.contents; }
    void setContents(const Id& contents) { model_.contents = contents; }
    CGRect contentsRect() const { return model_.contentsRect; }
    void setContentsRect(CGRect rect) { model_.contentsRect = rect; }
    CGRect contentsCenter() const { return model_.contentsCenter; }
    void setContentsCenter(CGRect rect) { model_.contentsCenter = rect; }
    const Ref<NSString>& contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(const Ref<NSString>& gravity) { contentsGravity_ = gravity ? gravity : kCAGravityResize; }
    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat scale) { contentsScale_ = scale > 0 ? scale : 1; }
    const CGColorRef& shadowColor() const { return model_.shadowColor; }
    void setShadowColor(const CGColorRef& color) { model_.shadowColor = color; }
    float shadowOpacity() const { return model_.shadowOpacity; }
    void setShadowOpacity(float opacity) { model_.shadowOpacity = opacity; }
    CGSize shadowOffset() const { return model_.shadowOffset; }
    void setShadowOffset(CGSize offset) { model_.shadowOffset = offset; }
    CGFloat shadowRadius() const { return model_.shadowRadius; }
    void setShadowRadius(CGFloat radius) { model_.shadowRadius = radius; }
    const CGPathRef& shadowPath() const { return model_.shadowPath; }
    void setShadowPath(const CGPathRef& path) { model_.shadowPath = path; }
    // Settings kept for the platform's interface; rendering here does not use them.
    bool isDoubleSided() const { return doubleSided_; }
    void setDoubleSided(bool v) { doubleSided_ = v; }
    bool isGeometryFlipped() const { return geometryFlipped_; }
    void setGeometryFlipped(bool v) { geometryFlipped_ = v; }
    const Ref<NSString>& minificationFilter() const { return minificationFilter_; }
    void setMinificationFilter(const Ref<NSString>& v) { minificationFilter_ = v; }
    const Ref<NSString>& magnificationFilter() const { return magnificationFilter_; }
    void setMagnificationFilter(const Ref<NSString>& v) { magnificationFilter_ = v; }
    float minificationFilterBias() const { return minificationFilterBias_; }
    void setMinificationFilterBias(float v) { minificationFilterBias_ = v; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool v) { opaque_ = v; }
    bool needsDisplayOnBoundsChange() const { return needsDisplayOnBoundsChange_; }
    void setNeedsDisplayOnBoundsChange(bool v) { needsDisplayOnBoundsChange_ = v; }
    unsigned edgeAntialiasingMask() const { return edgeAntialiasingMask_; }
    void setEdgeAntialiasingMask(unsigned v) { edgeAntialiasingMask_ = v; }
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool v) { shouldRasterize_ = v; }
    CGFloat rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(CGFloat v) { rasterizationScale_ = v; }
    // A layer whose alpha masks this one's content.
    const Ref<CALayer>& mask() const { return mask_; }
    void setMask(const Ref<CALayer>& mask) { mask_ = mask; }
    const Ref<NSString>& name() const { return name_; }
    void setName(const Ref<NSString>& name) { name_ = name; }

    // Values by key path (animatable properties and any other key).
    Id valueForKeyPath(const Ref<NSString>& keyPath) const;
    void setValueForKeyPath(const Id& value, const Ref<NSString>& keyPath);
    Id valueForKey(const Ref<NSString>& key) const override { return valueForKeyPath(key); }
    void setValueForKey(const Id& value, const Ref<NSString>& key) { setValueForKeyPath(value, key); }
    const CALayerState& modelState() const { return model_; }

    // The tree.
    Ref<CALayer> superlayer() const { return superlayer_.lock(); }
    // A copy of the sublayers, in order (nil when there are none).
    Ref<NSArray> sublayers() const;
    const std::vector<Ref<CALayer>>& sublayerList() const { return sublayers_; }
    void setSublayers(const Ref<NSArray>& sublayers);
    void addSublayer(const Ref<CALayer>& layer);
    void insertSublayerAtIndex(const Ref<CALayer>& layer, size_t index);
    void insertSublayerBelow(const Ref<CALayer>& layer, const Ref<CALayer>& sibling);
    void insertSublayerAbove(const Ref<CALayer>& layer, const Ref<CALayer>& sibling);
    void replaceSublayer(const Ref<CALayer>& old, const Ref<CALayer>& replacement);
    void removeFromSuperlayer();

    Ref<CALayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<CALayerDelegate>& delegate) { delegate_ = delegate; }

    // Display and layout. The whole content, or rectangles of it (the layer's coordinates), can be marked
    // for redrawing; a display then redraws the union of those rectangles, rounded out to whole pixels,
    // under a clip to it, and keeps the rest of the last drawing.
    void setNeedsDisplay() { needsDisplay_ = true; }
    void setNeedsDisplayInRect(CGRect rect);
    bool needsDisplay() const { return needsDisplay_ || !CGRectIsNull(dirtyRect_); }
    void displayIfNeeded();
    // Redraws the backing bitmap: the delegate draws, or drawInContext does.
    virtual void display();
    // Draws the layer's own content; the default asks the delegate.
    virtual void drawInContext(const CGContextRef& context);
    // The bitmap the last display made (nil when nothing was drawn).
    const CGImageRef& backingImage() const { return backingImage_; }
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Animations.
    // Copies the animation onto the layer under the key (one made up when nil), first removing one
    // under the same key.
    void addAnimation(const Ref<CAAnimation>& animation, const Ref<NSString>& key);
    Ref<CAAnimation> animationForKey(const Ref<NSString>& key) const;
    void removeAnimationForKey(const Ref<NSString>& key);
    void removeAllAnimations();
    Ref<NSArray> animationKeys() const;
    bool hasAnimations() const { return !animations_.empty(); }
    // The model state with every animation applied at the time.
    CALayerState presentationStateAt(NSTimeInterval time) const;
    // A copy of the layer (without sublayers) holding the presentation values now.
    Ref<CALayer> presentationLayer() const;
    // The model layer of a presentation layer; the layer itself otherwise.
    Ref<CALayer> modelLayer() const;
    // Times between layers (nil means the media time, CACurrentMediaTime). No layer here runs on a timing
    // of its own, so every layer's local time is the media time: an animation whose beginTime is a
    // converted time in the future starts, and tells its delegate so, when the clock reaches it.
    NSTimeInterval convertTimeFromLayer(NSTimeInterval time, const Ref<CALayer>& layer) const;
    NSTimeInterval convertTimeToLayer(NSTimeInterval time, const Ref<CALayer>& layer) const;

    // Geometry between layers of one tree (nil means the root's space).
    CGPoint convertPointFromLayer(CGPoint point, const Ref<CALayer>& layer) const;
    CGPoint convertPointToLayer(CGPoint point, const Ref<CALayer>& layer) const;
    CGRect convertRectFromLayer(CGRect rect, const Ref<CALayer>& layer) const;
    CGRect convertRectToLayer(CGRect rect, const Ref<CALayer>& layer) const;
    // The maps between this layer's coordinates and its superlayer's, from the model values.
    CGAffineTransform transformToSuperlayer() const;
    // The deepest visible layer containing the point (in the superlayer's coordinates).
    Ref<CALayer> hitTest(CGPoint point);
    // Whether the point (in the layer's coordinates) is inside its bounds.
    virtual bool containsPoint(CGPoint point) const;

    // Draws the layer and its sublayers into the context in the layer's own coordinates, with the
    // presentation values of the moment.
    void renderInContext(const CGContextRef& context);

    Ref<NSString> description() const override;

protected:
    CALayer() = default;
    // A blank layer of the same class, for presentation copies.
    virtual Ref<CALayer> makeBlankLayer() const;
    // Draws what a layer class adds to the content (shape layers their path).
    virtual void drawOwnContent(const CGContextRef& context, const CALayerState& state);
    void renderLayer(const CGContextRef& context, NSTimeInterval time, bool placeInSuperlayer);

    CALayerState model_;

private:
    friend class CAAnimationEngine;
    void detachSublayer(const Ref<CALayer>& layer);
    void attach(const Ref<CALayer>& layer, size_t index);
    // Take animations off the layer without telling anybody.
    bool takeAnimation(const CAAnimation* animation);
    void removeAllAnimationsSilently() { animations_.clear(); }

    Weak<CALayer> superlayer_;
    std::vector<Ref<CALayer>> sublayers_;
    Weak<CALayerDelegate> delegate_;
    Ref<CALayer> mask_;
    Ref<NSString> name_;
    Ref<NSString> contentsGravity_ = kCAGravityResize;
    CGFloat contentsScale_ = 1;
    bool doubleSided_ = true;
    bool geometryFlipped_ = false;
    Ref<NSString> minificationFilter_ = kCAFilterLinear;
    Ref<NSString> magnificationFilter_ = kCAFilterLinear;
    float minificationFilterBias_ = 0;
    bool opaque_ = false;
    bool needsDisplayOnBoundsChange_ = false;
    unsigned edgeAntialiasingMask_ = 15;
    bool shouldRasterize_ = false;
    CGFloat rasterizationScale_ = 1;
    bool needsDisplay_ = true;
    CGRect dirtyRect_ = CGRectNull;  // the part to redraw when not the whole
    bool needsLayout_ = false;
    CGImageRef backingImage_;
    CGSize backingSize_{};
    std::vector<std::pair<Ref<NSString>, Ref<CAAnimation>>> animations_;
    Weak<CALayer> modelLayer_;
    uint64_t generatedKeys_ = 0;
};

// A layer that draws a path with a fill and a stroke colour.
class CAShapeLayer : public CALayer {
    K_CLASS(CAShapeLayer, CALayer)
    static Ref<CAShapeLayer> layer();

    const CGPathRef& path() const { return model_.path; }
    void setPath(const CGPathRef& path) { model_.path = path; }
    const CGColorRef& fillColor() const { return model_.fillColor; }
    void setFillColor(const CGColorRef& color) { model_.fillColor = color; }
    const CGColorRef& strokeColor() const { return model_.strokeColor; }
    void setStrokeColor(const CGColorRef& color) { model_.strokeColor = color; }
    CGFloat lineWidth() const { return model_.lineWidth; }
    void setLineWidth(CGFloat width) { model_.lineWidth = width; }
    CGFloat strokeStart() const { return model_.strokeStart; }
    void setStrokeStart(CGFloat v) { model_.strokeStart = v; }
    CGFloat strokeEnd() const { return model_.strokeEnd; }
    void setStrokeEnd(CGFloat v) { model_.strokeEnd = v; }
    const Ref<NSString>& lineCap() const { return lineCap_; }
    void setLineCap(const Ref<NSString>& cap) { lineCap_ = cap ? cap : kCALineCapButt; }
    const Ref<NSString>& lineJoin() const { return lineJoin_; }
    void setLineJoin(const Ref<NSString>& join) { lineJoin_ = join ? join : kCALineJoinMiter; }
    const Ref<NSString>& fillRule() const { return fillRule_; }
    void setFillRule(const Ref<NSString>& rule) { fillRule_ = rule ? rule : kCAFillRuleNonZero; }

protected:
    CAShapeLayer() = default;
    Ref<CALayer> makeBlankLayer() const override;
    void drawOwnContent(const CGContextRef& context, const CALayerState& state) override;

private:
    Ref<NSString> lineCap_ = kCALineCapButt;
    Ref<NSString> lineJoin_ = kCALineJoinMiter;
    Ref<NSString> fillRule_ = kCAFillRuleNonZero;
};
