/*
 * Builds samples of two kinds, a video frame that holds a pixel buffer and its presentation time,
 * or a still photograph's JPEG data; each kind gets a clean aperture that covers the whole picture
 * from the origin. Also answers the sample-level queries, where the sample serves as its own
 * format description.
 */
#include "Platform/AVFoundation/CMSampleBuffer.h"

K_DEFINE_CLASS(CMSampleBuffer)

Ref<CMSampleBuffer> CMSampleBuffer::sampleBufferWithPixelBuffer(const Ref<CVPixelBuffer>& pixelBuffer,
                                                                double presentationTime) {
    auto sample = make<CMSampleBuffer>();
    sample->pixelBuffer_ = pixelBuffer;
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
    // Only the propagating mode gives back the attachments; any other mode, like a null sample,
    // gives nullptr.
    if (!sample || attachmentMode != kCMAttachmentMode_ShouldPropagate) return nullptr;
    return sample->attachments();
}

CGRect CMVideoFormatDescriptionGetCleanAperture(const Ref<CMSampleBuffer>& description, bool originIsAtTopLeft) {
    if (!description) return CGRectZero;
    // The aperture is the whole picture, which is the same rectangle from either corner.
    (void)originIsAtTopLeft;
    return description->cleanAperture();
}
