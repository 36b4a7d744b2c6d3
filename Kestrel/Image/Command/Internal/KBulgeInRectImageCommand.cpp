/*
 * Bulges one rectangle of the picture. The rectangle is cut out of the upright picture with the
 * crop command, the piece is bulged with the bulge command, and then the whole picture is drawn
 * followed by the bulged piece in its place. The option is in points from the top left: the crop
 * takes it in pixels, while the final draw takes it in the effect bitmap's space, with y running
 * upwards.
 */
#include "Kestrel/Image/Command/Internal/KBulgeInRectImageCommand.h"

#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KCropToRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KBulgeInRectImageCommandRectOption = ns("KBulgeInRectImageCommandRectOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KBulgeInRectImageCommand)

void KBulgeInRectImageCommand::init() {
    KImageCommand::init();
    // The option is not required; without it the rectangle is zero.
    addOption(KBulgeInRectImageCommandRectOption, NSValue::classObject(), false, NSValue::valueWithCGRect(CGRectZero));
}

void KBulgeInRectImageCommand::applyCommand() {
    // Rounds outwards: (10.4, 5.6, 20, 20) becomes (10, 5, 21, 21), since the minimum edges are
    // floored and the maximum edges ceiled.
    CGRect part = CGRectIntegral(rectOption(KBulgeInRectImageCommandRectOption));
    // The crop is cut from the upright image's pixels, so the rectangle's points are turned into them.
    auto crop = KCropToRectImageCommand::command();
    crop->setValueForOption(NSValue::valueWithCGRect(KImagePixelRectForPointRect(beforeImage(), part)),
                            KCropToRectImageCommandRectOption);
    // The crop runs on the before image, and its result is handed to the bulge command as that
    // command's before image.
    Ref<UIImage> bulged = afterImageOfCommand(KBulgeImageCommand::command(), afterImageOfCommand(crop, beforeImage()));

    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), bitmap);
        // Maps y to height − y: for a 400-point high picture, the part (10, 50, 100, 80) lands at
        // (10, 270, 100, 80) in the bitmap.
        CGAffineTransform flip = CGAffineTransformScale(CGAffineTransformMakeTranslation(0, size.height), 1, -1);
        // Without a bulged image, the result is the picture drawn unchanged.
        if (bulged) CGContextDrawImage(context, CGRectApplyAffineTransform(part, flip), bulged->CGImage());
    }));
}
