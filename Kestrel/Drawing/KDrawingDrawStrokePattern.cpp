/*
 * Paints the stroke's path with a coloured CoreGraphics pattern whose cell a subclass draws. The
 * pattern is created once from the current patternSize, so a subclass sets the size in init,
 * before the first draw. drawCell receives the stroke as the pattern's info pointer and forwards
 * to drawPatternInContext.
 */
#include "Kestrel/Drawing/KDrawingDrawStrokePattern.h"

#include <algorithm>

#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGPattern.h"
#include "Platform/Foundation/NSArray.h"

K_DEFINE_CLASS(KDrawingDrawStrokePattern)

namespace {
void drawCell(void* info, const CGContextRef& context) {
    // info is the stroke passed to CGPatternCreate in pattern().
    static_cast<KDrawingDrawStrokePattern*>(info)->drawPatternInContext(context);
}
}  // namespace

void KDrawingDrawStrokePattern::init() {
    KDrawingDrawStroke::init();
    patternSize_ = CGSizeZero;
    pattern_ = nullptr;
}

CGRect KDrawingDrawStrokePattern::boundingRect() {
    CGRect box = KDrawingDrawStroke::boundingRect();
    CGFloat width = widthOption();
    // Example: width 4 and a 25 x 25 pattern give hx = hy = 12.5, so a path box of (10, 10, 100,
    // 0) becomes (-2.5, -2.5, 125, 25).
    CGFloat hx = std::max(width, patternSize_.width) / 2, hy = std::max(width, patternSize_.height) / 2;
    return CGRectMake(box.origin.x - hx, box.origin.y - hy, box.size.width + 2 * hx, box.size.height + 2 * hy);
}

const CGPatternRef& KDrawingDrawStrokePattern::pattern() {
    if (!pattern_) {
        CGPatternCallbacks callbacks;
        callbacks.drawPattern = drawCell;
        // The pattern lives inside the stroke, so the stroke is not retained by it.
        pattern_ = CGPatternCreate(this, CGRectMake(0, 0, patternSize_.width, patternSize_.height),
                                   CGAffineTransformIdentity, patternSize_.width, patternSize_.height,
                                   kCGPatternTilingConstantSpacing, true, &callbacks);
    }
    return pattern_;
}

void KDrawingDrawStrokePattern::drawPatternInContext(const CGContextRef&) {
    KAbstractMethodException::exceptionWithMethod("drawPatternInContext:", KDrawingDrawStrokePattern::classObject(),
                                                  this, nullptr)
        .raise();
}

void KDrawingDrawStrokePattern::drawInContext(const CGContextRef& context) {
    // Nothing is painted for a stroke with no points.
    if (points()->count() == 0) return;
    applyLineSettings(context);
    // A pattern colour space with no base space: the cell supplies its own colours, and the alpha
    // below is the only component.
    CGContextSetStrokeColorSpace(context, CGColorSpaceCreatePattern(nullptr));
    const CGFloat alpha[] = {1.0f};
    CGContextSetStrokePattern(context, pattern(), alpha);
    CGContextAddPath(context, path());
    CGContextStrokePath(context);
}
