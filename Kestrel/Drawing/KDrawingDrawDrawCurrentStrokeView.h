#pragma once
// Draws the stroke in progress; every change marks only the stroke's area for redrawing.

#include "Platform/UIKit/UIView.h"

class KDrawingDrawStroke;

class KDrawingDrawDrawCurrentStrokeView : public UIView {
    K_CLASS(KDrawingDrawDrawCurrentStrokeView, UIView)
    static Ref<KDrawingDrawDrawCurrentStrokeView> viewWithFrame(CGRect frame);
    // Transparent.
    void initWithFrame(CGRect frame) override;

    // Nothing without a stroke; otherwise the stroke, with low interpolation, in a saved state.
    void drawRect(CGRect rect) override;
    // Each checks the stroke in progress (internal assertions: none at the beginning, the same one
    // afterwards) and marks the stroke's area; ending or cancelling drops the stroke first.
    void beginStroke(const Ref<KDrawingDrawStroke>& stroke);
    void continueStroke(const Ref<KDrawingDrawStroke>& stroke);
    void endStroke(const Ref<KDrawingDrawStroke>& stroke);
    void cancelStroke(const Ref<KDrawingDrawStroke>& stroke);

    const Ref<KDrawingDrawStroke>& stroke() const { return stroke_; }

protected:
    KDrawingDrawDrawCurrentStrokeView() = default;

private:
    void checkStroke(const Ref<KDrawingDrawStroke>& stroke) const;
    void dropStroke(const Ref<KDrawingDrawStroke>& stroke);
    Ref<KDrawingDrawStroke> stroke_;
};
