#include "Platform/CoreGraphics/CGImage.h"

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLog.h"

K_DEFINE_CLASS(CGImage)

namespace {
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

cairo_surface_t* decodeJPEG(const uint8_t* bytes, size_t length) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    // A failure jumps back here: what is changed after setjmp is volatile, and nothing with a destructor
    // lives across it (the row comes from libjpeg's own pool, which jpeg_destroy_decompress frees).
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    if (!CGBitmapSizeIsAllowed(info.image_width, info.image_height, "CGImage: a JPEG picture")) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                         static_cast<int>(info.output_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        jpeg_destroy_decompress(&info);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
        unsigned y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<uint32_t*>(pixels + y * stride);
        for (unsigned x = 0; x < info.output_width; ++x) {
            const JSAMPLE* p = &rows[0][x * info.output_components];
            out[x] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

struct ReadCursor {
    const uint8_t* bytes;
    size_t length;
    size_t offset;
};

cairo_status_t readPNG(void* closure, unsigned char* data, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (cursor->length - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeToData(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<NSMutableData*>(closure)->appendBytes(data, length);
    return CAIRO_STATUS_SUCCESS;
}

uint8_t unpremultiply(uint32_t value, uint32_t alpha) {
    return alpha == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}
}  // namespace

namespace {
// Sides in floating point, so that sizes in points and whole pixels are checked alike, before anything
// becomes an integer.
bool withinBitmapBounds(double width, double height, const char* what) {
    if (width >= 1 && height >= 1 && width <= double(kCGBitmapMaximumSide) &&
        height <= double(kCGBitmapMaximumSide) && width * height <= double(kCGBitmapMaximumPixels)) {
        return true;
    }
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
    if (!(std::isfinite(width) && std::isfinite(height) && width >= 0 && height >= 0 && scale > 0)) {
        NSLog("%s of {%g, %g} points at scale %g refused (not finite, or negative)", what, double(size.width),
              double(size.height), double(scale));
        return std::nullopt;
    }
    width = std::max(width, 1.0), height = std::max(height, 1.0);
    if (!withinBitmapBounds(width, height, what)) return std::nullopt;
    return CGBitmapPixels{int(width), int(height)};
}

CGImage::~CGImage() {
    if (surface_) cairo_surface_destroy(surface_);
}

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

Ref<CGImage> CGImage::imageSharingFinishedSurface(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    cairo_surface_flush(surface);
    return imageWithSurface(cairo_surface_reference(surface));
}

Ref<CGImage> CGImage::imageWithData(const Ref<NSData>& data) {
    if (!data || data->length() < 4) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data->length() >= 8 && std::memcmp(bytes, pngSignature, 8) == 0) {
        // The header chunk comes first (13 bytes long, "IHDR"): its width and height are big-endian words
        // at 16 and 20. Data without it is no picture libpng would read.
        static const uint8_t header[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        if (data->length() < 24 || std::memcmp(bytes + 8, header, 8) != 0) return nullptr;
        auto word = [&](size_t at) {
            return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        if (!CGBitmapSizeIsAllowed(word(16), word(20), "CGImage: a PNG picture")) return nullptr;
        ReadCursor cursor{bytes, data->length(), 0};
        return imageWithSurface(cairo_image_surface_create_from_png_stream(readPNG, &cursor));
    }
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return imageWithSurface(decodeJPEG(bytes, data->length()));
    return nullptr;
}

size_t CGImage::width() const { return static_cast<size_t>(cairo_image_surface_get_width(surface_)); }
size_t CGImage::height() const { return static_cast<size_t>(cairo_image_surface_get_height(surface_)); }

CGBitmapInfo CGImage::alphaInfo() const {
    return cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24 ? kCGImageAlphaNoneSkipFirst
                                                                         : kCGImageAlphaPremultipliedFirst;
}

uint32_t CGImage::pixelAt(size_t x, size_t y) const {
    if (x >= width() || y >= height()) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t argb = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    uint32_t a = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24 ? 0xFF : argb >> 24;
    uint8_t r = unpremultiply((argb >> 16) & 0xFF, a), g = unpremultiply((argb >> 8) & 0xFF, a),
            b = unpremultiply(argb & 0xFF, a);
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | a;
}

Ref<NSData> CGImage::PNGRepresentation() const {
    auto data = NSMutableData::data();
    if (cairo_surface_write_to_png_stream(surface_, writeToData, data.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return data;
}

Ref<NSData> CGImage::JPEGRepresentation(CGFloat quality) const {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return nullptr;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width());
    info.image_height = static_cast<JDIMENSION>(height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(static_cast<int>(quality * 100 + 0.5f), 0, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(info.image_width * 3);
    while (info.next_scanline < info.image_height) {
        for (size_t x = 0; x < info.image_width; ++x) {
            uint32_t rgba = pixelAt(x, info.next_scanline);
            row[x * 3] = static_cast<JSAMPLE>(rgba >> 24);
            row[x * 3 + 1] = static_cast<JSAMPLE>(rgba >> 16);
            row[x * 3 + 2] = static_cast<JSAMPLE>(rgba >> 8);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    auto data = NSData::dataWithBytes(buffer, size);
    free(buffer);
    return data;
}

Ref<CGImage> CGImage::imageInRect(CGRect rect) const {
    CGRect whole = CGRectMake(0, 0, CGFloat(width()), CGFloat(height()));
    CGRect part = CGRectIntegral(CGRectIntersection(whole, rect));
    if (CGRectIsEmpty(part)) return nullptr;
    int w = static_cast<int>(part.size.width), h = static_cast<int>(part.size.height);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, surface_, -part.origin.x, -part.origin.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return imageWithSurface(copy);
}
