#pragma once
// Shrinks the upright image into the size option, never enlarging it: whole (aspect fit), or, with the
// crop option, filling the size and cutting off the middle of what overflows (aspect fill).

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KFitToSizeImageCommandSizeOption;
extern const Ref<NSString> KFitToSizeImageCommandShouldCropOption;

class KScaleToSizeImageCommand;

class KFitToSizeImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KFitToSizeImageCommand, KImageCommand)
    // The size option (NSValue of a CGSize), required; the crop option (NSNumber, BOOL), default NO.
    void init() override;
    void applyCommand() override;

    // The image scaled by the factor, then cut to the size about its middle.
    Ref<UIImage> newImageAfterResizingImageToAspectFillScaleInRectOfSize(const Ref<UIImage>& image, float scale,
                                                                          CGSize size);
    // The image scaled by the factor.
    Ref<UIImage> newImageAfterResizingImageToAspectFitScale(const Ref<UIImage>& image, float scale);
    // A scale command with the image as its before image and the size as its size option.
    Ref<KScaleToSizeImageCommand> newScaleCommandForImageSize(const Ref<UIImage>& image, CGSize size);

protected:
    KFitToSizeImageCommand() = default;
};
