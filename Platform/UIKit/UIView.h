#pragma once
// Views: rectangles in a tree, each backed by a layer that holds its geometry and appearance. A view
// draws itself in drawRect: when its layer needs display, lays out its subviews (autoresizing with
// UIKit's rules, then layoutSubviews), takes part in hit testing and the responder chain, and animates
// changes of its frame, bounds, centre, transform, alpha and background colour made inside an
// animation block.

#include <functional>
#include <vector>

#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIKitFwd.h"
#include "Platform/UIKit/UIResponder.h"

enum UIViewAutoresizing : NSUInteger {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum UIViewContentMode : NSInteger {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit = 1,
    UIViewContentModeScaleAspectFill = 2,
    UIViewContentModeRedraw = 3,
    UIViewContentModeCenter = 4,
    UIViewContentModeTop = 5,
    UIViewContentModeBottom = 6,
    UIViewContentModeLeft = 7,
    UIViewContentModeRight = 8,
    UIViewContentModeTopLeft = 9,
    UIViewContentModeTopRight = 10,
    UIViewContentModeBottomLeft = 11,
    UIViewContentModeBottomRight = 12,
};

enum UIViewAnimationCurve : NSInteger {
    UIViewAnimationCurveEaseInOut = 0,
    UIViewAnimationCurveEaseIn = 1,
    UIViewAnimationCurveEaseOut = 2,
    UIViewAnimationCurveLinear = 3,
};

enum UIViewAnimationOptions : NSUInteger {
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
};

// The delegate of an old-style animation block: each method is called only when its selector was set
// with setAnimationWillStartSelector / setAnimationDidStopSelector.
class UIViewAnimationDelegate {
public:
    virtual ~UIViewAnimationDelegate() = default;
    virtual void animationWillStart(const Ref<NSString>& animationID, const Id& context);
    virtual void animationDidStop(const Ref<NSString>& animationID, const Ref<NSNumber>& finished, const Id& context);
};

class UIView : public UIResponder, public CALayerDelegate {
    K_CLASS(UIView, UIResponder)
    static Ref<UIView> viewWithFrame(CGRect frame);

    // Designated initialiser; makes the layer (makeLayer) first.
    virtual void initWithFrame(CGRect frame);
    void init() { initWithFrame(CGRectZero); }
    // The layer the view makes for itself; subclasses answer other layer classes.
    virtual Ref<CALayer> makeLayer() const { return CALayer::layer(); }
    const Ref<CALayer>& layer() const { return layer_; }

    // Geometry.
    CGRect frame() const { return layer_->frame(); }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return layer_->bounds(); }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return layer_->position(); }
    void setCenter(CGPoint center);
    CGAffineTransform transform() const { return layer_->affineTransform(); }
    void setTransform(CGAffineTransform transform);
    CGFloat contentScaleFactor() const { return layer_->contentsScale(); }
    void setContentScaleFactor(CGFloat scale);

    // Appearance.
    CGFloat alpha() const { return layer_->opacity(); }
    void setAlpha(CGFloat alpha);
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden) { layer_->setHidden(hidden); }
    bool isOpaque() const { return layer_->isOpaque(); }
    virtual void setOpaque(bool opaque) { layer_->setOpaque(opaque); }
    const Ref<UIColor>& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Ref<UIColor>& color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    bool clearsContextBeforeDrawing() const { return clearsContextBeforeDrawing_; }
    void setClearsContextBeforeDrawing(bool clears) { clearsContextBeforeDrawing_ = clears; }
    // The view's tint, else its superview's; nil at the top means the default blue.
    Ref<UIColor> tintColor() const;
    virtual void setTintColor(const Ref<UIColor>& color) { tintColor_ = color; }
    NSInteger tag() const { return tag_; }
    void setTag(NSInteger tag) { tag_ = tag; }

    // Interaction.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

    // The tree.
    Ref<UIView> superview() const { return superview_.lock(); }
    const std::vector<Ref<UIView>>& subviews() const { return subviews_; }
    Ref<UIWindow> window() const;
    void addSubview(const Ref<UIView>& view);
    void insertSubviewAtIndex(const Ref<UIView>& view, NSInteger index);
    void insertSubviewAboveSubview(const Ref<UIView>& view, const Ref<UIView>& sibling);
    void insertSubviewBelowSubview(const Ref<UIView>& view, const Ref<UIView>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const Ref<UIView>& view);
    void sendSubviewToBack(const Ref<UIView>& view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(NSInteger first, NSInteger second);
    bool isDescendantOfView(const Ref<UIView>& view) const;
    // The view itself or the first descendant (depth first) with the tag.
    Ref<UIView> viewWithTag(NSInteger tag);
    virtual void willMoveToSuperview(const Ref<UIView>& superview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(const Ref<UIWindow>& window);
    virtual void didMoveToWindow();
    virtual void didAddSubview(const Ref<UIView>& subview);
    virtual void willRemoveSubview(const Ref<UIView>& subview);

    // Layout.
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    NSUInteger autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(NSUInteger mask) { autoresizingMask_ = mask; }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual CGSize sizeThatFits(CGSize size) const { return size.width == 0 && size.height == 0 ? bounds().size : size; }
    void sizeToFit();

    // Drawing. A display redraws what was marked: drawRect gets the part to redraw (the bounds, or the
    // union of the rectangles marked since the last display), and the context is clipped to it.
    void setNeedsDisplay() { layer_->setNeedsDisplay(); }
    void setNeedsDisplayInRect(CGRect rect) { layer_->setNeedsDisplayInRect(rect); }
    // Draws the view's content into the current context; the default draws nothing.
    virtual void drawRect(CGRect rect);
    bool drawLayerInContext(const Ref<CALayer>& layer, const CGContextRef& context) override;
    void layoutSublayersOfLayer(const Ref<CALayer>& layer) override;

    // Hit testing and coordinates (a nil view means the window's coordinates).
    virtual Ref<UIView> hitTest(CGPoint point, const Ref<UIEvent>& event);
    virtual bool pointInside(CGPoint point, const Ref<UIEvent>& event) const;
    CGPoint convertPointToView(CGPoint point, const Ref<UIView>& view) const;
    CGPoint convertPointFromView(CGPoint point, const Ref<UIView>& view) const;
    CGRect convertRectToView(CGRect rect, const Ref<UIView>& view) const;
    CGRect convertRectFromView(CGRect rect, const Ref<UIView>& view) const;

    // The view controller whose view this is, then the superview.
    Ref<UIResponder> nextResponder() const override;
    Ref<UIViewController> viewController() const { return viewController_.lock(); }
    void setViewController(const Weak<UIViewController>& controller) { viewController_ = controller; }

    // Animation blocks, old style.
    static void beginAnimations(const Ref<NSString>& animationID, const Id& context);
    static void commitAnimations();
    static void setAnimationDuration(NSTimeInterval duration);
    static void setAnimationDelay(NSTimeInterval delay);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationRepeatCount(float count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    static void setAnimationDelegate(const Weak<UIViewAnimationDelegate>& delegate);
    static void setAnimationWillStartSelector(const SEL& selector);
    static void setAnimationDidStopSelector(const SEL& selector);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // Drops the blocks left open and enables animations, as a new process has them (for tests).
    static void resetAnimationBlocks();
    // Block style: the changes made by `animations` animate; completion gets whether all finished.
    static void animateWithDuration(NSTimeInterval duration, const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);
    static void animateWithDuration(NSTimeInterval duration, NSTimeInterval delay, NSUInteger options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool)> completion = nullptr);
    static void performWithoutAnimation(const std::function<void()>& actions);

    Ref<NSString> description() const override;

protected:
    UIView() = default;
    // Records the current value of a layer key path before a change, when an animation block is open.
    void recordAnimatedChange(const char* keyPath);
    // Resizes the subviews after this view's bounds changed size.
    void resizeSubviewsWithOldSize(CGSize oldSize);
    virtual void resizeWithOldSuperviewSize(CGSize oldSize);
    // Set by the default drawRect, so the layer knows that nothing was drawn.
    bool drewNothing_ = false;

private:
    void moveToWindow(const Ref<UIWindow>& window, bool did);
    void attachSubview(const Ref<UIView>& view, size_t index);

    Ref<CALayer> layer_;
    Weak<UIView> superview_;
    std::vector<Ref<UIView>> subviews_;
    Weak<UIViewController> viewController_;
    Ref<UIColor> backgroundColor_;
    Ref<UIColor> tintColor_;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    NSInteger tag_ = 0;
    NSUInteger autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool clearsContextBeforeDrawing_ = true;
    bool needsLayout_ = false;
};
