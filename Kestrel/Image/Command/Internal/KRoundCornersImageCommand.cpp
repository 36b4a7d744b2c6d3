/*
 * Clips the before image's corners to quarter ellipses of the corner size option and draws it
 * upright into a new bitmap, transparent outside the clip. The path is built in a coordinate space
 * scaled by the corner size, so each corner is drawn as a unit-radius arc. When no bitmap context
 * can be made, the after image is nil.
 */
#include "Kestrel/Image/Command/Internal/KRoundCornersImageCommand.h"

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KRoundCornersImageCommandCornerSizeOption = ns("KRoundCornersImageCommandCornerSizeOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KRoundCornersImageCommand)

void KRoundCornersImageCommand::init() {
    KImageCommand::init();
    addOption(KRoundCornersImageCommandCornerSizeOption, NSValue::classObject(), false,
              NSValue::valueWithCGSize(CGSizeMake(5, 5)));
}

void KRoundCornersImageCommand::applyCommand() {
    CGSize corner = sizeOption(KRoundCornersImageCommandCornerSizeOption);
    CGSize size = beforeImage()->size();
    CGFloat w = size.width, h = size.height;
    // Premultiplied alpha keeps the clipped-away corners transparent.
    CGContextRef context = KImageCommandBitmapContext(size, kCGImageAlphaPremultipliedFirst);
    if (!context) {
        setAfterImage(nullptr);
        return;
    }
    CGRect rect = CGRectMake(0, 0, w, h);
    CGContextBeginPath(context);
    // A zero side cannot be scaled by, so the whole rectangle stays.
    if (corner.width == 0 || corner.height == 0) {
        CGContextAddRect(context, rect);
    } else {
        // In a space scaled by the corner size every corner is a quarter circle of radius 1.
        CGContextSaveGState(context);
        CGContextTranslateCTM(context, CGRectGetMinX(rect), CGRectGetMinY(rect));
        CGContextScaleCTM(context, corner.width, corner.height);
        // For example, a 100 x 50 image with corners of 10 x 5 gives fw = fh = 10; the arcs then
        // meet at (5, 10) and (10, 5) in the scaled space.
        CGFloat fw = w / corner.width, fh = h / corner.height;
        CGContextMoveToPoint(context, fw, fh * 0.5f);
        CGContextAddArcToPoint(context, fw, fh, fw * 0.5f, fh, 1);
        CGContextAddArcToPoint(context, 0, fh, 0, fh * 0.5f, 1);
        CGContextAddArcToPoint(context, 0, 0, fw * 0.5f, 0, 1);
        CGContextAddArcToPoint(context, fw, 0, fw, fh * 0.5f, 1);
        CGContextClosePath(context);
        // The path survives the restore: its points were transformed when they were added, and the
        // current path is not part of the graphics state.
        CGContextRestoreGState(context);
    }
    CGContextClosePath(context);
    CGContextClip(context);
    CGContextDrawImage(context, rect, KUprightBitmapOfImage(beforeImage()));
    setAfterImage(KImageFromBitmapContext(context));
}
