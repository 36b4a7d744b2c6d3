/*
 * Holds a packed 32-bit BGRA picture, four bytes per pixel, and makes left-right mirrored copies
 * of it.
 */
#include "Platform/CoreMedia/CVPixelBuffer.h"

#include <algorithm>


K_DEFINE_CLASS(CVPixelBuffer)

Ref<CVPixelBuffer> CVPixelBuffer::pixelBufferWithBGRA(int width, int height, std::vector<uint8_t> bytes) {
    // The byte count must match exactly, e.g. 2 by 3 pixels needs 24 bytes; anything else gives
    // null.
    if (width <= 0 || height <= 0 || bytes.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto buffer = make<CVPixelBuffer>();
    buffer->width_ = width;
    buffer->height_ = height;
    buffer->bytes_ = std::move(bytes);
    return buffer;
}

uint32_t CVPixelBuffer::pixelFormatType() const { return kCVPixelFormatType_32BGRA; }

Ref<CVPixelBuffer> CVPixelBuffer::mirroredPixelBuffer() const {
    std::vector<uint8_t> bytes(bytes_.size());
    const size_t row = bytesPerRow();
    for (int y = 0; y < height_; ++y) {
        const uint8_t* from = bytes_.data() + size_t(y) * row;
        // to starts past the end of row y and steps back one pixel for each source pixel, so pixel
        // x lands at width-1-x.
        uint8_t* to = bytes.data() + size_t(y) * row + row;
        for (int x = 0; x < width_; ++x, from += 4) {
            to -= 4;
            std::copy(from, from + 4, to);
        }
    }
    return pixelBufferWithBGRA(width_, height_, std::move(bytes));
}
