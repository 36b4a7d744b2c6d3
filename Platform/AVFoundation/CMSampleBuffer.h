#pragma once
// One captured sample: a video frame (its pixel buffer, the clean aperture of its format and the
// attachments that travel with it) or a still photograph's encoded data.

#include "Platform/AVFoundation/CVPixelBuffer.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"

// Attachments that propagate to samples derived from this one.
inline constexpr int kCMAttachmentMode_ShouldPropagate = 1;

class CMSampleBuffer : public NSObject {
    K_CLASS(CMSampleBuffer, NSObject)
    // A video frame whose clean aperture is the whole picture, at the presentation time in seconds.
    static Ref<CMSampleBuffer> sampleBufferWithPixelBuffer(const Ref<CVPixelBuffer>& pixelBuffer,
                                                           double presentationTime);
    // A still photograph: its JPEG data and the size of the picture.
    static Ref<CMSampleBuffer> sampleBufferWithJPEGData(const Ref<NSData>& data, int width, int height);

    const Ref<CVPixelBuffer>& imageBuffer() const { return pixelBuffer_; }
    const Ref<NSData>& dataBuffer() const { return data_; }
    // Bottom-left origin, as the platform's formats describe it.
    CGRect cleanAperture() const { return cleanAperture_; }
    double presentationTime() const { return presentationTime_; }
    Ref<NSDictionary> attachments() const { return attachments_; }

protected:
    CMSampleBuffer() = default;

private:
    Ref<CVPixelBuffer> pixelBuffer_;
    Ref<NSData> data_;
    CGRect cleanAperture_ = CGRectZero;
    double presentationTime_ = 0;
    Ref<NSDictionary> attachments_ = NSDictionary::dictionary();
};

using CMSampleBufferRef = Ref<CMSampleBuffer>;

// The platform's functions on a sample (the format description is the sample itself here).
inline const Ref<CVPixelBuffer>& CMSampleBufferGetImageBuffer(const Ref<CMSampleBuffer>& sample) {
    return sample->imageBuffer();
}
inline const Ref<CMSampleBuffer>& CMSampleBufferGetFormatDescription(const Ref<CMSampleBuffer>& sample) {
    return sample;
}
Ref<NSDictionary> CMCopyDictionaryOfAttachments(const Ref<CMSampleBuffer>& sample, int attachmentMode);
// With originIsAtTopLeft NO the aperture's origin is at the bottom left.
CGRect CMVideoFormatDescriptionGetCleanAperture(const Ref<CMSampleBuffer>& description, bool originIsAtTopLeft);
