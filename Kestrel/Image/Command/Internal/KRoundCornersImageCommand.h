#pragma once
// Clips the image's corners to quarter ellipses of the corner size (horizontal and vertical radius);
// outside them the result is transparent. A corner size with a zero side keeps the whole rectangle.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KRoundCornersImageCommandCornerSizeOption;

class KRoundCornersImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KRoundCornersImageCommand, KImageCommand)
    // The corner size option (NSValue of a CGSize), default 5 x 5.
    void init() override;
    void applyCommand() override;

protected:
    KRoundCornersImageCommand() = default;
};
