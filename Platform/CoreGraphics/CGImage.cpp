/*
 * Images over Cairo image surfaces, with the size checks that come before any bitmap is allocated.
 * The constructors take over a surface, copy one into ARGB32, or share one after flushing it;
 * decoding and JPEG go through the codecs, PNG through Cairo's stream writer. Pixel reads undo
 * Cairo's premultiplied native-endian ARGB and answer RGBA with red in the top byte.
 */
#include "Platform/CoreGraphics/CGImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImageCodecs.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLog.h"

K_DEFINE_CLASS(CGImage)

namespace {
// Appends each chunk Cairo writes to the NSMutableData passed as the closure, and always reports
// success.
cairo_status_t writeToData(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<NSMutableData*>(closure)->appendBytes(data, length);
    return CAIRO_STATUS_SUCCESS;
}

// Rounded and clamped to 255: value 64 at alpha 128 gives (16320 + 64) / 128 = 128; zero alpha
// gives 0 for every channel.
uint8_t unpremultiply(uint32_t value, uint32_t alpha) {
    return alpha == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}
}  // namespace

namespace {
// Sides in floating point, so that sizes in points and whole pixels are checked alike, before anything
// becomes an integer.
bool withinBitmapBounds(double width, double height, const char* what) {
    // NaN fails each comparison, so it is refused like a side under 1.
    if (width >= 1 && height >= 1 && width <= double(kCGBitmapMaximumSide) &&
        height <= double(kCGBitmapMaximumSide) && width * height <= double(kCGBitmapMaximumPixels)) {
        return true;
    }
    // A null description keeps the refusal silent.
    if (what) {
        NSLog("%s of %.0f x %.0f pixels refused (empty, or more than %llu pixels a side or %llu in all)",
              what, width, height, static_cast<unsigned long long>(kCGBitmapMaximumSide),
              static_cast<unsigned long long>(kCGBitmapMaximumPixels));
    }
    return false;
}
}  // namespace

bool CGBitmapSizeIsAllowed(uint64_t width, uint64_t height, const char* what) {
    return withinBitmapBounds(double(width), double(height), what);
}

std::optional<CGBitmapPixels> CGBitmapPixelSize(CGSize size, CGFloat scale, const char* what) {
    // In double, where any float size times any float scale is finite.
    double width = std::ceil(double(size.width) * double(scale)),
           height = std::ceil(double(size.height) * double(scale));
    // The negated test also refuses NaN sizes and a scale of zero or below.
    if (!(std::isfinite(width) && std::isfinite(height) && width >= 0 && height >= 0 && scale > 0)) {
        NSLog("%s of {%g, %g} points at scale %g refused (not finite, or negative)", what, double(size.width),
              double(size.height), double(scale));
        return std::nullopt;
    }
    // Zero sizes are raised to one pixel: {0, 5} points at scale 2 becomes 1 x 10 pixels.
    width = std::max(width, 1.0), height = std::max(height, 1.0);
    if (!withinBitmapBounds(width, height, what)) return std::nullopt;
    return CGBitmapPixels{int(width), int(height)};
}

CGImage::~CGImage() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Takes over the caller's reference: it is destroyed at once when the surface failed or is not an
// image surface, otherwise by the destructor.
Ref<CGImage> CGImage::imageWithSurface(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto image = make<CGImage>();
    image->surface_ = surface;
    return image;
}

// The SOURCE operator replaces the blank pixels rather than blending onto them, so alpha is copied
// as it is; the caller keeps its own reference to the original.
Ref<CGImage> CGImage::imageWithCopyOfSurface(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return imageWithSurface(copy);
}

// Flushing first makes pending drawing reach the pixels; the extra reference means image and
// caller share one surface, so later drawing on it shows in the image.
Ref<CGImage> CGImage::imageSharingFinishedSurface(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    cairo_surface_flush(surface);
    return imageWithSurface(cairo_surface_reference(surface));
}

namespace {
Ref<CGImage> decode(const Ref<NSData>& data, const CGImageDecodeTarget* target) {
    // Data under four bytes is refused before decoding; a null surface from the decoder becomes a
    // null image in imageWithSurface.
    if (!data || data->length() < 4) return nullptr;
    return CGImage::imageWithSurface(CGImageDecode(static_cast<const uint8_t*>(data->bytes()), data->length(), target));
}
}  // namespace

Ref<CGImage> CGImage::imageWithData(const Ref<NSData>& data) { return decode(data, nullptr); }

Ref<CGImage> CGImage::imageWithData(const Ref<NSData>& data, const CGImageDecodeTarget& target) {
    return decode(data, &target);
}

size_t CGImage::width() const { return static_cast<size_t>(cairo_image_surface_get_width(surface_)); }
size_t CGImage::height() const { return static_cast<size_t>(cairo_image_surface_get_height(surface_)); }

CGBitmapInfo CGImage::alphaInfo() const {
    // RGB24 is reported as alpha skipped in the first byte; every other format as premultiplied
    // alpha first.
    return cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24 ? kCGImageAlphaNoneSkipFirst
                                                                         : kCGImageAlphaPremultipliedFirst;
}

// Example: the premultiplied word 0x80400000 has alpha 128 and red 64, which unpremultiplies to
// 128, giving 0x80000080; coordinates outside the image answer 0.
uint32_t CGImage::pixelAt(size_t x, size_t y) const {
    if (x >= width() || y >= height()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t argb = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    // RGB24 leaves the top byte unused, so its alpha is taken as opaque.
    uint32_t a = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24 ? 0xFF : argb >> 24;
    uint8_t r = unpremultiply((argb >> 16) & 0xFF, a), g = unpremultiply((argb >> 8) & 0xFF, a),
            b = unpremultiply(argb & 0xFF, a);
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

Ref<NSData> CGImage::PNGRepresentation() const {
    auto data = NSMutableData::data();
    // Any failure of the PNG writer answers null rather than partial data.
    if (cairo_surface_write_to_png_stream(surface_, writeToData, data.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return data;
}

Ref<NSData> CGImage::JPEGRepresentation(CGFloat quality) const { return CGImageEncodeJPEG(*this, quality); }

Ref<CGImage> CGImage::imageInRect(CGRect rect) const {
    CGRect whole = CGRectMake(0, 0, CGFloat(width()), CGFloat(height()));
    // Example: in a 100 x 50 image, {{90.5, 40}, {20, 20}} is cut to {{90.5, 40}, {9.5, 10}} and
    // widened to {{90, 40}, {10, 10}}; no overlap gives a null, empty part and so a null image.
    CGRect part = CGRectIntegral(CGRectIntersection(whole, rect));
    if (CGRectIsEmpty(part)) return nullptr;
    int w = static_cast<int>(part.size.width), h = static_cast<int>(part.size.height);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    // Offsetting the source by minus the origin puts the part's corner at the copy's (0, 0).
    cairo_set_source_surface(cr, surface_, -part.origin.x, -part.origin.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return imageWithSurface(copy);
}
