#pragma once
// Draws the finished strokes in the order they ended; a new one marks only its area for redrawing.

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/UIKit/UIView.h"

class KDrawingDrawStroke;

class KDrawingDrawDrawEndedStrokesView : public UIView {
    K_CLASS(KDrawingDrawDrawEndedStrokesView, UIView)
    static Ref<KDrawingDrawDrawEndedStrokesView> viewWithFrame(CGRect frame);
    // An empty list; transparent.
    void initWithFrame(CGRect frame) override;

    // Clears the part to redraw and draws, in order, each stroke whose area meets it.
    void drawRect(CGRect rect) override;
    void addStroke(const Ref<KDrawingDrawStroke>& stroke);
    // Empties the list and marks the whole view.
    void clearAllStrokes();

    const Ref<NSMutableArray>& strokes() const { return strokes_; }

protected:
    KDrawingDrawDrawEndedStrokesView() = default;

private:
    Ref<NSMutableArray> strokes_;
};
