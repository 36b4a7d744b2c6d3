#pragma once
// The drawing surface under the touch view: the ended strokes with the stroke in progress over them. It
// routes each stroke's steps to both and takes no touches itself.

#include "Platform/UIKit/UIView.h"

class KDrawingDrawStroke;
class KDrawingDrawDrawCurrentStrokeView;
class KDrawingDrawDrawEndedStrokesView;

class KDrawingDrawDrawView : public UIView {
    K_CLASS(KDrawingDrawDrawView, UIView)
    static Ref<KDrawingDrawDrawView> viewWithFrame(CGRect frame);
    // Transparent, without user interaction; the two layer views over its bounds, resizing with it.
    void initWithFrame(CGRect frame) override;

    // The ended strokes go; the stroke in progress stays.
    void clearAllStrokes();
    // Each checks the stroke in progress (internal assertions: none at the beginning, the same one
    // afterwards). An ended stroke joins the ended strokes; a cancelled one is dropped.
    void beginStroke(const Ref<KDrawingDrawStroke>& stroke);
    void continueStroke(const Ref<KDrawingDrawStroke>& stroke);
    void endStroke(const Ref<KDrawingDrawStroke>& stroke);
    void cancelStroke(const Ref<KDrawingDrawStroke>& stroke);

    const Ref<KDrawingDrawDrawCurrentStrokeView>& currentStrokeView() const { return currentStrokeView_; }
    const Ref<KDrawingDrawDrawEndedStrokesView>& endedStrokesView() const { return endedStrokesView_; }
    const Ref<KDrawingDrawStroke>& currentStroke() const { return currentStroke_; }

protected:
    KDrawingDrawDrawView() = default;

private:
    void checkStroke(const Ref<KDrawingDrawStroke>& stroke) const;
    Ref<KDrawingDrawDrawCurrentStrokeView> currentStrokeView_;
    Ref<KDrawingDrawDrawEndedStrokesView> endedStrokesView_;
    Ref<KDrawingDrawStroke> currentStroke_;
};
