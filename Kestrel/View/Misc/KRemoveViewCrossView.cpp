/*
 * Draws a small close control: a view held at 25 x 25 by its setFrame override, painted as a red
 * disc with a white rim and a white cross, and covered by a custom button that fills it. The owner
 * gives the button its target and action.
 */
#include "Kestrel/View/Misc/KRemoveViewCrossView.h"

#include <numbers>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KRemoveViewCrossView)

namespace {
constexpr CGFloat kSide = 25;
}  // namespace

Ref<KRemoveViewCrossView> KRemoveViewCrossView::crossWithFrame(CGRect frame) {
    auto view = make<KRemoveViewCrossView>();
    view->initWithFrame(frame);
    return view;
}

void KRemoveViewCrossView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    initt();
}

void KRemoveViewCrossView::initt() {
    // Passes the frame through the override, so the view is 25 x 25 before the button is sized
    // from it. A 40 x 40 frame becomes 25 x 25 at the same origin.
    setFrame(frame());
    setBackgroundColor(UIColor::clearColor());
    // All four margins are flexible, so the cross keeps its size and moves with its superview.
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    button_ = UIButton::buttonWithType(UIButtonTypeCustom);
    button_->setFrame(CGRectMake(0, 0, frame().size.width, frame().size.height));
    addSubview(button_);
}

// Only the origin of the given frame is used.
void KRemoveViewCrossView::setFrame(CGRect frame) { UIView::setFrame({frame.origin, {kSide, kSide}}); }

void KRemoveViewCrossView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // Normally 25, which puts the centre at 12.5.
    CGFloat s = frame().size.width;
    CGContextSetLineWidth(context, 4);
    CGContextSetStrokeColorWithColor(context, UIColor::whiteColor()->CGColor());
    CGContextSetFillColorWithColor(context, UIColor::redColor()->CGColor());
    // A 4-point stroke on an 8.5 radius reaches out to 10.5. The fill drawn next covers its inner
    // half, which leaves a 2-point white rim.
    CGContextAddArc(context, s / 2, s / 2, 8.5f, 0, 2 * std::numbers::pi_v<float>, 1);
    CGContextStrokePath(context);
    // Stroking used up the path, so the circle is added again for the fill.
    CGContextAddArc(context, s / 2, s / 2, 8.5f, 0, 2 * std::numbers::pi_v<float>, 1);
    CGContextFillPath(context);
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetLineWidth(context, 2);
    // The single-precision factors 0.3333 and 0.6666, not exact thirds.
    constexpr float a = 0.3333f, b = 0.6666f;
    // For s = 25 each line runs from about 8.33 to 16.67 on both axes, inside the disc.
    CGContextMoveToPoint(context, s * a, s * a);
    CGContextAddLineToPoint(context, s * b, s * b);
    CGContextStrokePath(context);
    // The second stroke draws the other diagonal, from bottom-left to top-right in view
    // coordinates.
    CGContextMoveToPoint(context, s * a, s * b);
    CGContextAddLineToPoint(context, s * b, s * a);
    CGContextStrokePath(context);
}
