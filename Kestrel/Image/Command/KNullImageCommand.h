#pragma once
// Hands the before image on unchanged: the after image is the before image itself.

#include "Kestrel/Image/Command/KImageCommand.h"

class KNullImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KNullImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KNullImageCommand() = default;
};
