/*
 * Draws and spins the activity indicator. drawRect paints twelve spokes of rising opacity, and
 * startAnimating turns the whole layer with a rotation animation that repeats forever instead of
 * redrawing. animating_ makes repeated start or stop calls do nothing. Whenever the view is not
 * animating, hidesWhenStopped_ decides whether it is hidden.
 */
#include "Platform/UIKit/UIActivityIndicatorView.h"

#include <cmath>
#include <numbers>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(UIActivityIndicatorView)

namespace {
// Both adding and removing use this one key, so stopAnimating takes off exactly the spin. It is
// static, so the string is built once.
const Ref<NSString>& spinKey() {
    static const Ref<NSString> key = ns("UIActivityIndicatorViewSpin");
    return key;
}
}  // namespace

Ref<UIActivityIndicatorView> UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyle style) {
    auto view = make<UIActivityIndicatorView>();
    view->initWithActivityIndicatorStyle(style);
    return view;
}

void UIActivityIndicatorView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The indicator takes no touches. A new view is not animating, so it starts hidden when
    // hidesWhenStopped_ is set, which is the default.
    setUserInteractionEnabled(false);
    setHidden(hidesWhenStopped_);
}

void UIActivityIndicatorView::initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle style) {
    // The style has to be set before sizing because sizeThatFits reads style_: a large view is 37
    // by 37 points, any other 20 by 20.
    style_ = style;
    CGSize size = sizeThatFits(CGSizeZero);
    initWithFrame(CGRectMake(0, 0, size.width, size.height));
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating the view stays shown, and the new setting takes effect at stopAnimating.
    if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::setColor(const Ref<UIColor>& color) {
    color_ = color;
    setNeedsDisplay();
}

void UIActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    // The rotation goes from 0 to 2π in one second with an infinite repeat count, so it makes one
    // full turn per second.
    auto spin = CABasicAnimation::animationWithKeyPath(ns("transform.rotation"));
    spin->setFromValue(ns(0.0));
    spin->setToValue(ns(2 * std::numbers::pi));
    spin->setDuration(1);
    spin->setRepeatCount(INFINITY);
    layer()->addAnimation(spin, spinKey());
}

void UIActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    layer()->removeAnimationForKey(spinKey());
    if (hidesWhenStopped_) setHidden(true);
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    CGFloat side = style_ == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20;
    return {side, side};
}

void UIActivityIndicatorView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // An explicit color wins; otherwise the gray style uses gray and the white styles use white.
    auto color = color_ ? color_ : (style_ == UIActivityIndicatorViewStyleGray ? UIColor::grayColor() : UIColor::whiteColor());
    CGRect b = bounds();
    // For a 20-point view the radius is 10, the line width 2, and each spoke runs from 5 to 9
    // points from the centre.
    CGFloat radius = std::min(b.size.width, b.size.height) / 2;
    CGPoint c{CGRectGetMidX(b), CGRectGetMidY(b)};
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetLineWidth(context, radius / 5);
    for (int i = 0; i < 12; ++i) {
        double angle = i * std::numbers::pi / 6;
        // Spokes are 30 degrees apart, and their alpha rises from 0.25 for i = 0 to 1.0 for i =
        // 11.
        CGContextSetStrokeColorWithColor(context, color->colorWithAlphaComponent(CGFloat(0.25 + 0.75 * i / 11))->CGColor());
        CGPoint spoke[2] = {{CGFloat(c.x + radius * 0.5 * std::cos(angle)), CGFloat(c.y + radius * 0.5 * std::sin(angle))},
                            {CGFloat(c.x + radius * 0.9 * std::cos(angle)), CGFloat(c.y + radius * 0.9 * std::sin(angle))}};
        CGContextStrokeLineSegments(context, spoke, 2);
    }
}
