/*
 * An on/off control of fixed size: drawRect paints a rounded track and a knob placed by on_, and
 * touchesEnded flips the value when a touch ends inside an enabled switch. Only that touch path
 * sends UIControlEventValueChanged; setOn just stores and redraws.
 */
#include "Platform/UIKit/UISwitch.h"

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(UISwitch)

namespace {
constexpr CGFloat kWidth = 51;
constexpr CGFloat kHeight = 31;
}  // namespace

Ref<UISwitch> UISwitch::switchWithFrame(CGRect frame) {
    auto control = make<UISwitch>();
    control->initWithFrame(frame);
    return control;
}

void UISwitch::initWithFrame(CGRect frame) {
    // A 200 x 100 frame at (10, 20) becomes 51 x 31 at (10, 20).
    UIControl::initWithFrame(CGRectMake(frame.origin.x, frame.origin.y, kWidth, kHeight));
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void UISwitch::setOn(bool on, bool) {
    // The animated flag is ignored, and an unchanged value queues no redraw.
    if (on == on_) return;
    on_ = on;
    setNeedsDisplay();
}

CGSize UISwitch::sizeThatFits(CGSize) const {
    return {kWidth, kHeight};
}

void UISwitch::drawRect(CGRect) {
    auto c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // The half-point inset keeps the 1-point stroke inside the bounds; a radius of 15 rounds both
    // ends fully.
    CGRect track = CGRectMake(0.5f, 0.5f, kWidth - 1, kHeight - 1);
    auto path = CGPathCreateMutable();
    path->addRoundedRect(nullptr, track, track.size.height / 2, track.size.height / 2);
    CGContextAddPath(c, path);
    if (on_) {
        CGContextSetFillColorWithColor(c, UIColor::colorWithRed(0.3f, 0.85f, 0.39f, 1)->CGColor());
        CGContextFillPath(c);
    } else {
        CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhite(0.9f, 1)->CGColor());
        CGContextSetLineWidth(c, 1);
        CGContextStrokePath(c);
    }
    CGFloat knob = kHeight - 3;
    // The knob is 28 across and inset 1.5: at x 1.5 when off, and at 51 - 28 - 1.5 = 21.5 when on.
    CGRect knobRect = CGRectMake(on_ ? kWidth - knob - 1.5f : 1.5f, 1.5f, knob, knob);
    CGContextSetFillColorWithColor(c, UIColor::whiteColor()->CGColor());
    CGContextFillEllipseInRect(c, knobRect);
    CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhite(0.8f, 1)->CGColor());
    CGContextSetLineWidth(c, 0.5f);
    CGContextStrokeEllipseInRect(c, knobRect);
}

void UISwitch::touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) {
    auto touch = as<UITouch>(touches->anyObject());
    // A touch dragged out of the switch before lifting flips nothing.
    bool inside = touch && isEnabled() && pointInside(touch->locationInView(self<UIView>()), event);
    if (inside) {
        setOn(!on_, true);
        sendActionsForControlEvents(UIControlEventValueChanged, event);
    }
    UIControl::touchesEnded(touches, event);
}
