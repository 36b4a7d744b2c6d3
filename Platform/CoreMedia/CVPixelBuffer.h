#pragma once
// A frame's pixels: width x height pixels of four bytes (blue, green, red, alpha), rows packed.

#include <cstdint>
#include <vector>

#include "Platform/Foundation/NSObject.h"

// Four bytes per pixel: blue, green, red, alpha (the four-character code "BGRA").
inline constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;

class CVPixelBuffer : public NSObject {
    K_CLASS(CVPixelBuffer, NSObject)
    // Takes the rows; nil when their size is not width x height x 4 or a side is not positive.
    static Ref<CVPixelBuffer> pixelBufferWithBGRA(int width, int height, std::vector<uint8_t> bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytesPerRow() const { return size_t(width_) * 4; }
    uint32_t pixelFormatType() const;
    const uint8_t* baseAddress() const { return bytes_.data(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The picture mirrored left to right (a front camera's view).
    Ref<CVPixelBuffer> mirroredPixelBuffer() const;

protected:
    CVPixelBuffer() = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bytes_;
};

using CVPixelBufferRef = Ref<CVPixelBuffer>;
using CVImageBufferRef = Ref<CVPixelBuffer>;
