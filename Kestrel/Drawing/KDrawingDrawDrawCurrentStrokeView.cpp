/*
 * Shows one stroke while it is being drawn, over a clear, non-opaque background. Callers start
 * with beginStroke, report growth with continueStroke and finish with endStroke or cancelStroke,
 * always passing the same stroke. The assertions check that sequence, and each step marks only the
 * stroke's bounding rectangle for redrawing.
 */
#include "Kestrel/Drawing/KDrawingDrawDrawCurrentStrokeView.h"

#include "Kestrel/Drawing/KDrawingDrawStroke.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(KDrawingDrawDrawCurrentStrokeView)

Ref<KDrawingDrawDrawCurrentStrokeView> KDrawingDrawDrawCurrentStrokeView::viewWithFrame(CGRect frame) {
    auto view = make<KDrawingDrawDrawCurrentStrokeView>();
    view->initWithFrame(frame);
    return view;
}

void KDrawingDrawDrawCurrentStrokeView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void KDrawingDrawDrawCurrentStrokeView::drawRect(CGRect) {
    if (!stroke_) return;
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetInterpolationQuality(context, kCGInterpolationLow);
    // Saving and restoring the graphics state keeps whatever the stroke sets on the context from
    // affecting later drawing into it.
    CGContextSaveGState(context);
    stroke_->drawInContext(context);
    CGContextRestoreGState(context);
}

void KDrawingDrawDrawCurrentStrokeView::beginStroke(const Ref<KDrawingDrawStroke>& stroke) {
    K_ASSERT(!stroke_, "_stroke should be nil");
    stroke_ = stroke;
    setNeedsDisplayInRect(stroke->boundingRect());
}

void KDrawingDrawDrawCurrentStrokeView::checkStroke(const Ref<KDrawingDrawStroke>& stroke) const {
    K_ASSERT(stroke_, "_stroke should be non-nil");
    K_ASSERT(stroke_->isEqual(stroke), "_stroke should be equal to passed stroke");
}

void KDrawingDrawDrawCurrentStrokeView::continueStroke(const Ref<KDrawingDrawStroke>& stroke) {
    checkStroke(stroke);
    setNeedsDisplayInRect(stroke->boundingRect());
}

void KDrawingDrawDrawCurrentStrokeView::dropStroke(const Ref<KDrawingDrawStroke>& stroke) {
    checkStroke(stroke);
    CGRect area = stroke->boundingRect();
    // Clearing the stroke before the redraw means the next drawRect finds none, which erases the
    // old area.
    stroke_ = nullptr;
    setNeedsDisplayInRect(area);
}

// Ending and cancelling behave identically in this view.
void KDrawingDrawDrawCurrentStrokeView::endStroke(const Ref<KDrawingDrawStroke>& stroke) { dropStroke(stroke); }

void KDrawingDrawDrawCurrentStrokeView::cancelStroke(const Ref<KDrawingDrawStroke>& stroke) { dropStroke(stroke); }
