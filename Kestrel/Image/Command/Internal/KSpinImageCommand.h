#pragma once
// A swirl: the image, then ever smaller circles about its middle, each showing the image turned a little
// further (the outermost not at all), until the radius runs out.

#include "Kestrel/Image/Command/KImageCommand.h"

class KSpinImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KSpinImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KSpinImageCommand() = default;
};
