#pragma once
// Paints skin over the top of a head and wipes the hair around it. Given the left and right temples and
// the top of the skull (points of the image, from its top left, y downwards) and a rectangle of forehead:
// the skull's curve through the three points is filled with the forehead's skin, blurred and stretched,
// and a band outside the curve is painted in the background colour, fading out at its edge.

#include "Kestrel/Image/Command/KImageCommand.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/UIKit/UIKitFwd.h"

extern const Ref<NSString> KBaldPersonImageCommandBackgroundColorOption;
extern const Ref<NSString> KBaldPersonImageCommandLeftTemplePointOption;
extern const Ref<NSString> KBaldPersonImageCommandRightTemplePointOption;
extern const Ref<NSString> KBaldPersonImageCommandSkullTopPointOption;
extern const Ref<NSString> KBaldPersonImageCommandForeheadRectOption;

class KBaldPersonImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KBaldPersonImageCommand, KImageCommand)
    // The background colour (UIColor), the three points (NSValue of a CGPoint) and the forehead
    // rectangle (NSValue of a CGRect), all required.
    void init() override;
    // Paints the band outside the skull's curve in the background colour, opaque up to a distance from
    // a centre 50 points above the left temple's level and fading beyond.
    void removeHairNotOnSkull(const CGContextRef& context);
    // Fills the skull's curve with the skin, stretched over the curve's bounding box (control points
    // included).
    void replaceHairOnSkullWithSkin(const CGContextRef& context);
    // The forehead rectangle of the image, blurred twice.
    Ref<UIImage> loadForeheadSkinImage();
    void applyCommand() override;
    // A point of the image's coordinates in the bitmap's (y upwards).
    CGPoint transformPointToCoordinateSpace(CGPoint point);

protected:
    KBaldPersonImageCommand() = default;

private:
    // The curve from the left temple over the skull's top to the right temple, as the bitmap has them.
    void addSkullCurve(const Ref<CGMutablePath>& path, CGPoint left, CGPoint top, CGPoint right);
};
