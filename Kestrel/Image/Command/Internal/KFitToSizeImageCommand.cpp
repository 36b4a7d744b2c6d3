/*
 * Shrinks the upright image to fit a target size. Factors are worked out per axis, and from them
 * the image is either kept, scaled by the smaller factor, or, with crop, scaled by the larger
 * factor and cut about its middle. Scaling goes through a KScaleToSizeImageCommand built by
 * newScaleCommandForImageSize, and cutting through a KCropToRectImageCommand. A fresh sub-command
 * is made on each call.
 */
#include "Kestrel/Image/Command/Internal/KFitToSizeImageCommand.h"

#include <algorithm>

#include "Kestrel/Image/Command/Internal/KCropToRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRotateToOrientationUpImageCommand.h"
#include "Kestrel/Image/Command/Internal/KScaleToSizeImageCommand.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KFitToSizeImageCommandSizeOption = ns("KFitToSizeImageCommandSizeOption");
const Ref<NSString> KFitToSizeImageCommandShouldCropOption = ns("KFitToSizeImageCommandShouldCropOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KFitToSizeImageCommand)

void KFitToSizeImageCommand::init() {
    KImageCommand::init();
    addOption(KFitToSizeImageCommandSizeOption, NSValue::classObject(), true, nullptr);
    // Optional crop flag, false unless set.
    addOption(KFitToSizeImageCommandShouldCropOption, NSNumber::classObject(), false, NSNumber::numberWithBool(false));
}

void KFitToSizeImageCommand::applyCommand() {
    CGSize target = sizeOption(KFitToSizeImageCommandSizeOption);
    // Read as a number, so any nonzero value counts as crop.
    bool crop = doubleOption(KFitToSizeImageCommandShouldCropOption) != 0;
    Ref<UIImage> upright = afterImageOfCommand(KRotateToOrientationUpImageCommand::command(), beforeImage());
    // With no upright image there is nothing to scale, so the result is nil.
    if (!upright) {
        setAfterImage(nullptr);
        return;
    }
    CGSize size = upright->size();
    // A 400 × 300 image with target 200 × 200 gives sx 0.5 and sy ≈ 0.667.
    float sx = target.width / size.width, sy = target.height / size.height;
    // Both factors at least 1: the image already fits and is rewrapped over the same bitmap.
    if (sx >= 1 && sy >= 1) {
        setAfterImage(UIImage::imageWithCGImage(upright->CGImage()));
    } else if (sx != sy) {
        // For 400 × 300 into 200 × 200: without crop, scale 0.5 gives 200 × 150; with crop, scale
        // ≈ 0.667 gives about 267 × 200, cut from x ≈ 33.
        setAfterImage(crop ? newImageAfterResizingImageToAspectFillScaleInRectOfSize(upright, std::max(sx, sy), target)
                           : newImageAfterResizingImageToAspectFitScale(upright, std::min(sx, sy)));
    } else {
        // Equal factors mean the target has the image's aspect, so either factor scales it
        // exactly.
        setAfterImage(newImageAfterResizingImageToAspectFitScale(upright, sy));
    }
}

Ref<UIImage> KFitToSizeImageCommand::newImageAfterResizingImageToAspectFillScaleInRectOfSize(const Ref<UIImage>& image,
                                                                                              float scale, CGSize size) {
    // Scales first; a nil result stops before the crop.
    Ref<UIImage> scaled = newImageAfterResizingImageToAspectFitScale(image, scale);
    if (!scaled) return nullptr;
    CGSize own = image->size();
    // Half the overflow on each axis is cut away, keeping the middle: (266.7 − 200) × 0.5 ≈ 33.3
    // on x and 0 on y in the example above.
    CGRect middle = CGRectMake((own.width * scale - size.width) * 0.5f, (own.height * scale - size.height) * 0.5f,
                               size.width, size.height);
    auto cropCommand = KCropToRectImageCommand::command();
    cropCommand->setValueForOption(NSValue::valueWithCGRect(middle), KCropToRectImageCommandRectOption);
    return afterImageOfCommand(cropCommand, scaled);
}

Ref<UIImage> KFitToSizeImageCommand::newImageAfterResizingImageToAspectFitScale(const Ref<UIImage>& image, float scale) {
    // Scales from the image's point size, so each side is multiplied by the same factor.
    CGSize own = image->size();
    Ref<KScaleToSizeImageCommand> scaleCommand =
        newScaleCommandForImageSize(image, CGSizeMake(own.width * scale, own.height * scale));
    // The helper has already set the before image, so the result is read from the command itself.
    return scaleCommand->afterImage();
}

Ref<KScaleToSizeImageCommand> KFitToSizeImageCommand::newScaleCommandForImageSize(const Ref<UIImage>& image,
                                                                                   CGSize size) {
    auto scaleCommand = KScaleToSizeImageCommand::command();
    scaleCommand->setBeforeImage(image);
    scaleCommand->setValueForOption(NSValue::valueWithCGSize(size), KScaleToSizeImageCommandSizeOption);
    return scaleCommand;
}
