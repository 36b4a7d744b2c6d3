// The writer's inputs: which settings they take, and the loop that asks their owner for samples while
// they are ready.
#include "Platform/AVFoundation/AVAssetWriterPrivate.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(AVAssetWriterInput)

namespace av_asset_writer {

int64_t integerSetting(const Ref<NSDictionary>& settings, const Ref<NSString>& key) {
    auto number = settings ? as<NSNumber>(settings->objectForKey(key)) : nullptr;
    return number ? number->longLongValue() : 0;
}

}  // namespace av_asset_writer

using av_asset_writer::integerSetting;

Ref<AVAssetWriterInput> AVAssetWriterInput::assetWriterInputWithMediaType(const Ref<NSString>& mediaType,
                                                                          const Ref<NSDictionary>& outputSettings) {
    if (!mediaType) return nullptr;
    bool video = mediaType->isEqualToString(AVMediaTypeVideo);
    if (!video && !mediaType->isEqualToString(AVMediaTypeAudio)) return nullptr;
    if (outputSettings) {
        if (video) {
            auto codec = as<NSString>(outputSettings->objectForKey(AVVideoCodecKey));
            if (!codec || !codec->isEqualToString(AVVideoCodecTypeH264)) return nullptr;
            if (!avcodec_find_encoder(AV_CODEC_ID_H264)) return nullptr;
            if (integerSetting(outputSettings, AVVideoWidthKey) < 0 || integerSetting(outputSettings, AVVideoHeightKey) < 0) {
                return nullptr;
            }
        } else {
            auto format = as<NSNumber>(outputSettings->objectForKey(AVFormatIDKey));
            if (!format || format->unsignedIntValue() != kAudioFormatMPEG4AAC) return nullptr;
            if (!avcodec_find_encoder(AV_CODEC_ID_AAC)) return nullptr;
            int64_t channels = integerSetting(outputSettings, AVNumberOfChannelsKey);
            int64_t rate = integerSetting(outputSettings, AVSampleRateKey);
            if (channels < 0 || channels > 8 || rate < 0 || rate > 192000) return nullptr;
        }
    }
    auto input = make<AVAssetWriterInput>();
    input->mediaType_ = mediaType;
    input->outputSettings_ = outputSettings;
    input->track_ = std::make_unique<Track>();
    return input;
}

AVAssetWriterInput::~AVAssetWriterInput() = default;

bool AVAssetWriterInput::isReadyForMoreMediaData() const {
    Ref<AVAssetWriter> writer = writer_.lock();
    return writer && writer->isReady(*this);
}

void AVAssetWriterInput::requestMediaDataWhenReadyOnQueue(const dispatch_queue_t& queue, std::function<void()> block) {
    Ref<AVAssetWriter> writer = writer_.lock();
    if (!writer || !queue || !block) return;
    {
        std::lock_guard lock(writer->mutex_);
        requestQueue_ = queue;
        requestBlock_ = std::move(block);
        waitingUntilReady_ = false;
    }
    Ref<AVAssetWriterInput> me = self<AVAssetWriterInput>();
    queue->async([me] { me->runRequest(); });
}

void AVAssetWriterInput::runRequest() {
    Ref<AVAssetWriter> writer = writer_.lock();
    if (!writer) return;
    std::function<void()> block;
    {
        std::lock_guard lock(writer->mutex_);
        block = requestBlock_;
    }
    if (!block) return;
    block();
    std::lock_guard lock(writer->mutex_);
    if (!requestBlock_) return;
    if (writer->isReady(*this)) {
        Ref<AVAssetWriterInput> me = self<AVAssetWriterInput>();
        requestQueue_->async([me] { me->runRequest(); });
    } else {
        waitingUntilReady_ = true;
    }
}

bool AVAssetWriterInput::appendSampleBuffer(const Ref<CMSampleBuffer>& sample) {
    Ref<AVAssetWriter> writer = writer_.lock();
    return writer && sample && writer->append(*this, sample);
}

void AVAssetWriterInput::markAsFinished() {
    if (Ref<AVAssetWriter> writer = writer_.lock()) writer->markFinished(*this);
}
