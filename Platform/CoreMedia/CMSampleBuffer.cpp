/*
 * Builds media samples in four forms: a compressed libav packet, a decoded libav frame, a captured
 * pixel buffer or a photograph's JPEG data, each factory setting only the fields its form uses.
 * The libav forms take the packet or frame, which the destructor frees, and turn its integer
 * timestamps into CMTime through the stored time base. The free functions defined here give an
 * invalid time, null or an empty rectangle for a null sample.
 */
#include "Platform/CoreMedia/CMSampleBuffer.h"

#include <limits>

#include "Platform/CoreMedia/Libav.h"

K_DEFINE_CLASS(CMSampleBuffer)

Ref<CMSampleBuffer> CMSampleBuffer::sampleBufferWithPacket(AVPacket* packet,
                                                           std::shared_ptr<const AVCodecParameters> parameters,
                                                           int timeBaseNumerator, int timeBaseDenominator) {
    auto sample = make<CMSampleBuffer>();
    sample->packet_ = packet;
    sample->parameters_ = std::move(parameters);
    sample->timeBaseNumerator_ = timeBaseNumerator;
    sample->timeBaseDenominator_ = timeBaseDenominator;
    return sample;
}

Ref<CMSampleBuffer> CMSampleBuffer::sampleBufferWithFrame(AVFrame* frame, int timeBaseNumerator,
                                                          int timeBaseDenominator) {
    auto sample = make<CMSampleBuffer>();
    sample->frame_ = frame;
    sample->timeBaseNumerator_ = timeBaseNumerator;
    sample->timeBaseDenominator_ = timeBaseDenominator;
    return sample;
}

CMSampleBuffer::~CMSampleBuffer() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
}

// The denominator becomes the timescale and the value is multiplied by the numerator in 128 bits:
// with a time base of 1001/30000, pts 3 gives 3003/30000 s. A product beyond int64 gives an
// invalid time instead of wrapping.
CMTime CMSampleBuffer::timeOf(int64_t value) const {
    if (value == AV_NOPTS_VALUE || timeBaseNumerator_ <= 0 || timeBaseDenominator_ <= 0) return kCMTimeInvalid;
    // A time base of n/d seconds: value * n / d seconds.
    __int128 scaled = static_cast<__int128>(value) * timeBaseNumerator_;
    if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min()) {
        return kCMTimeInvalid;
    }
    return CMTimeMake(static_cast<int64_t>(scaled), timeBaseDenominator_);
}

CMTime CMSampleBuffer::presentationTimeStamp() const {
    // A packet takes precedence over a frame; a captured sample has neither and gives an invalid
    // time, its time being in presentationTime().
    if (packet_) return timeOf(packet_->pts);
    if (frame_) return timeOf(frame_->pts);
    return kCMTimeInvalid;
}

CMTime CMSampleBuffer::duration() const {
    if (packet_) return timeOf(packet_->duration);
    // A frame's duration comes from pkt_duration, in the same time base.
    if (frame_) return timeOf(frame_->pkt_duration);
    return kCMTimeInvalid;
}

CMTime CMSampleBufferGetPresentationTimeStamp(const Ref<CMSampleBuffer>& sample) {
    return sample ? sample->presentationTimeStamp() : kCMTimeInvalid;
}

CMTime CMSampleBufferGetDuration(const Ref<CMSampleBuffer>& sample) {
    return sample ? sample->duration() : kCMTimeInvalid;
}

Ref<CMSampleBuffer> CMSampleBuffer::sampleBufferWithPixelBuffer(const Ref<CVPixelBuffer>& pixelBuffer,
                                                                double presentationTime) {
    auto sample = make<CMSampleBuffer>();
    sample->pixelBuffer_ = pixelBuffer;
    // pixelBuffer must not be null, since its width and height set the aperture.
    sample->cleanAperture_ = CGRectMake(0, 0, pixelBuffer->width(), pixelBuffer->height());
    sample->presentationTime_ = presentationTime;
    return sample;
}

Ref<CMSampleBuffer> CMSampleBuffer::sampleBufferWithJPEGData(const Ref<NSData>& data, int width, int height) {
    auto sample = make<CMSampleBuffer>();
    sample->data_ = data;
    sample->cleanAperture_ = CGRectMake(0, 0, width, height);
    return sample;
}

Ref<NSDictionary> CMCopyDictionaryOfAttachments(const Ref<CMSampleBuffer>& sample, int attachmentMode) {
    // Only the propagate mode returns attachments here; any other mode gives null.
    if (!sample || attachmentMode != kCMAttachmentMode_ShouldPropagate) return nullptr;
    return sample->attachments();
}

CGRect CMVideoFormatDescriptionGetCleanAperture(const Ref<CMSampleBuffer>& description, bool originIsAtTopLeft) {
    if (!description) return CGRectZero;
    // The aperture is the whole picture, which is the same rectangle from either corner.
    (void)originIsAtTopLeft;
    return description->cleanAperture();
}
