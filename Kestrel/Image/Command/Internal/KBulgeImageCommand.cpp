#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"

#include <algorithm>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KBulgeImageCommand)

void KDrawImageScaledInCircle(const CGContextRef& context, CGRect rect, const CGImageRef& image, CGFloat radius,
                              CGFloat scale) {
    KDrawImageScaledInRing(context, rect, image, radius, 0, scale);
}

void KDrawImageScaledInRing(const CGContextRef& context, CGRect rect, const CGImageRef& image, CGFloat radius,
                            CGFloat innerRadius, CGFloat scale) {
    CGContextSaveGState(context);
    KImageCommandAddRing(context, CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)), radius, innerRadius);
    CGContextEOClip(context);
    CGFloat w = rect.size.width, h = rect.size.height;
    CGContextTranslateCTM(context, (w * scale - w) * -0.5f, (h * scale - h) * -0.5f);
    CGContextScaleCTM(context, scale, scale);
    CGContextDrawImage(context, rect, image);
    CGContextRestoreGState(context);
}

void KBulgeImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGFloat m = std::min(size.width, size.height);
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        auto radius = [&](int i) { return m * 0.5f - (m * 0.5f / 150) * CGFloat(i); };
        // Each draw may leave out what the next circle covers wholly.
        const bool opaque = KImageCommandDrawsOpaquely(context, bitmap);
        auto covered = [&](int next) { return opaque && next < 150 ? radius(next) - kImageCommandCoveredMargin : 0; };
        CGContextSaveGState(context);
        if (opaque) {
            CGContextAddRect(context, rect);
            KImageCommandAddRing(context, CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect)), covered(0), 0);
            CGContextEOClip(context);
        }
        CGContextDrawImage(context, rect, bitmap);
        CGContextRestoreGState(context);
        for (int i = 0; i < 150; ++i) {
            KDrawImageScaledInRing(context, rect, bitmap, radius(i), covered(i + 1), 1 + CGFloat(i) * 0.013333334f);
        }
    }));
}
