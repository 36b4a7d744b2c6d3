/*
 * Owns two full-size layer views and tracks which stroke is in progress. The ended strokes lie
 * beneath and the stroke in progress lies on top. Each begin, continue, end or cancel is checked
 * against that stroke and forwarded to the current-stroke view. An ended stroke is then also
 * handed to the ended-strokes view.
 */
#include "Kestrel/Drawing/KDrawingDrawDrawView.h"

#include "Kestrel/Drawing/KDrawingDrawDrawCurrentStrokeView.h"
#include "Kestrel/Drawing/KDrawingDrawDrawEndedStrokesView.h"
#include "Kestrel/Drawing/KDrawingDrawStroke.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(KDrawingDrawDrawView)

Ref<KDrawingDrawDrawView> KDrawingDrawDrawView::viewWithFrame(CGRect frame) {
    auto view = make<KDrawingDrawDrawView>();
    view->initWithFrame(frame);
    return view;
}

void KDrawingDrawDrawView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    // With interaction off, neither this view nor its layers take touches.
    setUserInteractionEnabled(false);
    const NSUInteger flexible = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    endedStrokesView_ = KDrawingDrawDrawEndedStrokesView::viewWithFrame(bounds());
    endedStrokesView_->setAutoresizingMask(flexible);
    currentStrokeView_ = KDrawingDrawDrawCurrentStrokeView::viewWithFrame(bounds());
    currentStrokeView_->setAutoresizingMask(flexible);
    // Added first, so the stroke in progress is painted over the ended strokes.
    addSubview(endedStrokesView_);
    addSubview(currentStrokeView_);
}

void KDrawingDrawDrawView::clearAllStrokes() { endedStrokesView_->clearAllStrokes(); }

void KDrawingDrawDrawView::beginStroke(const Ref<KDrawingDrawStroke>& stroke) {
    K_ASSERT(!currentStroke_, "_currentStroke should be nil");
    currentStroke_ = stroke;
    currentStrokeView_->beginStroke(stroke);
}

void KDrawingDrawDrawView::checkStroke(const Ref<KDrawingDrawStroke>& stroke) const {
    K_ASSERT(currentStroke_, "_currentStroke should be non-nil");
    K_ASSERT(currentStroke_->isEqual(stroke), "_currentStroke should be equal to passed stroke");
}

void KDrawingDrawDrawView::continueStroke(const Ref<KDrawingDrawStroke>& stroke) {
    checkStroke(stroke);
    currentStrokeView_->continueStroke(stroke);
}

void KDrawingDrawDrawView::endStroke(const Ref<KDrawingDrawStroke>& stroke) {
    // The touch view sends a continue with the last point just before this, so the stroke already
    // holds its final point here.
    checkStroke(stroke);
    currentStrokeView_->endStroke(stroke);
    // The ended-strokes view keeps the stroke and redraws only its bounding rectangle.
    endedStrokesView_->addStroke(stroke);
    // Clearing it lets the next beginStroke pass its assertion.
    currentStroke_ = nullptr;
}

void KDrawingDrawDrawView::cancelStroke(const Ref<KDrawingDrawStroke>& stroke) {
    checkStroke(stroke);
    currentStrokeView_->cancelStroke(stroke);
    // The ended strokes are untouched; clearing the field lets the next beginStroke pass.
    currentStroke_ = nullptr;
}
