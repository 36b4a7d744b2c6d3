#pragma once
// Turns the before image upright by its own orientation: the rotate-by-orientation command with the
// image's orientation. The result has scale 1, orientation up, and the bitmap's size turned as shown.

#include "Kestrel/Image/Command/KImageCommand.h"

class KRotateToOrientationUpImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KRotateToOrientationUpImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KRotateToOrientationUpImageCommand() = default;
};
