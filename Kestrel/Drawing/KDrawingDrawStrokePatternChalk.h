#pragma once
// A pattern stroke like chalk: cells of 25 x 25 points in which each whole position holds a dot of the
// colour option with a chance of 0.8, drawn anew from the library's random numbers for every cell.

#include "Kestrel/Drawing/KDrawingDrawStrokePattern.h"

class KDrawingDrawStrokePatternChalk : public KDrawingDrawStrokePattern {
    K_CLASS(KDrawingDrawStrokePatternChalk, KDrawingDrawStrokePattern)
    // Pattern size 25 x 25.
    void init() override;
    void drawPatternInContext(const CGContextRef& context) override;

protected:
    KDrawingDrawStrokePatternChalk() = default;
};
