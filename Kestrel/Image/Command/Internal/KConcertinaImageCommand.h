#pragma once
// A zigzag fold: 20 vertical strips, each showing the image sheared up or down about the strip's middle,
// neighbours in opposite directions; what no strip covers stays transparent.

#include "Kestrel/Image/Command/KImageCommand.h"

class KConcertinaImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KConcertinaImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KConcertinaImageCommand() = default;
};
