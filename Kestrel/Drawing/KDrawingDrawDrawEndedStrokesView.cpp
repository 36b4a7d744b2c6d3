/*
 * Keeps every stroke handed to it in a mutable array and repaints them on demand. addStroke asks
 * for a redraw of only that stroke's bounding rectangle, and drawRect skips strokes outside the
 * dirty area, so a stroke's boundingRect must cover everything it paints or parts of it go
 * missing.
 */
#include "Kestrel/Drawing/KDrawingDrawDrawEndedStrokesView.h"

#include "Kestrel/Drawing/KDrawingDrawStroke.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(KDrawingDrawDrawEndedStrokesView)

Ref<KDrawingDrawDrawEndedStrokesView> KDrawingDrawDrawEndedStrokesView::viewWithFrame(CGRect frame) {
    auto view = make<KDrawingDrawDrawEndedStrokesView>();
    view->initWithFrame(frame);
    return view;
}

void KDrawingDrawDrawEndedStrokesView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    strokes_ = NSMutableArray::array();
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void KDrawingDrawDrawEndedStrokesView::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetInterpolationQuality(context, kCGInterpolationLow);
    CGContextClearRect(context, rect);
    for (const Id& object : *Ref<NSMutableArray>(strokes_)) {
        auto stroke = as<KDrawingDrawStroke>(object);
        // Objects that are not strokes are skipped, as are strokes whose area misses the dirty
        // rectangle.
        if (!stroke || !CGRectIntersectsRect(stroke->boundingRect(), rect)) continue;
        // Each stroke sets its own width, colour and pattern, so saving and restoring keeps them
        // from reaching the next stroke.
        CGContextSaveGState(context);
        stroke->drawInContext(context);
        CGContextRestoreGState(context);
    }
}

void KDrawingDrawDrawEndedStrokesView::addStroke(const Ref<KDrawingDrawStroke>& stroke) {
    strokes_->addObject(stroke);
    setNeedsDisplayInRect(stroke->boundingRect());
}

void KDrawingDrawDrawEndedStrokesView::clearAllStrokes() {
    strokes_->removeAllObjects();
    setNeedsDisplay();
}
