#include "Kestrel/Image/Command/Internal/KSquarePinchImageCommand.h"

#include <algorithm>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KSquarePinchImageCommand)

void KSquarePinchImageCommand::applyCommand() {
    CGSize size = beforeImage()->size();
    CGContextRef context = KImageCommandEffectContext(size);
    if (!context) {
        setAfterImage(nullptr);
        return;
    }
    CGImageRef bitmap = KUprightBitmapOfImage(beforeImage());
    CGFloat w = size.width, h = size.height, m = std::min(w, h);
    CGRect rect = CGRectMake(0, 0, w, h);
    CGContextDrawImage(context, rect, bitmap);
    for (int i = 0; i < 150; ++i) {
        CGContextSaveGState(context);
        CGFloat side = (m * 0.5f - (m * 0.5f / 150) * CGFloat(i)) * 2;
        CGContextClipToRect(context, CGRectMake((w - side) * 0.5f, (h - side) * 0.5f, side, side));
        CGFloat k = 1 - CGFloat(i) * 0.0053333333f;
        CGContextTranslateCTM(context, (w * k - w) * -0.5f, (h * k - h) * -0.5f);
        CGContextScaleCTM(context, k, k);
        CGContextDrawImage(context, rect, bitmap);
        CGContextRestoreGState(context);
    }
    setAfterImage(KImageFromBitmapContext(context));
}
