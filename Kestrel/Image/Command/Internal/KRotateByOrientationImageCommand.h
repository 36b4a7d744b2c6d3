#pragma once
// Redraws the before image's bitmap as an image orientation value (0 to 7, UIImageOrientation) says the
// bitmap is to be shown: the result is the picture as a person sees it, upright, of scale 1.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KRotateByOrientationImageCommandOrientationOption;

class KRotateByOrientationImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KRotateByOrientationImageCommand, KImageCommand)
    // The orientation option (NSNumber, default 0: up).
    void init() override;
    // 0 gives an image over the same bitmap; a value outside 0 to 7 fails an internal assertion.
    void applyCommand() override;

protected:
    KRotateByOrientationImageCommand() = default;
};
