/*
 * An image command that draws the original image and then reshapes the head region. The area under
 * a dome through the two temple points and the skull-top point is painted with a crop of the
 * forehead, blurred twice. A band just outside that dome, 35% of the image's shorter side wide, is
 * painted with a radial gradient of the background colour that fades to transparent. Option points
 * have y growing downward and are flipped against the image height before drawing.
 */
#include "Kestrel/Image/Command/Internal/KBaldPersonImageCommand.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Image/Command/Internal/KCropToRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Kestrel/Image/Command/Internal/KSimpleBlurImageCommand.h"
#include "Kestrel/Image/Command/KMultipleImageCommand.h"
#include "Kestrel/Image/Command/KRepetitiveImageCommand.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGGradient.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KBaldPersonImageCommandBackgroundColorOption = ns("KBaldPersonImageCommandBackgroundColorOption");
const Ref<NSString> KBaldPersonImageCommandLeftTemplePointOption = ns("KBaldPersonImageCommandLeftTemplePointOption");
const Ref<NSString> KBaldPersonImageCommandRightTemplePointOption = ns("KBaldPersonImageCommandRightTemplePointOption");
const Ref<NSString> KBaldPersonImageCommandSkullTopPointOption = ns("KBaldPersonImageCommandSkullTopPointOption");
const Ref<NSString> KBaldPersonImageCommandForeheadRectOption = ns("KBaldPersonImageCommandForeheadRectOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KBaldPersonImageCommand)

void KBaldPersonImageCommand::init() {
    KImageCommand::init();
    addOption(KBaldPersonImageCommandBackgroundColorOption, UIColor::classObject(), true, nullptr);
    for (const auto& point : {KBaldPersonImageCommandLeftTemplePointOption, KBaldPersonImageCommandRightTemplePointOption,
                              KBaldPersonImageCommandSkullTopPointOption}) {
        addOption(point, NSValue::classObject(), true, nullptr);
    }
    addOption(KBaldPersonImageCommandForeheadRectOption, NSValue::classObject(), true, nullptr);
}

// Flips y against the height in points. In a 400-point-high image, (120, 100) becomes (120, 300),
// so points whose y grows downward land correctly where y grows upward.
CGPoint KBaldPersonImageCommand::transformPointToCoordinateSpace(CGPoint point) {
    return CGPointMake(point.x, beforeImage()->size().height - point.y);
}

// Two quadratic curves with control points (left.x, top.y) and (right.x, top.y) form a dome from
// the left temple over the top to the right temple. The path is left open at the right temple so
// that callers can continue it.
void KBaldPersonImageCommand::addSkullCurve(const Ref<CGMutablePath>& path, CGPoint left, CGPoint top, CGPoint right) {
    CGPathMoveToPoint(path, nullptr, left.x, left.y);
    CGPathAddQuadCurveToPoint(path, nullptr, left.x, top.y, top.x, top.y);
    CGPathAddQuadCurveToPoint(path, nullptr, right.x, top.y, right.x, right.y);
}

void KBaldPersonImageCommand::replaceHairOnSkullWithSkin(const CGContextRef& context) {
    CGPoint left = transformPointToCoordinateSpace(pointOption(KBaldPersonImageCommandLeftTemplePointOption));
    CGPoint right = transformPointToCoordinateSpace(pointOption(KBaldPersonImageCommandRightTemplePointOption));
    CGPoint top = transformPointToCoordinateSpace(pointOption(KBaldPersonImageCommandSkullTopPointOption));
    CGContextSaveGState(context);
    auto skull = CGPathCreateMutable();
    addSkullCurve(skull, left, top, right);
    // A straight chord back to the left temple closes the dome. The clip is then the area between
    // the curve and the line joining the temples.
    CGPathAddLineToPoint(skull, nullptr, left.x, left.y);
    CGContextAddPath(context, skull);
    CGContextClip(context);
    if (Ref<UIImage> skin = loadForeheadSkinImage()) {
        // The blurred patch is stretched over the dome's bounding box and the clip trims it to the
        // dome. If no image comes back, the original stays under the dome.
        CGContextDrawImage(context, CGPathGetBoundingBox(skull), skin->CGImage());
    }
    CGContextRestoreGState(context);
}

Ref<UIImage> KBaldPersonImageCommand::loadForeheadSkinImage() {
    // The crop works in the upright image's pixels, so the rectangle's points are turned into them.
    auto crop = KCropToRectImageCommand::command();
    crop->setValueForOption(
        NSValue::valueWithCGRect(KImagePixelRectForPointRect(beforeImage(), rectOption(KBaldPersonImageCommandForeheadRectOption))),
        KCropToRectImageCommandRectOption);
    // The multiple command runs the crop and then the twice-repeated blur, in that order, on the
    // original image.
    auto blurTwice = KRepetitiveImageCommand::command();
    blurTwice->setValueForOption(NSNumber::numberWithInt(2), KRepetitiveImageCommandRepeatCountOption);
    blurTwice->setSubCommand(KSimpleBlurImageCommand::command());
    auto skin = KMultipleImageCommand::command();
    skin->setSubCommands(NSArray::arrayWithObjects({crop, blurTwice}));
    return afterImageOfCommand(skin, beforeImage());
}

void KBaldPersonImageCommand::removeHairNotOnSkull(const CGContextRef& context) {
    CGPoint left = transformPointToCoordinateSpace(pointOption(KBaldPersonImageCommandLeftTemplePointOption));
    CGPoint right = transformPointToCoordinateSpace(pointOption(KBaldPersonImageCommandRightTemplePointOption));
    CGPoint top = transformPointToCoordinateSpace(pointOption(KBaldPersonImageCommandSkullTopPointOption));
    CGSize size = beforeImage()->size();
    // The band width is 35% of the shorter side. A 400×600 image gives c = 140.
    CGFloat c = std::min(size.width, size.height) * 0.35f;
    CGContextSaveGState(context);
    // The band of width c along the outer side of the skull's curve.
    auto band = CGPathCreateMutable();
    addSkullCurve(band, left, top, right);
    // The outer edge runs out by c at the right temple, over a dome raised by c, and down to the
    // left temple's outer point. It then returns to the left temple, so the closed band wraps the
    // skull curve.
    CGPathAddLineToPoint(band, nullptr, right.x + c, right.y);
    CGPathAddQuadCurveToPoint(band, nullptr, right.x + c, top.y + c, top.x, top.y + c);
    CGPathAddQuadCurveToPoint(band, nullptr, left.x - c, top.y + c, left.x - c, left.y);
    CGPathAddLineToPoint(band, nullptr, left.x, left.y);
    CGContextAddPath(context, band);
    CGContextClip(context);

    // A colour that gives no components paints black rather than undefined values.
    CGFloat red = 0, green = 0, blue = 0;
    redGreenBlueAlpha(as<UIColor>(valueForOption(KBaldPersonImageCommandBackgroundColorOption)), &red, &green, &blue,
                      nullptr);
    // The gradient starts at the background colour fully opaque and ends at the same colour with
    // alpha 0.
    const CGFloat components[] = {red, green, blue, 1, red, green, blue, 0};
    // The gradient stays solid to 65% of the radius and fades out from there to the edge.
    const CGFloat locations[] = {0.65f, 1.0f};
    CGGradientRef gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), components, locations, 2);
    // The centre sits above the left temple by 50 points, since y grows upward here.
    CGPoint centre = CGPointMake(top.x, left.y + 50);
    // centre.x equals top.x, so reach is the vertical distance to the band's outer top. With
    // left.y 300, top.y 450 and c 140, reach = 590 − 350 = 240, and the radius 240/0.65 ≈ 369 puts
    // the 65% stop exactly at that point.
    CGFloat reach = std::hypot(centre.x - top.x, centre.y - (top.y + c));
    // Past the radius, the end colour, which is transparent, keeps being drawn.
    CGContextDrawRadialGradient(context, gradient, centre, 0, centre, reach / 0.65f, kCGGradientDrawsAfterEndLocation);
    CGContextRestoreGState(context);
}

void KBaldPersonImageCommand::applyCommand() {
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        // The original goes down first because both steps paint over it. Without a bitmap, the
        // effects are drawn with no original beneath them.
        if (bitmap) CGContextDrawImage(context, CGRectMake(0, 0, size.width, size.height), bitmap);
        replaceHairOnSkullWithSkin(context);
        removeHairNotOnSkull(context);
    }));
}
