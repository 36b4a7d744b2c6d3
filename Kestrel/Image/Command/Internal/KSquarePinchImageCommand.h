#pragma once
// A pinch: the image, then 150 nested squares about its middle, each showing the image shrunk about the
// middle a little more (to 0.2053 of its size in the innermost).

#include "Kestrel/Image/Command/KImageCommand.h"

class KSquarePinchImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KSquarePinchImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KSquarePinchImageCommand() = default;
};
