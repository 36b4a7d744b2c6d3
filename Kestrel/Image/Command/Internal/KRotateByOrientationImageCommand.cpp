/*
 * Redraws a bitmap upright as its orientation value says. The canvas gets the bitmap's pixel size,
 * with width and height swapped for quarter turns. A per-orientation transform is composed with a
 * flip of the UIKit image context, and the bitmap is drawn once through both; the context's image
 * becomes the result.
 */
#include "Kestrel/Image/Command/Internal/KRotateByOrientationImageCommand.h"

#include <numbers>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KRotateByOrientationImageCommandOrientationOption =
    ns("KRotateByOrientationImageCommandOrientationOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KRotateByOrientationImageCommand)

void KRotateByOrientationImageCommand::init() {
    KImageCommand::init();
    // Optional, default 0 (up).
    addOption(KRotateByOrientationImageCommandOrientationOption, NSNumber::classObject(), false, NSNumber::numberWithInt(0));
}

void KRotateByOrientationImageCommand::applyCommand() {
    // The number is read as a double and truncated to the orientation value.
    int value = static_cast<int>(doubleOption(KRotateByOrientationImageCommandOrientationOption));
    CGImageRef bitmap = beforeImage()->CGImage();
    // Up, or no bitmap, needs no redraw: the bitmap, even a nil one, is wrapped as it is.
    if (value == UIImageOrientationUp || !bitmap) {
        setAfterImage(UIImage::imageWithCGImage(bitmap));
        return;
    }
    K_ASSERT(value > 0 && value <= 7, "false");

    // Pixel sizes, so the result does not depend on the image's scale.
    auto w = CGFloat(CGImageGetWidth(bitmap)), h = CGFloat(CGImageGetHeight(bitmap));
    constexpr CGFloat pi = std::numbers::pi_v<CGFloat>;
    // Values 2, 3, 6 and 7 are left, right, left mirrored and right mirrored: the quarter turns,
    // which swap the sides.
    bool turned = value == 2 || value == 3 || value == 6 || value == 7;
    // A 640 × 480 bitmap shown right gives a 480 × 640 canvas.
    CGSize canvas = turned ? CGSizeMake(h, w) : CGSizeMake(w, h);
    // The transform that lays the bitmap out as it is shown. The mirrored quarter turns are the
    // transpose (left mirrored: the first row becomes the first column) and the transverse (right
    // mirrored: the first row becomes the last column, upwards).
    CGAffineTransform t = CGAffineTransformIdentity;
    switch (value) {
        case UIImageOrientationDown:
            // (x, y) maps to (w − x, h − y).
            t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(w, h), pi);
            break;
        case UIImageOrientationLeft:
            // (x, y) maps to (y, w − x), inside the h × w canvas.
            t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(0, w), 3 * pi / 2);
            break;
        case UIImageOrientationRight:
            // (x, y) maps to (h − y, x), inside the h × w canvas.
            t = CGAffineTransformRotate(CGAffineTransformMakeTranslation(h, 0), pi / 2);
            break;
        case UIImageOrientationUpMirrored:
            // (x, y) maps to (w − x, y).
            t = CGAffineTransformScale(CGAffineTransformMakeTranslation(w, 0), -1, 1);
            break;
        case UIImageOrientationDownMirrored:
            // (x, y) maps to (x, h − y).
            t = CGAffineTransformScale(CGAffineTransformMakeTranslation(0, h), 1, -1);
            break;
        case UIImageOrientationLeftMirrored:
            // The rotation is applied first, then the mirror: (x, y) becomes (−y, x) and then (y,
            // x).
            t = CGAffineTransformRotate(CGAffineTransformMakeScale(-1, 1), pi / 2);
            break;
        case UIImageOrientationRightMirrored:
            // (x, y) becomes (y, −x) after the rotation, then (h − y, w − x) after the scale and
            // translation.
            t = CGAffineTransformRotate(CGAffineTransformScale(CGAffineTransformMakeTranslation(h, w), -1, 1), 3 * pi / 2);
            break;
        default: break;
    }

    // UIGraphicsBeginImageContext makes an opaque-off context at scale 1, whose drawing runs with
    // y downwards.
    UIGraphicsBeginImageContext(canvas);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Quarter-turned canvases are mirrored across their width (x becomes h − x); the others are
    // flipped across their height (y becomes h − y).
    if (turned) {
        CGContextScaleCTM(context, -1, 1);
        CGContextTranslateCTM(context, -h, 0);
    } else {
        CGContextScaleCTM(context, 1, -1);
        CGContextTranslateCTM(context, 0, -h);
    }
    // Concatenated last, so t acts on the bitmap's coordinates before the flip.
    CGContextConcatCTM(context, t);
    CGContextDrawImage(context, CGRectMake(0, 0, w, h), bitmap);
    // The image is taken before UIGraphicsEndImageContext removes the context.
    setAfterImage(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
}
