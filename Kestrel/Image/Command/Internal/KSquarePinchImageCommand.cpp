#include "Kestrel/Image/Command/Internal/KSquarePinchImageCommand.h"

#include <algorithm>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KSquarePinchImageCommand)

void KSquarePinchImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGFloat w = size.width, h = size.height, m = std::min(w, h);
        CGRect rect = CGRectMake(0, 0, w, h);
        auto side = [&](int i) { return (m * 0.5f - (m * 0.5f / 150) * CGFloat(i)) * 2; };
        auto square = [&](CGFloat s) { return CGRectMake((w - s) * 0.5f, (h - s) * 0.5f, s, s); };
        // Each draw may leave out what the next square covers wholly.
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        auto addLessCovered = [&](CGRect outer, int next) {
            CGContextAddRect(context, outer);
            CGFloat inner = side(next) - 2 * kImageCommandCoveredMargin;
            if (opaque && next < 150 && inner > 0) CGContextAddRect(context, square(inner));
            CGContextEOClip(context);
        };
        CGContextSaveGState(context);
        addLessCovered(rect, 0);
        CGContextDrawImage(context, rect, bitmap);
        CGContextRestoreGState(context);
        for (int i = 0; i < 150; ++i) {
            CGContextSaveGState(context);
            addLessCovered(square(side(i)), i + 1);
            CGFloat k = 1 - CGFloat(i) * 0.0053333333f;
            CGContextTranslateCTM(context, (w * k - w) * -0.5f, (h * k - h) * -0.5f);
            CGContextScaleCTM(context, k, k);
            CGContextDrawImage(context, rect, bitmap);
            CGContextRestoreGState(context);
        }
    }));
}
