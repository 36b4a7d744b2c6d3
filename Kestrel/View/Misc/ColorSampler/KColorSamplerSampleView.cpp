/*
 * Draws one sampled colour as a filled circle with a black ring, and pops it in and out by
 * animating its transform between a 1% scale and the identity. The show and hide animations carry
 * fixed identifiers. Their start and stop callbacks unhide the view when a show starts and hide it
 * when a hide stops, and they stop the application from taking touches while each animation runs.
 * touchHolds_ counts the holds this view began, so each stop releases at most one of them and the
 * destructor releases the rest.
 */
#include "Kestrel/View/Misc/ColorSampler/KColorSamplerSampleView.h"

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(KColorSamplerSampleView)

namespace {
const Ref<NSString> kShowAnimation = ns("KColorSamplerSampleViewShowAnimation");
const Ref<NSString> kHideAnimation = ns("KColorSamplerSampleViewHideAnimation");
}  // namespace

Ref<KColorSamplerSampleView> KColorSamplerSampleView::viewWithFrame(CGRect frame) {
    auto view = make<KColorSamplerSampleView>();
    view->initWithFrame(frame);
    return view;
}

void KColorSamplerSampleView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupKColorSamplerSampleView();
}

// Starts white, hidden and shrunk to 1%, so the first show grows it from almost nothing. It
// ignores touches, and its content mode redraws the circle when the bounds change.
void KColorSamplerSampleView::setupKColorSamplerSampleView() {
    sampledColor_ = UIColor::whiteColor();
    setBackgroundColor(UIColor::clearColor());
    setOpaque(true);
    setUserInteractionEnabled(false);
    setHidden(true);
    setContentMode(UIViewContentModeRedraw);
    setTransform(CGAffineTransformMakeScale(0.01, 0.01));
}

void KColorSamplerSampleView::setSampledColor(const Ref<UIColor>& color) {
    // Setting the same object or an equal colour leaves the view alone; any other change schedules
    // a redraw with the new fill.
    if (sampledColor_ == color || (sampledColor_ && sampledColor_->isEqual(color))) return;
    sampledColor_ = color;
    setNeedsDisplay();
}

// Only the transform is animated here; the view is unhidden by the show's start callback.
void KColorSamplerSampleView::show() {
    UIView::beginAnimations(kShowAnimation, nullptr);
    UIView::setAnimationDelegate(self<KColorSamplerSampleView>());
    UIView::setAnimationWillStartSelector(SEL("showAnimationWillStart"));
    UIView::setAnimationDidStopSelector(SEL("showAnimationDidStop"));
    setTransform(CGAffineTransformIdentity);
    UIView::commitAnimations();
}

// The view is hidden only when the shrink stops, so it stays visible while it scales down.
void KColorSamplerSampleView::hide() {
    UIView::beginAnimations(kHideAnimation, nullptr);
    UIView::setAnimationDelegate(self<KColorSamplerSampleView>());
    UIView::setAnimationWillStartSelector(SEL("hideAnimationWillStart"));
    UIView::setAnimationDidStopSelector(SEL("hideAnimationDidStop"));
    setTransform(CGAffineTransformMakeScale(0.01, 0.01));
    UIView::commitAnimations();
}

KColorSamplerSampleView::~KColorSamplerSampleView() {
    // Its animations' ends will not reach a loupe that is gone: the holds it began end with it.
    while (touchHolds_ > 0) endHoldingTouches();
}

// Each begin is paired with one end. touchHolds_ counts the open pairs, so the destructor can
// close exactly those.
void KColorSamplerSampleView::beginHoldingTouches() {
    UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
    ++touchHolds_;
}

// The application's hold is shared by everyone who holds touches; an animation that stops without
// having started (one replaced before its first frame) must not end another's hold.
void KColorSamplerSampleView::endHoldingTouches() {
    // Example: a hide that starts before the show stops leaves two holds. Each stop then ends one,
    // and a third stop does nothing.
    if (touchHolds_ == 0) return;
    --touchHolds_;
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
}

void KColorSamplerSampleView::showAnimationWillStart() {
    beginHoldingTouches();
    setHidden(false);
}

void KColorSamplerSampleView::showAnimationDidStop() { endHoldingTouches(); }

void KColorSamplerSampleView::hideAnimationWillStart() { beginHoldingTouches(); }

void KColorSamplerSampleView::hideAnimationDidStop() {
    setHidden(true);
    endHoldingTouches();
}

void KColorSamplerSampleView::animationWillStart(const Ref<NSString>& animationID, const Id&) {
    if (animationID == kShowAnimation) showAnimationWillStart();
    if (animationID == kHideAnimation) hideAnimationWillStart();
}

void KColorSamplerSampleView::animationDidStop(const Ref<NSString>& animationID, const Ref<NSNumber>&, const Id&) {
    if (animationID == kShowAnimation) showAnimationDidStop();
    if (animationID == kHideAnimation) hideAnimationDidStop();
}

void KColorSamplerSampleView::drawRect(CGRect) {
    auto context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect b = bounds();
    CGFloat m = std::min(b.size.width, b.size.height);
    // Example: 44 by 44 bounds give m = 44, a line width of round(4.4) = 4 and a radius of 22 − 4
    // = 18. The stroke, centred on the circle, reaches 20, which keeps it inside the bounds.
    CGFloat lineWidth = std::round(m * 0.1);
    CGContextBeginPath(context);
    CGContextAddArc(context, CGRectGetMidX(b), CGRectGetMidY(b), m * 0.5 - lineWidth, 0, CGFloat(2 * M_PI), 0);
    CGContextClosePath(context);
    CGContextSetFillColorWithColor(context, sampledColor_->CGColor());
    CGContextSetStrokeColorWithColor(context, UIColor::blackColor()->CGColor());
    CGContextSetLineWidth(context, lineWidth);
    CGContextDrawPath(context, kCGPathFillStroke);
}
