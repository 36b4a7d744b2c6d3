#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"

#include <algorithm>
#include <numbers>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KBulgeImageCommand)

void KDrawImageScaledInCircle(const CGContextRef& context, CGRect rect, const CGImageRef& image, CGFloat radius,
                              CGFloat scale) {
    CGContextSaveGState(context);
    CGContextAddArc(context, CGRectGetMidX(rect), CGRectGetMidY(rect), radius, 0, 2 * std::numbers::pi_v<CGFloat>, 0);
    CGContextClip(context);
    CGFloat w = rect.size.width, h = rect.size.height;
    CGContextTranslateCTM(context, (w * scale - w) * -0.5f, (h * scale - h) * -0.5f);
    CGContextScaleCTM(context, scale, scale);
    CGContextDrawImage(context, rect, image);
    CGContextRestoreGState(context);
}

void KBulgeImageCommand::applyCommand() {
    CGSize size = beforeImage()->size();
    CGContextRef context = KImageCommandEffectContext(size);
    if (!context) {
        setAfterImage(nullptr);
        return;
    }
    CGImageRef bitmap = KUprightBitmapOfImage(beforeImage());
    CGFloat m = std::min(size.width, size.height);
    CGRect rect = CGRectMake(0, 0, size.width, size.height);
    CGContextDrawImage(context, rect, bitmap);
    for (int i = 0; i < 150; ++i) {
        KDrawImageScaledInCircle(context, rect, bitmap, m * 0.5f - (m * 0.5f / 150) * CGFloat(i),
                                 1 + CGFloat(i) * 0.013333334f);
    }
    setAfterImage(KImageFromBitmapContext(context));
}
