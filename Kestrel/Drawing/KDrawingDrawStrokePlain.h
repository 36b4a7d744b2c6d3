#pragma once
// A solid line of the width and colour options, with round caps.

#include "Kestrel/Drawing/KDrawingDrawStroke.h"

class KDrawingDrawStrokePlain : public KDrawingDrawStroke {
    K_CLASS(KDrawingDrawStrokePlain, KDrawingDrawStroke)
    // The path's bounding box grown by half the width on every side.
    CGRect boundingRect() override;
    void drawInContext(const CGContextRef& context) override;

protected:
    KDrawingDrawStrokePlain() = default;
};
