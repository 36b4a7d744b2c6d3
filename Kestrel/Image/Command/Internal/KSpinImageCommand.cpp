#include "Kestrel/Image/Command/Internal/KSpinImageCommand.h"

#include <algorithm>
#include <numbers>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KSpinImageCommand)

std::vector<KSpinCircle> KSpinImageCommandCircles(CGSize size) {
    constexpr CGFloat pi = std::numbers::pi_v<CGFloat>;
    // In float, as the count depends on its rounding (150 circles for m = 300, 151 for m = 320).
    CGFloat m = std::min(size.width, size.height), radius = m * 0.5f, step = m * 0.0033333334f, angle = 0;
    std::vector<KSpinCircle> circles;
    while (radius > 0) {
        circles.push_back({radius, angle});
        radius = radius - step;
        angle = angle - step * 0.002f * pi;
    }
    return circles;
}

void KSpinImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        CGPoint centre = CGPointMake(size.width * 0.5f, size.height * 0.5f);
        const std::vector<KSpinCircle> circles = KSpinImageCommandCircles(size);
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        // The whole picture first, less what the circles cover wholly where they hide what is under them.
        CGContextSaveGState(context);
        if (opaque && !circles.empty()) {
            CGContextAddRect(context, rect);
            KImageCommandAddRing(context, centre, circles.front().radius - kImageCommandCoveredMargin, 0);
            CGContextEOClip(context);
        }
        CGContextDrawImage(context, rect, bitmap);
        CGContextRestoreGState(context);
        // Each circle is the disc inside it, turned further than the one before; the compositor paints
        // only what the later, smaller discs leave to be seen.
        for (const KSpinCircle& circle : circles) {
            CGContextSaveGState(context);
            KImageCommandAddRing(context, centre, circle.radius, 0);
            CGContextEOClip(context);
            KImageCommandTurnAboutMiddle(context, size, circle.angle);
            CGContextDrawImage(context, rect, bitmap);
            CGContextRestoreGState(context);
        }
    }));
}
