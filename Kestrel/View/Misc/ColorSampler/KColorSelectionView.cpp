/*
 * Draws the colours as equal-width vertical bands clipped to a rounded outline and turns a tap
 * into a selection. touchesBegan stores where the touch started. touchesEnded maps that point and
 * the end point to bands with colorIndexForPoint and reports the colour only when both fall in the
 * same valid band. End and cancel both put the stored point back to (-1, -1).
 */
#include "Kestrel/View/Misc/ColorSampler/KColorSelectionView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(KColorSelectionView)

Ref<KColorSelectionView> KColorSelectionView::viewWithFrame(CGRect frame) {
    auto view = make<KColorSelectionView>();
    view->initWithFrame(frame);
    return view;
}

void KColorSelectionView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    beganTouchPoint_ = CGPointMake(-1, -1);
    setBackgroundColor(UIColor::clearColor());
    setClearsContextBeforeDrawing(true);
}

void KColorSelectionView::setColors(const Ref<NSArray>& colors) {
    // Equal arrays skip the redraw.
    if (colors_ == colors || (colors_ && colors_->isEqual(colors))) return;
    colors_ = colors;
    setNeedsDisplay();
}

CGFloat KColorSelectionView::colorBandWidth() const {
    // With no colours this divides by zero and gives an infinite width, or NaN when the width is
    // also 0.
    return bounds().size.width / CGFloat(colors_ ? colors_->count() : 0);
}

int KColorSelectionView::colorIndexForPoint(CGPoint point) const {
    // For a 300 point wide view with 3 colours, bands are 100 wide: x = 250 gives 2.5, floored to
    // band 2; x = -1 gives band -1.
    double index = std::floor(point.x / colorBandWidth());
    // Without colours (an infinite band) every point lies in band 0.
    return std::isfinite(index) ? int(std::clamp(index, double(INT_MIN), double(INT_MAX))) : 0;
}

void KColorSelectionView::drawRect(CGRect rect) {
    NSUInteger count = colors_ ? colors_->count() : 0;
    auto context = UIGraphicsGetCurrentContext();
    if (count == 0 || !context) return;
    CGRect b = bounds();
    // The radius is capped at half the width only; the height is not checked.
    CGFloat radius = std::min(layer()->cornerRadius(), b.size.width / 2);
    CGFloat minX = CGRectGetMinX(b), midX = CGRectGetMidX(b), maxX = CGRectGetMaxX(b);
    CGFloat minY = CGRectGetMinY(b), midY = CGRectGetMidY(b), maxY = CGRectGetMaxY(b);
    CGContextBeginPath(context);
    // The outline starts at the middle of the left edge and arcs through each corner in turn back
    // to it.
    CGContextMoveToPoint(context, minX, midY);
    CGContextAddArcToPoint(context, minX, minY, midX, minY, radius);
    CGContextAddArcToPoint(context, maxX, minY, maxX, midY, radius);
    CGContextAddArcToPoint(context, maxX, maxY, midX, maxY, radius);
    CGContextAddArcToPoint(context, minX, maxY, minX, midY, radius);
    CGContextClosePath(context);
    CGContextClip(context);
    CGFloat width = b.size.width / CGFloat(count);
    for (NSUInteger i = 0; i < count; ++i) {
        CGRect band = CGRectMake(width * CGFloat(i), 0, width, b.size.height);
        auto color = as<UIColor>(colors_->objectAtIndex(i));
        // Entries that are not UIColor and bands outside the dirty rect are left unpainted.
        if (!color || !CGRectIntersectsRect(band, rect)) continue;
        CGContextSetFillColorWithColor(context, color->CGColor());
        CGContextFillRect(context, band);
    }
}

void KColorSelectionView::touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    if (auto touch = as<UITouch>(touches ? touches->anyObject() : nullptr)) {
        beganTouchPoint_ = touch->locationInView(self<UIView>());
    }
}

void KColorSelectionView::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) {
    auto touch = as<UITouch>(touches ? touches->anyObject() : nullptr);
    NSUInteger count = colors_ ? colors_->count() : 0;
    // With no colours there is nothing to select.
    if (touch && count > 0) {
        int index = colorIndexForPoint(beganTouchPoint_);
        // A negative index (left of the bounds, or no recorded begin) or one past the last colour
        // selects nothing.
        auto color = index >= 0 && NSUInteger(index) < count ? as<UIColor>(colors_->objectAtIndex(NSUInteger(index))) : nullptr;
        // The end point must lie in the band where the touch began.
        if (color && index == colorIndexForPoint(touch->locationInView(self<UIView>()))) {
            if (auto d = delegate()) d->colorSelectionViewDidSelectColor(self<KColorSelectionView>(), color);
        }
    }
    // Reset whether or not anything was selected, so a later end without a begin maps to band -1.
    beganTouchPoint_ = CGPointMake(-1, -1);
}

void KColorSelectionView::touchesCancelled(const Ref<NSSet>&, const Ref<UIEvent>&) { beganTouchPoint_ = CGPointMake(-1, -1); }
