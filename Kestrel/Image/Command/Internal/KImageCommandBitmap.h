#pragma once
// What the concrete image commands share: the before image's bitmap turned upright, bitmap contexts of
// an image's point size in the two pixel layouts the commands use, and the image made from a context.

#include <cstdint>
#include <functional>

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/UIKit/UIKitFwd.h"

// The image's bitmap with its orientation applied (the bitmap itself for an upright image); nil for an
// image without a bitmap.
CGImageRef KUprightBitmapOfImage(const Ref<UIImage>& image);
// A bitmap context of the size's whole pixels (truncated), 8 bits per component, 4 x width bytes per
// row, device RGB, in the layout of the bitmap information; nil when that leaves no pixel.
CGContextRef KImageCommandBitmapContext(CGSize size, uint32_t bitmapInfo);
// The effects' context: premultiplied alpha last, 32-bit big-endian (red, green, blue, alpha bytes),
// high interpolation quality.
CGContextRef KImageCommandEffectContext(CGSize size);
// The drawing of a context that is drawn into no more, as an image of scale 1, orientation up (sharing
// the context's pixels); nil for a nil context.
Ref<UIImage> KImageFromBitmapContext(const CGContextRef& context);
// The effects' common frame: makes the effects' context of the image's point size, lets draw paint
// into it with the image's upright bitmap, and answers the drawing as an image of scale 1; nil, without
// drawing, for an image of less than a pixel.
Ref<UIImage> KImageCommandDrawEffect(
    const Ref<UIImage>& image, const std::function<void(const CGContextRef& context, const CGImageRef& bitmap, CGSize size)>& draw);
// Whether a draw of the bitmap into the context replaces every pixel it covers wholly: the bitmap has no
// alpha, and the context paints unfaded in the normal blend mode. The nested effects then leave out
// what later draws cover wholly: the spin and the bulge out of their first draw of the whole picture
// (the compositor leaves out of each circle what the later, smaller ones hide), the pinch out of each
// square. The picture is the same, and each pixel is painted about once instead of once per ring.
bool KImageCommandDrawsOpaquely(const CGContextRef& context, const CGImageRef& bitmap);
// How far inside the next draw's edge the part left out begins (pixels of the effects' bitmaps), so
// that the pixels its antialiased edge touches are still painted underneath.
inline constexpr CGFloat kImageCommandCoveredMargin = 1.5f;
// Adds to the context's path a circle about the centre, less the circle of the inner radius when that
// is positive (clip with CGContextEOClip).
void KImageCommandAddRing(const CGContextRef& context, CGPoint centre, CGFloat radius, CGFloat innerRadius);
// Turns the context's drawing by the angle, or scales it by the factor, about the middle of a picture of
// the size, as the nested effects draw the picture inside each ring.
void KImageCommandTurnAboutMiddle(const CGContextRef& context, CGSize size, CGFloat angle);
void KImageCommandScaleAboutMiddle(const CGContextRef& context, CGSize size, CGFloat scale);

// The rectangle of points of the image in its pixels (the rectangle times the image's scale).
CGRect KImagePixelRectForPointRect(const Ref<UIImage>& image, CGRect rect);
