#pragma once
// A swirl: the image, then ever smaller circles about its middle, each showing the image turned a little
// further (the outermost not at all), until the radius runs out.

#include <vector>

#include "Kestrel/Image/Command/KImageCommand.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"

class KSpinImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KSpinImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KSpinImageCommand() = default;
};

// One of the spin's circles: its radius about the picture's middle, and the turn of the picture inside it.
struct KSpinCircle {
    CGFloat radius, angle;
};
// The spin's circles for a picture of the size, from the outermost (half its shorter side, unturned) in.
std::vector<KSpinCircle> KSpinImageCommandCircles(CGSize size);
