#pragma once
// A media sample. As the asset readers give it and the asset writer inputs take it: either one
// compressed packet with the parameters of the stream it came from, or one decoded picture or run of
// audio samples, timed in the sample's own time base (numerator / denominator seconds). As the capture
// layer gives it: a video frame (its pixel buffer, the clean aperture of its format and the attachments
// that travel with it) or a still photograph's encoded data.

#include <cstdint>
#include <memory>

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/System/GeometryTypes.h"

struct AVPacket;
struct AVFrame;
struct AVCodecParameters;

// Attachments that propagate to samples derived from this one.
inline constexpr int kCMAttachmentMode_ShouldPropagate = 1;

class CMSampleBuffer : public NSObject {
    K_CLASS(CMSampleBuffer, NSObject)

    // Takes the packet; the parameters are shared with the other samples of the stream.
    static Ref<CMSampleBuffer> sampleBufferWithPacket(AVPacket* packet,
                                                      std::shared_ptr<const AVCodecParameters> parameters,
                                                      int timeBaseNumerator, int timeBaseDenominator);
    // Takes the frame.
    static Ref<CMSampleBuffer> sampleBufferWithFrame(AVFrame* frame, int timeBaseNumerator, int timeBaseDenominator);
    // A captured video frame whose clean aperture is the whole picture, at the presentation time in seconds.
    static Ref<CMSampleBuffer> sampleBufferWithPixelBuffer(const Ref<CVPixelBuffer>& pixelBuffer,
                                                           double presentationTime);
    // A still photograph: its JPEG data and the size of the picture.
    static Ref<CMSampleBuffer> sampleBufferWithJPEGData(const Ref<NSData>& data, int width, int height);
    ~CMSampleBuffer() override;

    // Invalid when the sample carries no time.
    CMTime presentationTimeStamp() const;
    CMTime duration() const;

    // One of the two is set.
    AVPacket* packet() const { return packet_; }
    AVFrame* frame() const { return frame_; }
    // The stream's parameters of a compressed sample.
    const std::shared_ptr<const AVCodecParameters>& formatDescription() const { return parameters_; }
    int timeBaseNumerator() const { return timeBaseNumerator_; }
    int timeBaseDenominator() const { return timeBaseDenominator_; }

    // A captured sample's picture or encoded data.
    const Ref<CVPixelBuffer>& imageBuffer() const { return pixelBuffer_; }
    const Ref<NSData>& dataBuffer() const { return data_; }
    // Bottom-left origin, as the platform's formats describe it.
    CGRect cleanAperture() const { return cleanAperture_; }
    double presentationTime() const { return presentationTime_; }
    Ref<NSDictionary> attachments() const { return attachments_; }

protected:
    CMSampleBuffer() = default;

private:
    CMTime timeOf(int64_t value) const;

    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::shared_ptr<const AVCodecParameters> parameters_;
    int timeBaseNumerator_ = 1;
    int timeBaseDenominator_ = 1;
    Ref<CVPixelBuffer> pixelBuffer_;
    Ref<NSData> data_;
    CGRect cleanAperture_ = CGRectZero;
    double presentationTime_ = 0;
    Ref<NSDictionary> attachments_ = NSDictionary::dictionary();
};

using CMSampleBufferRef = Ref<CMSampleBuffer>;

CMTime CMSampleBufferGetPresentationTimeStamp(const Ref<CMSampleBuffer>& sample);
CMTime CMSampleBufferGetDuration(const Ref<CMSampleBuffer>& sample);

// The platform's functions on a captured sample (the format description is the sample itself here).
inline const Ref<CVPixelBuffer>& CMSampleBufferGetImageBuffer(const Ref<CMSampleBuffer>& sample) {
    return sample->imageBuffer();
}
inline const Ref<CMSampleBuffer>& CMSampleBufferGetFormatDescription(const Ref<CMSampleBuffer>& sample) {
    return sample;
}
Ref<NSDictionary> CMCopyDictionaryOfAttachments(const Ref<CMSampleBuffer>& sample, int attachmentMode);
// With originIsAtTopLeft NO the aperture's origin is at the bottom left.
CGRect CMVideoFormatDescriptionGetCleanAperture(const Ref<CMSampleBuffer>& description, bool originIsAtTopLeft);
