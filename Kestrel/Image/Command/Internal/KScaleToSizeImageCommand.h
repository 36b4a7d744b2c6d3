#pragma once
// Scales the upright image to exactly the size option (points of the result), stretching it when the
// aspect ratios differ. A size without area gives no image.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KScaleToSizeImageCommandSizeOption;

class KScaleToSizeImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KScaleToSizeImageCommand, KImageCommand)
    // The size option (NSValue of a CGSize), required.
    void init() override;
    void applyCommand() override;

protected:
    KScaleToSizeImageCommand() = default;
};
