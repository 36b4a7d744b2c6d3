#pragma once
// A line painted with a pattern whose cell a subclass draws (drawPatternInContext); its bounding
// rectangle reserves at least half the pattern's size around the path.

#include "Kestrel/Drawing/KDrawingDrawStroke.h"

class KDrawingDrawStrokePattern : public KDrawingDrawStroke {
    K_CLASS(KDrawingDrawStrokePattern, KDrawingDrawStroke)
    void init() override;
    // The path's bounding box grown by half the larger of the width and the pattern's width
    // (horizontally) or height (vertically).
    CGRect boundingRect() override;
    // A coloured pattern of one cell of the pattern size, made on first use; it does not keep the stroke.
    const CGPatternRef& pattern();
    // Draws one cell; the base raises KAbstractMethodException.
    virtual void drawPatternInContext(const CGContextRef& context);
    // Strokes the path with the pattern (the colour option reaches the page through the cell's drawing).
    void drawInContext(const CGContextRef& context) override;

    CGSize patternSize() const { return patternSize_; }

protected:
    KDrawingDrawStrokePattern() = default;
    void setPatternSize(CGSize size) { patternSize_ = size; }

private:
    CGPatternRef pattern_;
    CGSize patternSize_ = CGSizeZero;
};
