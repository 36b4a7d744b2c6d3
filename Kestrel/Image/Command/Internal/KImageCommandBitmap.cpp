/*
 * Bitmap plumbing for the commands: the upright bitmap, contexts in two layouts, and the effect
 * frame, which makes the context, runs the draw closure and then wraps the context's pixels as the
 * image. Because that image shares the context's surface, the wrapping has to come after all
 * drawing. The ring, turn and scale helpers set up the clip and transform that the nested effects
 * draw through.
 */
#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"

#include <numbers>

#include "Kestrel/Image/Command/Internal/KRotateToOrientationUpImageCommand.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIImage.h"

// Gives the upright bitmap of an image. An up image gives its own bitmap with no redraw; any other
// orientation is redrawn through the rotate command.
CGImageRef KUprightBitmapOfImage(const Ref<UIImage>& image) {
    if (!image || !image->CGImage()) return nullptr;
    if (image->imageOrientation() == UIImageOrientationUp) return image->CGImage();
    auto rotate = KRotateToOrientationUpImageCommand::command();
    rotate->setBeforeImage(image);
    Ref<UIImage> upright = rotate->afterImage();
    return upright ? upright->CGImage() : nullptr;
}

CGContextRef KImageCommandBitmapContext(CGSize size, uint32_t bitmapInfo) {
    // Written as a negated ≥ test so that a NaN size fails too; a 0.5 × 100 size gives nil.
    if (!(size.width >= 1 && size.height >= 1)) return nullptr;
    // Truncates: 100.7 points become 100 pixels.
    auto width = static_cast<size_t>(size.width), height = static_cast<size_t>(size.height);
    // Four 8-bit components per pixel, so a 100-pixel row takes 400 bytes.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 4 * width, CGColorSpaceCreateDeviceRGB(), bitmapInfo);
    // The commands draw the picture through clip paths (rings, rounded corners): painted by spans.
    if (context) context->setDrawsClippedImagesBySpans(true);
    return context;
}

CGContextRef KImageCommandEffectContext(CGSize size) {
    CGContextRef context = KImageCommandBitmapContext(size, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    if (!context) return nullptr;
    // The effects draw the picture scaled and turned, so resampling is set to high quality.
    CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    // The effects draw the image through a clip a hundred times or more: painted together, band by band.
    context->setKeepsClippedImageDraws(true);
    return context;
}

Ref<UIImage> KImageCommandDrawEffect(
    const Ref<UIImage>& image, const std::function<void(const CGContextRef& context, const CGImageRef& bitmap, CGSize size)>& draw) {
    // The point size, not the pixel size: a 2x image of 100 × 100 points gives a 100 × 100 pixel
    // bitmap, and the effect's result has scale 1.
    CGSize size = image->size();
    CGContextRef context = KImageCommandEffectContext(size);
    if (!context) return nullptr;
    // The bitmap handed to draw is nil when no upright bitmap exists.
    draw(context, KUprightBitmapOfImage(image), size);
    return KImageFromBitmapContext(context);
}

Ref<UIImage> KImageFromBitmapContext(const CGContextRef& context) {
    // The command draws no more into its context, so the image takes the pixels without a copy.
    return context ? UIImage::imageWithCGImage(CGImage::imageSharingFinishedSurface(context->surface())) : nullptr;
}

CGRect KImagePixelRectForPointRect(const Ref<UIImage>& image, CGRect rect) {
    // A nil image counts as scale 1. At scale 2, (10, 20, 30, 40) becomes (20, 40, 60, 80).
    CGFloat scale = image ? image->scale() : 1;
    return CGRectMake(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale);
}

bool KImageCommandDrawsOpaquely(const CGContextRef& context, const CGImageRef& bitmap) {
    uint32_t alpha = CGImageGetAlphaInfo(bitmap);
    // Only the no-alpha skip layouts qualify, and only when the context draws at full alpha with
    // the normal blend; any other case counts as not opaque.
    return (alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast) &&
           context->state().alpha == 1 && context->state().blendMode == kCGBlendModeNormal;
}

void KImageCommandAddRing(const CGContextRef& context, CGPoint centre, CGFloat radius, CGFloat innerRadius) {
    constexpr CGFloat turn = 2 * std::numbers::pi_v<CGFloat>;
    CGContextAddArc(context, centre.x, centre.y, radius, 0, turn, 0);
    if (innerRadius <= 0) return;
    // Closing the outer circle and moving to the inner one's start keeps the inner circle a
    // separate subpath. Under the even-odd clip it then becomes a hole: radius 100 with inner
    // radius 60 leaves a band 40 wide.
    CGContextClosePath(context);
    CGContextMoveToPoint(context, centre.x + innerRadius, centre.y);
    CGContextAddArc(context, centre.x, centre.y, innerRadius, 0, turn, 0);
}

void KImageCommandTurnAboutMiddle(const CGContextRef& context, CGSize size, CGFloat angle) {
    CGContextTranslateCTM(context, size.width * 0.5f, size.height * 0.5f);
    CGContextRotateCTM(context, angle);
    // Moving to the middle, turning, and moving back makes the middle the fixed point of the
    // rotation.
    CGContextTranslateCTM(context, -size.width * 0.5f, -size.height * 0.5f);
}

void KImageCommandScaleAboutMiddle(const CGContextRef& context, CGSize size, CGFloat scale) {
    CGFloat w = size.width, h = size.height;
    // For w 200 and scale 2, x 100 scales to 200 and the translation of −100 brings it back to
    // 100, so the middle stays in place.
    CGContextTranslateCTM(context, (w * scale - w) * -0.5f, (h * scale - h) * -0.5f);
    CGContextScaleCTM(context, scale, scale);
}
