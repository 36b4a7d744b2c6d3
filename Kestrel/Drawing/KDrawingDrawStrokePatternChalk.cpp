/*
 * Sets a 25 x 25 pattern cell and fills it with one-point dots at randomly chosen whole positions,
 * which gives the stroke a grainy look.
 */
#include "Kestrel/Drawing/KDrawingDrawStrokePatternChalk.h"

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/System/PlatformRandom.h"

K_DEFINE_CLASS(KDrawingDrawStrokePatternChalk)

void KDrawingDrawStrokePatternChalk::init() {
    KDrawingDrawStrokePattern::init();
    setPatternSize(CGSizeMake(25, 25));
}

void KDrawingDrawStrokePatternChalk::drawPatternInContext(const CGContextRef& context) {
    CGContextSetLineJoin(context, kCGLineJoinBevel);
    CGContextSetLineCap(context, kCGLineCapSquare);
    CGContextSetFillColorWithColor(context, colorOption());
    auto dot = CGPathCreateMutable();
    // One dot is a circle of diameter 1 at the origin, moved to each chosen position by a
    // translation.
    CGPathAddEllipseInRect(dot, nullptr, CGRectMake(0, 0, 1, 1));
    auto dots = CGPathCreateMutable();
    CGSize size = patternSize();
    // A 25 x 25 cell gives 625 whole positions, each tried once with its own random draw.
    for (CGFloat x = 0; x < size.width; x += 1) {
        for (CGFloat y = 0; y < size.height; y += 1) {
            if (PlatformRandom::next() / 2147483647.0 < 0.8) {
                CGAffineTransform at = CGAffineTransformMakeTranslation(x, y);
                CGPathAddPath(dots, &at, dot);
            }
        }
    }
    CGContextAddPath(context, dots);
    CGContextFillPath(context);
}
