/*
 * Draws a rounded rectangle. Its stroke width, stroke and fill colours and four corner radii come
 * from a KOptionsStore rather than from UIView's background. Setup makes the view transparent and
 * redrawn on resize, creates the store, names its seven options with their classes and defaults,
 * and makes this view the store's delegate. Every option change then marks the view for display,
 * and drawRect reads each option again, so the drawing always shows the store's present values.
 */
#include "Kestrel/View/Misc/KRoundedCornersView.h"

#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

const Ref<NSString> KRoundedCornersViewCornerStrokeWidthOption = ns("KRoundedCornersViewCornerStrokeWidthOption");
const Ref<NSString> KRoundedCornersViewCornerStrokeColorOption = ns("KRoundedCornersViewCornerStrokeColorOption");
const Ref<NSString> KRoundedCornersViewBackgroundColorOption = ns("KRoundedCornersViewBackgroundColorOption");
const Ref<NSString> KRoundedCornersViewTopLeftCornerRadiusOption = ns("KRoundedCornersViewTopLeftCornerRadiusOption");
const Ref<NSString> KRoundedCornersViewTopRightCornerRadiusOption = ns("KRoundedCornersViewTopRightCornerRadiusOption");
const Ref<NSString> KRoundedCornersViewBottomLeftCornerRadiusOption = ns("KRoundedCornersViewBottomLeftCornerRadiusOption");
const Ref<NSString> KRoundedCornersViewBottomRightCornerRadiusOption = ns("KRoundedCornersViewBottomRightCornerRadiusOption");

K_DEFINE_CLASS(KRoundedCornersView)

Ref<KRoundedCornersView> KRoundedCornersView::viewWithFrame(CGRect frame) {
    auto view = make<KRoundedCornersView>();
    view->initWithFrame(frame);
    return view;
}

void KRoundedCornersView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupKRoundedCornersView();
}

void KRoundedCornersView::setupKRoundedCornersView() {
    // Redraws when the bounds change, so the corners are not stretched from an old bitmap.
    setContentMode(UIViewContentModeRedraw);
    // Calls UIView's versions directly, because this class's own setOpaque and setBackgroundColor
    // raise.
    UIView::setOpaque(false);
    UIView::setBackgroundColor(UIColor::clearColor());
    optionsStore_ = KOptionsStore::store();
    // The store holds this view weakly, so the store does not keep the view alive.
    optionsStore_->setDelegate(weakSelf<KRoundedCornersView>());
    optionsStore_->setSupportedOptionNames(nsarray(
        {KRoundedCornersViewCornerStrokeWidthOption, KRoundedCornersViewCornerStrokeColorOption,
         KRoundedCornersViewBackgroundColorOption, KRoundedCornersViewTopLeftCornerRadiusOption,
         KRoundedCornersViewTopRightCornerRadiusOption, KRoundedCornersViewBottomLeftCornerRadiusOption,
         KRoundedCornersViewBottomRightCornerRadiusOption}));
    optionsStore_->setOptionClasses(nsdict({{KRoundedCornersViewCornerStrokeWidthOption, NSNumber::classObject()},
                                            {KRoundedCornersViewCornerStrokeColorOption, UIColor::classObject()},
                                            {KRoundedCornersViewBackgroundColorOption, UIColor::classObject()},
                                            {KRoundedCornersViewTopLeftCornerRadiusOption, NSNumber::classObject()},
                                            {KRoundedCornersViewTopRightCornerRadiusOption, NSNumber::classObject()},
                                            {KRoundedCornersViewBottomLeftCornerRadiusOption, NSNumber::classObject()},
                                            {KRoundedCornersViewBottomRightCornerRadiusOption, NSNumber::classObject()}}));
    // By default the stroke is 1 point of fully transparent white and so cannot be seen, the fill
    // is opaque white, and each corner has a 30-point radius.
    optionsStore_->setDefaultOptions(nsdict({{KRoundedCornersViewCornerStrokeWidthOption, ns(1.0f)},
                                             {KRoundedCornersViewCornerStrokeColorOption, UIColor::colorWithRed(1, 1, 1, 0)},
                                             {KRoundedCornersViewBackgroundColorOption, UIColor::colorWithRed(1, 1, 1, 1)},
                                             {KRoundedCornersViewTopLeftCornerRadiusOption, ns(30.0f)},
                                             {KRoundedCornersViewTopRightCornerRadiusOption, ns(30.0f)},
                                             {KRoundedCornersViewBottomLeftCornerRadiusOption, ns(30.0f)},
                                             {KRoundedCornersViewBottomRightCornerRadiusOption, ns(30.0f)}}));
}

void KRoundedCornersView::setBackgroundColor(const Ref<UIColor>&) {
    // Raises on every call; the fill comes from KRoundedCornersViewBackgroundColorOption instead.
    KUnsupportedMethodException::exceptionWithTarget(this, "setBackgroundColor:", nullptr).raise();
}

void KRoundedCornersView::setOpaque(bool) {
    KUnsupportedMethodException::exceptionWithTarget(this, "setOpaque:", nullptr).raise();
}

void KRoundedCornersView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // A missing value, or one that is not an NSNumber, reads as 0. A zero radius gives a square
    // corner.
    auto number = [&](const Ref<NSString>& option) {
        auto value = as<NSNumber>(optionsStore_->valueForOption(option));
        return value ? value->floatValue() : 0.0f;
    };
    // A missing value, or one that is not a UIColor, gives a nil CGColor.
    auto color = [&](const Ref<NSString>& option) {
        auto value = as<UIColor>(optionsStore_->valueForOption(option));
        return value ? value->CGColor() : nullptr;
    };
    // Saved and restored around the drawing, so these line and colour settings do not stay in the
    // context after drawRect.
    CGContextSaveGState(context);
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetLineJoin(context, kCGLineJoinMiter);
    CGContextSetLineWidth(context, number(KRoundedCornersViewCornerStrokeWidthOption));
    CGContextSetStrokeColorWithColor(context, color(KRoundedCornersViewCornerStrokeColorOption));
    CGContextSetFillColorWithColor(context, color(KRoundedCornersViewBackgroundColorOption));
    CGRect b = bounds();
    CGFloat minX = CGRectGetMinX(b), midX = CGRectGetMidX(b), maxX = CGRectGetMaxX(b);
    CGFloat minY = CGRectGetMinY(b), midY = CGRectGetMidY(b), maxY = CGRectGetMaxY(b);
    // The path starts at the middle of the left edge and goes clockwise on screen. Each arc
    // touches the corner's two edges and ends on the line toward the next edge's midpoint. On a
    // 60-point-high view, two 30-point radii turn each side into a half circle.
    CGContextMoveToPoint(context, minX, midY);
    CGContextAddArcToPoint(context, minX, minY, midX, minY, number(KRoundedCornersViewTopLeftCornerRadiusOption));
    CGContextAddArcToPoint(context, maxX, minY, maxX, midY, number(KRoundedCornersViewTopRightCornerRadiusOption));
    CGContextAddArcToPoint(context, maxX, maxY, midX, maxY, number(KRoundedCornersViewBottomRightCornerRadiusOption));
    CGContextAddArcToPoint(context, minX, maxY, minX, midY, number(KRoundedCornersViewBottomLeftCornerRadiusOption));
    CGContextClosePath(context);
    // Fills first, then strokes. The stroke is centred on the path, so half its width lies outside
    // the bounds along the straight edges.
    CGContextDrawPath(context, kCGPathFillStroke);
    CGContextRestoreGState(context);
}

void KRoundedCornersView::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&, const Ref<NSString>&,
                                                                      const Id&, const Id&) {
    // Any change to any option redraws the whole view; the store and the option's name and values
    // are not used.
    setNeedsDisplay();
}
