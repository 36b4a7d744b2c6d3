/*
 * Strokes the path in one solid colour with the shared line settings.
 */
#include "Kestrel/Drawing/KDrawingDrawStrokePlain.h"

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSArray.h"

K_DEFINE_CLASS(KDrawingDrawStrokePlain)

CGRect KDrawingDrawStrokePlain::boundingRect() {
    CGRect box = KDrawingDrawStroke::boundingRect();
    CGFloat width = widthOption();
    // Example: width 4 turns a path box of (10, 20, 30, 40) into (8, 18, 34, 44).
    return CGRectMake(box.origin.x - width / 2, box.origin.y - width / 2, box.size.width + width,
                      box.size.height + width);
}

void KDrawingDrawStrokePlain::drawInContext(const CGContextRef& context) {
    if (points()->count() == 0) return;
    applyLineSettings(context);
    CGContextAddPath(context, path());
    CGContextDrawPath(context, kCGPathStroke);
}
