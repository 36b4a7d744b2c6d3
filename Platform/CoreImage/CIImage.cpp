/*
 * Wraps a non-nil pixel buffer and its options for the detectors; the extent is the whole buffer
 * at the origin, so a 640 by 480 buffer gives (0, 0, 640, 480).
 */
#include "Platform/CoreImage/CIImage.h"

#include "Platform/CoreMedia/CVPixelBuffer.h"

K_DEFINE_CLASS(CIImage)

Ref<CIImage> CIImage::imageWithCVPixelBuffer(const Ref<CVPixelBuffer>& pixelBuffer, const Ref<NSDictionary>& options) {
    if (!pixelBuffer) return nullptr;
    auto image = make<CIImage>();
    image->pixelBuffer_ = pixelBuffer;
    image->options_ = options;
    return image;
}

CGRect CIImage::extent() const { return CGRectMake(0, 0, pixelBuffer_->width(), pixelBuffer_->height()); }
