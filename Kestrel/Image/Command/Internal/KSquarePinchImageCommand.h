#pragma once
// A pinch: the image, then 150 nested squares about its middle, each showing the image shrunk about the
// middle a little more (to 0.2053 of its size in the innermost).

#include "Kestrel/Image/Command/KImageCommand.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"

class KSquarePinchImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KSquarePinchImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KSquarePinchImageCommand() = default;
};

// The pinch's squares about the picture's middle: how many, the side of square i for a picture of the
// size (the first the picture's shorter side, down to 0 at i = kSquarePinchSquares), and how much the
// picture inside square i is shrunk.
inline constexpr int kSquarePinchSquares = 150;
CGFloat KSquarePinchImageCommandSide(CGSize size, int i);
CGFloat KSquarePinchImageCommandScale(int i);
