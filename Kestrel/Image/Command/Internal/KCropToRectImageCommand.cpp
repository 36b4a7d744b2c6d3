/*
 * Crops the before image. The rectangle option is read and rounded outwards, the upright bitmap is
 * cut with CGImageCreateWithImageInRect, and the piece is wrapped as an image.
 */
#include "Kestrel/Image/Command/Internal/KCropToRectImageCommand.h"

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KCropToRectImageCommandRectOption = ns("KCropToRectImageCommandRectOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KCropToRectImageCommand)

void KCropToRectImageCommand::init() {
    KImageCommand::init();
    // Required, with no default.
    addOption(KCropToRectImageCommandRectOption, NSValue::classObject(), true, nullptr);
}

void KCropToRectImageCommand::applyCommand() {
    CGRect rect = CGRectIntegral(rectOption(KCropToRectImageCommandRectOption));
    CGImageRef upright = KUprightBitmapOfImage(beforeImage());
    // CGImageCreateWithImageInRect clips the rectangle to the bitmap and returns null when they do
    // not meet.
    setAfterImage(UIImage::imageWithCGImage(CGImageCreateWithImageInRect(upright, rect)));
}
