#pragma once
// A media sample as the asset readers give it and the asset writer inputs take it: either one
// compressed packet with the parameters of the stream it came from, or one decoded picture or run of
// audio samples. Times are counted in the sample's own time base (numerator / denominator seconds).

#include <cstdint>
#include <memory>

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

struct AVPacket;
struct AVFrame;
struct AVCodecParameters;

class CMSampleBuffer : public NSObject {
    K_CLASS(CMSampleBuffer, NSObject)

    // Takes the packet; the parameters are shared with the other samples of the stream.
    static Ref<CMSampleBuffer> sampleBufferWithPacket(AVPacket* packet,
                                                      std::shared_ptr<const AVCodecParameters> parameters,
                                                      int timeBaseNumerator, int timeBaseDenominator);
    // Takes the frame.
    static Ref<CMSampleBuffer> sampleBufferWithFrame(AVFrame* frame, int timeBaseNumerator, int timeBaseDenominator);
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

protected:
    CMSampleBuffer() = default;

private:
    CMTime timeOf(int64_t value) const;

    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::shared_ptr<const AVCodecParameters> parameters_;
    int timeBaseNumerator_ = 1;
    int timeBaseDenominator_ = 1;
};

CMTime CMSampleBufferGetPresentationTimeStamp(const Ref<CMSampleBuffer>& sample);
CMTime CMSampleBufferGetDuration(const Ref<CMSampleBuffer>& sample);
