#pragma once
// The decoders behind CGImage::imageWithData, the JPEG encoder behind CGImage::JPEGRepresentation, and
// the one reader of image headers that the decoders and every other reader of a picture's size use
// (CGImageCodecs.cpp). Each decoder answers a new Cairo image surface, or null when the data cannot be
// decoded; each checks the picture's size in its header against the bitmap bounds (and the target's
// pixels) before anything is decoded. Without a target the whole picture is decoded.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/FoundationFwd.h"

// The kinds of image data the decoders read, told by their first bytes: the PNG signature, or JPEG's
// start-of-image marker.
enum class CGImageDataFormat { None, PNG, JPEG };
CGImageDataFormat CGImageDataFormatOf(const uint8_t* bytes, size_t length);

// What a picture's header says, read before anything is decoded: its format and the size in pixels that
// it claims (not yet checked against any bound).
struct CGImageHeader {
    CGImageDataFormat format = CGImageDataFormat::None;
    uint32_t width = 0;
    uint32_t height = 0;
};
// The header of PNG data (its first chunk, the image header) or of JPEG data (libjpeg's read of the
// markers up to the first scan); nothing when the data is neither or its header cannot be read.
std::optional<CGImageHeader> CGImageReadHeader(const uint8_t* bytes, size_t length);

// PNG or JPEG data, told by CGImageDataFormatOf: the decoder of its format below; null for other data.
cairo_surface_t* CGImageDecode(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target);
// JPEG data (it starts with the start-of-image marker).
cairo_surface_t* CGImageDecodeJPEG(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target);
// PNG data (it starts with the PNG signature).
cairo_surface_t* CGImageDecodePNG(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target);
// The image's pixels as baseline JPEG data of that quality (0 to 1); nil when libjpeg fails.
Ref<NSData> CGImageEncodeJPEG(const CGImage& image, CGFloat quality);
