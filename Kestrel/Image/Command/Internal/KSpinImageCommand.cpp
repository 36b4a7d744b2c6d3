#include "Kestrel/Image/Command/Internal/KSpinImageCommand.h"

#include <algorithm>
#include <numbers>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KSpinImageCommand)

void KSpinImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGFloat w = size.width, h = size.height, m = std::min(w, h);
        CGRect rect = CGRectMake(0, 0, w, h);
        constexpr CGFloat pi = std::numbers::pi_v<CGFloat>;
        // In float, as the ring count depends on its rounding (150 rings for m = 300, 151 for m = 320).
        CGFloat radius = m * 0.5f, step = m * 0.0033333334f, angle = 0;
        CGPoint centre = CGPointMake(w * 0.5f, h * 0.5f);
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        // The whole picture first, less what the rings cover wholly where they hide what is under them.
        CGContextSaveGState(context);
        if (opaque) {
            CGContextAddRect(context, rect);
            KImageCommandAddRing(context, centre, radius - kImageCommandCoveredMargin, 0);
            CGContextEOClip(context);
        }
        CGContextDrawImage(context, rect, bitmap);
        CGContextRestoreGState(context);
        // Each ring is the disc inside it, turned further than the one before; the compositor paints only
        // what the later, smaller discs leave to be seen.
        while (radius > 0) {
            CGContextSaveGState(context);
            KImageCommandAddRing(context, centre, radius, 0);
            CGContextEOClip(context);
            CGContextTranslateCTM(context, w * 0.5f, h * 0.5f);
            CGContextRotateCTM(context, angle);
            CGContextTranslateCTM(context, -w * 0.5f, -h * 0.5f);
            CGContextDrawImage(context, rect, bitmap);
            CGContextRestoreGState(context);
            radius = radius - step;
            angle = angle - step * 0.002f * pi;
        }
    }));
}
