#pragma once
// An image for the detectors: a frame's pixel buffer with the options it was made with.

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSDictionary.h"

class CVPixelBuffer;

class CIImage : public NSObject {
    K_CLASS(CIImage, NSObject)
    // Nil for a nil buffer.
    static Ref<CIImage> imageWithCVPixelBuffer(const Ref<CVPixelBuffer>& pixelBuffer, const Ref<NSDictionary>& options);

    const Ref<CVPixelBuffer>& pixelBuffer() const { return pixelBuffer_; }
    const Ref<NSDictionary>& options() const { return options_; }
    CGRect extent() const;

protected:
    CIImage() = default;

private:
    Ref<CVPixelBuffer> pixelBuffer_;
    Ref<NSDictionary> options_;
};
