#pragma once
// Bitmap images: premultiplied 32-bit ARGB pixels in a Cairo image surface, rows from the top. Images
// are immutable once made; drawing contexts make new ones.

#include <cstdint>
#include <optional>

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

// Pixel layouts of bitmap contexts. Every bitmap context draws premultiplied 32-bit pixels; the alpha
// information (alpha first or last) and the byte order (32-bit big-endian, the default, or little-endian)
// say how its bytes lie in memory, as CGBitmapContextGetData gives them: premultiplied last with the
// big-endian order (0x4001) is red, green, blue, alpha; premultiplied first with the default order (2) is
// alpha, red, green, blue. The alpha information None and the skip values read as first or last.
enum CGBitmapInfo : uint32_t {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapByteOrder32Little = 2 << 12,
    kCGBitmapByteOrder32Big = 4 << 12,
    kCGBitmapByteOrderMask = 0x7000,
};

typedef struct _cairo_surface cairo_surface_t;

// The largest bitmap that is decoded or drawn into: Cairo's own limit of 32767 pixels a side, and 2^26
// pixels (64 megapixels, 256 MiB) in all, five times a camera photograph. Sizes come from outside (a
// picture's header, a view's frame in the configuration), and a few bytes may claim any size.
inline constexpr uint64_t kCGBitmapMaximumSide = 32767;
inline constexpr uint64_t kCGBitmapMaximumPixels = uint64_t(1) << 26;

// Whether a bitmap of width x height pixels is within those bounds, with neither side 0. When it is not
// and what is given ("CGImage: a PNG picture"), a log line says what was refused.
bool CGBitmapSizeIsAllowed(uint64_t width, uint64_t height, const char* what = nullptr);

struct CGBitmapPixels {
    int width;
    int height;
};
// The pixels of a bitmap of the size in points at the scale: each side rounded up, at least 1. Nothing,
// after a log line naming what the bitmap is for ("CALayer: a backing store"), when the size or the scale is
// not finite, a side is negative, the scale is not positive, or the bitmap would be past the bounds: the one
// place where a bitmap's size in points becomes whole pixels.
std::optional<CGBitmapPixels> CGBitmapPixelSize(CGSize size, CGFloat scale, const char* what);

// What a picture from outside is decoded for: a view that shows it scaled to fill `fit` pixels. A picture
// wider or taller than that is shrunk, each direction on its own (the view stretches it so anyway), to at
// most the fit while it is decoded: JPEG data through libjpeg's scaled decoding, any data by averaging
// the pixels that each kept pixel covers as the rows come, so that the whole picture is never held in
// memory. A picture that would keep more than maximumPixels is refused, with a log line, before anything
// is decoded.
// A target that keeps proportions shrinks a picture that would keep more than maximumPixels further, by
// one factor in both directions, to within them (each side at least 1) rather than refusing it.
struct CGImageDecodeTarget {
    CGBitmapPixels fit;
    uint64_t maximumPixels = kCGBitmapMaximumPixels;
    bool keepsProportions = false;
};

// A picture from outside that no view sizes (an image of the configuration, a file or page that a URL
// names, a person's image) keeps at most this many pixels: 4 megapixels, 16 MiB decoded, more than a
// full screen at the largest scale.
inline constexpr uint64_t kCGImageOutsidePictureMaximumPixels = uint64_t(1) << 22;

// The target of a picture from outside that no view sizes: a larger one is shrunk, its proportions kept,
// to at most maximumPixels as it is decoded.
inline CGImageDecodeTarget CGImageDecodeTargetWithin(uint64_t maximumPixels = kCGImageOutsidePictureMaximumPixels) {
    return {{int(kCGBitmapMaximumSide), int(kCGBitmapMaximumSide)}, maximumPixels, true};
}

// The working memory libjpeg may take for one picture beside the decoded pixels: a progressive JPEG keeps
// every coefficient of the picture until its last scan (about 3 bytes a pixel). More is refused with a
// log line; 64 MiB takes a progressive photograph of 20 megapixels.
inline constexpr long kCGImageJPEGWorkingMemory = 64L << 20;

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
    // Decodes PNG or JPEG data; nil when the data holds neither. The picture's size is read from its header
    // first: past the bitmap bounds it is refused, with a log line, before anything is decoded; so is a
    // JPEG picture that needs more than kCGImageJPEGWorkingMemory.
    static Ref<CGImage> imageWithData(const Ref<NSData>& data);
    // The same, decoded for the target (see CGImageDecodeTarget).
    static Ref<CGImage> imageWithData(const Ref<NSData>& data, const CGImageDecodeTarget& target);

    size_t width() const;
    size_t height() const;
    // kCGImageAlphaNoneSkipFirst for a bitmap without alpha (decoded JPEG data, PNG data without
    // alpha), kCGImageAlphaPremultipliedFirst otherwise.
    CGBitmapInfo alphaInfo() const;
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
inline CGBitmapInfo CGImageGetAlphaInfo(const CGImageRef& image) {
    return image ? image->alphaInfo() : kCGImageAlphaNone;
}
inline CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
    return image ? image->imageInRect(rect) : nullptr;
}
