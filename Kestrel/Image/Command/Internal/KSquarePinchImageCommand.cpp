/*
 * Draws a pinch: the whole image, then kSquarePinchSquares nested squares about the middle, each
 * clipped to a ring between its own side and the next square's and showing the image scaled down a
 * little more. When drawing is opaque, each draw leaves out what the next square wholly covers.
 */
#include "Kestrel/Image/Command/Internal/KSquarePinchImageCommand.h"

#include <algorithm>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KSquarePinchImageCommand)

CGFloat KSquarePinchImageCommandSide(CGSize size, int i) {
    CGFloat m = std::min(size.width, size.height);
    // The side is m times (1 - i / kSquarePinchSquares): for m = 300, square 0 has side 300,
    // square 75 has 150, and square 150 has 0.
    return (m * 0.5f - (m * 0.5f / kSquarePinchSquares) * CGFloat(i)) * 2;
}

// Square 0 is unscaled; square 149 gives 1 - 149 x 0.0053333 = 0.2053.
CGFloat KSquarePinchImageCommandScale(int i) { return 1 - CGFloat(i) * 0.0053333333f; }

void KSquarePinchImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGFloat w = size.width, h = size.height;
        CGRect rect = CGRectMake(0, 0, w, h);
        auto square = [&](CGFloat s) { return CGRectMake((w - s) * 0.5f, (h - s) * 0.5f, s, s); };
        // Each draw may leave out what the next square covers wholly.
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        // The even-odd clip of the outer rectangle and an inner square leaves the ring between
        // them. The inner square is shrunk by the margin on each side, and it is left out for the
        // last square or when it has no side left.
        auto addLessCovered = [&](CGRect outer, int next) {
            CGContextAddRect(context, outer);
            CGFloat inner = KSquarePinchImageCommandSide(size, next) - 2 * kImageCommandCoveredMargin;
            if (opaque && next < kSquarePinchSquares && inner > 0) CGContextAddRect(context, square(inner));
            CGContextEOClip(context);
        };
        CGContextSaveGState(context);
        // Next is 0, since square 0 (the shorter side) covers the middle of the whole picture.
        addLessCovered(rect, 0);
        CGContextDrawImage(context, rect, bitmap);
        CGContextRestoreGState(context);
        for (int i = 0; i < kSquarePinchSquares; ++i) {
            CGContextSaveGState(context);
            addLessCovered(square(KSquarePinchImageCommandSide(size, i)), i + 1);
            KImageCommandScaleAboutMiddle(context, size, KSquarePinchImageCommandScale(i));
            CGContextDrawImage(context, rect, bitmap);
            CGContextRestoreGState(context);
        }
    }));
}
