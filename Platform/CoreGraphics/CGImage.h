#pragma once
// Bitmap images: premultiplied 32-bit ARGB pixels in a Cairo image surface, rows from the top. Images
// are immutable once made; drawing contexts make new ones.

#include <cstdint>

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

typedef struct _cairo_surface cairo_surface_t;

class CGImage : public NSObject {
    K_CLASS(CGImage, NSObject)
    ~CGImage() override;

    // Takes over one reference to an image surface; nil when the surface is null or failed.
    static Ref<CGImage> imageWithSurface(cairo_surface_t* surface);
    // A copy of the pixels of another image surface.
    static Ref<CGImage> imageWithCopyOfSurface(cairo_surface_t* surface);
    // The pixels of an image surface that nothing draws into any more, shared rather than copied (takes
    // a reference of its own); nil when the surface is null or failed.
    static Ref<CGImage> imageSharingFinishedSurface(cairo_surface_t* surface);
    // Decodes PNG or JPEG data; nil when the data holds neither.
    static Ref<CGImage> imageWithData(const Ref<NSData>& data);

    size_t width() const;
    size_t height() const;
    cairo_surface_t* surface() const { return surface_; }
    // The straight (not premultiplied) colour of one pixel as 0xRRGGBBAA; 0 outside the image.
    uint32_t pixelAt(size_t x, size_t y) const;
    Ref<NSData> PNGRepresentation() const;
    // quality from 0 to 1.
    Ref<NSData> JPEGRepresentation(CGFloat quality) const;
    // The part of the image inside the rectangle (pixels), nil when they do not overlap.
    Ref<CGImage> imageInRect(CGRect rect) const;

protected:
    CGImage() = default;

private:
    cairo_surface_t* surface_ = nullptr;
};

inline size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
inline size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }
inline CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
    return image ? image->imageInRect(rect) : nullptr;
}
