#pragma once
// The decoders behind CGImage::imageWithData and the JPEG encoder behind CGImage::JPEGRepresentation
// (CGImageCodecs.cpp). Each decoder answers a new Cairo image surface, or null when the data cannot be
// decoded; each checks the picture's size in its header against the bitmap bounds (and the target's
// pixels) before anything is decoded. Without a target the whole picture is decoded.

#include <cstddef>
#include <cstdint>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/FoundationFwd.h"

// JPEG data (it starts with the start-of-image marker).
cairo_surface_t* CGImageDecodeJPEG(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target);
// PNG data (it starts with the PNG signature).
cairo_surface_t* CGImageDecodePNG(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target);
// The image's pixels as baseline JPEG data of that quality (0 to 1); nil when libjpeg fails.
Ref<NSData> CGImageEncodeJPEG(const CGImage& image, CGFloat quality);
