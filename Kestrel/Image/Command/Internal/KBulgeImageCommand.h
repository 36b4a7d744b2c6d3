#pragma once
// A bulge: the image, then 150 nested circles about its middle, each showing the image enlarged about the
// middle a little more (2.9867 times in the innermost).

#include "Kestrel/Image/Command/KImageCommand.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"

class KBulgeImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KBulgeImageCommand, KImageCommand)
    void applyCommand() override;

protected:
    KBulgeImageCommand() = default;
};

// Draws the image into the rectangle scaled by the factor about the rectangle's middle, inside the
// circle of the radius about that middle.
void KDrawImageScaledInCircle(const CGContextRef& context, CGRect rect, const CGImageRef& image, CGFloat radius,
                              CGFloat scale);

// The bulge's circles about the picture's middle: how many, the radius of circle i for a picture of the
// size (the first half the picture's shorter side), and how much the picture inside circle i is enlarged.
inline constexpr int kBulgeCircles = 150;
CGFloat KBulgeImageCommandRadius(CGSize size, int i);
CGFloat KBulgeImageCommandScale(int i);
