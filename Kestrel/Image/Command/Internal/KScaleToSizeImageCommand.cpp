/*
 * Stretches the upright before image to exactly the size option in a UIKit image context. It gives
 * nil when the image has no upright bitmap or the size has no area.
 */
#include "Kestrel/Image/Command/Internal/KScaleToSizeImageCommand.h"

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KScaleToSizeImageCommandSizeOption = ns("KScaleToSizeImageCommandSizeOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KScaleToSizeImageCommand)

void KScaleToSizeImageCommand::init() {
    KImageCommand::init();
    addOption(KScaleToSizeImageCommandSizeOption, NSValue::classObject(), true, nullptr);
}

void KScaleToSizeImageCommand::applyCommand() {
    CGSize size = sizeOption(KScaleToSizeImageCommandSizeOption);
    CGImageRef upright = KUprightBitmapOfImage(beforeImage());
    // Written as a negated conjunction so that NaN sides are refused too.
    if (!upright || !(size.width > 0 && size.height > 0)) {
        setAfterImage(nullptr);
        return;
    }
    UIGraphicsBeginImageContext(size);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    // Core Graphics draws images bottom-up, while the UIKit context is top-down; without this flip
    // the result would be upside down.
    CGContextTranslateCTM(context, 0, size.height);
    CGContextScaleCTM(context, 1, -1);
    // CGRectIntegral rounds outward, so 10.4 x 20.6 is drawn as 11 x 21.
    CGContextDrawImage(context, CGRectIntegral(CGRectMake(0, 0, size.width, size.height)), upright);
    // The image is taken before the context is ended, which discards it.
    setAfterImage(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}
