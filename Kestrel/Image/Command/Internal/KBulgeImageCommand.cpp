/*
 * Draws the bulge into a bitmap of the picture's point size: first the whole upright picture, then
 * 150 circles about the middle, from largest to smallest. Each circle shows the picture enlarged
 * about the middle by a factor that grows with the circle's index, so the picture is magnified
 * more towards the centre. The radius and scale helpers give each circle its size and enlargement.
 */
#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"

#include <algorithm>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KBulgeImageCommand)

void KDrawImageScaledInCircle(const CGContextRef& context, CGRect rect, const CGImageRef& image, CGFloat radius,
                              CGFloat scale) {
    // The state is saved and restored so that each circle's clip and scale end with its draw;
    // otherwise the scales would compound over the 150 circles.
    CGContextSaveGState(context);
    // With inner radius 0 the ring is just the full disc, so the clip is the whole circle.
    KImageCommandAddRing(context, CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)), radius, 0);
    CGContextEOClip(context);
    KImageCommandScaleAboutMiddle(context, rect.size, scale);
    CGContextDrawImage(context, rect, image);
    CGContextRestoreGState(context);
}

CGFloat KBulgeImageCommandRadius(CGSize size, int i) {
    CGFloat m = std::min(size.width, size.height);
    // The radii step down in equal parts: for a 300 × 200 picture m is 200, so circle 0 has radius
    // 100, each next one is 100 / 150 ≈ 0.667 smaller, and circle 149 is about 0.667.
    return m * 0.5f - (m * 0.5f / kBulgeCircles) * CGFloat(i);
}

// Circle 0 is drawn at scale 1, unmagnified; circle 149 at 1 + 149 × 0.0133 ≈ 2.987.
CGFloat KBulgeImageCommandScale(int i) { return 1 + CGFloat(i) * 0.013333334f; }

void KBulgeImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        // The whole picture first, less what the circles cover wholly where they hide what is under them.
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        CGContextSaveGState(context);
        // The first draw can skip the disc that circle 0 covers fully. The skipped disc stops 1.5
        // pixels short of that circle's edge, so the antialiased rim still has the picture beneath
        // it.
        if (opaque) {
            CGContextAddRect(context, rect);
            KImageCommandAddRing(context, CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)),
                                 KBulgeImageCommandRadius(size, 0) - kImageCommandCoveredMargin, 0);
            CGContextEOClip(context);
        }
        CGContextDrawImage(context, rect, bitmap);
        CGContextRestoreGState(context);
        // Smaller circles, each enlarged more; the compositor paints only what the later ones leave to be
        // seen.
        for (int i = 0; i < kBulgeCircles; ++i) {
            KDrawImageScaledInCircle(context, rect, bitmap, KBulgeImageCommandRadius(size, i), KBulgeImageCommandScale(i));
        }
    }));
}
