#pragma once
// Cuts a rectangle out of the upright image: the rectangle option, rounded outwards to whole pixels, in
// the upright image's pixels from its top left, clipped to the image. A rectangle that does not meet
// the image gives no image.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KCropToRectImageCommandRectOption;

class KCropToRectImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KCropToRectImageCommand, KImageCommand)
    // The rectangle option (NSValue of a CGRect), required.
    void init() override;
    void applyCommand() override;

protected:
    KCropToRectImageCommand() = default;
};
