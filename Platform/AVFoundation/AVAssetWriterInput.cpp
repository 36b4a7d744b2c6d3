// The writer's inputs: which settings they take, and the loop that asks their owner for samples while
// they are ready.
#include "Platform/AVFoundation/AVAssetWriterPrivate.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

// Checks an input's output settings before making it, then runs the loop that calls an input's
// block on its queue for as long as the writer says the input is ready. An input holds only a weak
// link to its writer, so each call locks that link first and does nothing, or answers false, once
// the writer is gone. An input made here has no writer linked, so until a writer links it those
// calls do nothing. Readiness, appending and finishing are all decided by the writer. The request
// block, its queue and the waiting flag are only written under the writer's mutex.
K_DEFINE_CLASS(AVAssetWriterInput)

namespace av_asset_writer {

// Reads the entry only when the settings exist and the value is an NSNumber. A missing dictionary,
// a missing key or a value of another type all give 0, so a caller cannot tell an absent setting
// from a zero one.
int64_t integerSetting(const Ref<NSDictionary>& settings, const Ref<NSString>& key) {
    auto number = settings ? as<NSNumber>(settings->objectForKey(key)) : nullptr;
    return number ? number->longLongValue() : 0;
}

}  // namespace av_asset_writer

using av_asset_writer::integerSetting;
using av_asset_writer::kMaximumVideoSide;

namespace {

// A setting the writer understands and, for a number, the whole numbers it takes (a key that is absent
// is always fine). Settings that are not numbers are checked on their own.
struct SettingRule {
    // Held by reference: the rule does not own its key, which must outlive the rule.
    const Ref<NSString>& key;
    // When false, any value under the key is accepted here; low, high and even only count for
    // numeric rules.
    bool numeric = false;
    int64_t low = 0, high = 0;
    bool even = false;  // H.264 pictures of 4:2:0 chroma have sides of an even number of pixels
};

// One gigabit per second, the top of the range for video and audio bit rates alike.
constexpr int64_t kMaximumBitRate = 1'000'000'000;

// Whether the value is a whole number in the rule's range (and even when it must be).
bool honours(const SettingRule& rule, const Id& value) {
    // Booleans are refused even though they are NSNumbers, so YES does not pass as 1. The negated
    // range test also fails NaN. The range is checked before the cast, so the cast is always in
    // range, and the round trip refuses fractions: 1920.5 fails and 1920 passes. With even set,
    // 1921 fails on the last line.
    auto number = as<NSNumber>(value);
    if (!number || number->isBoolean()) return false;
    double whole = number->doubleValue();
    if (!(whole >= double(rule.low) && whole <= double(rule.high)) || whole != double(int64_t(whole))) return false;
    return !rule.even || int64_t(whole) % 2 == 0;
}

// Checks each entry of the settings against the rules: a value the writer cannot honour refuses the
// settings (false, with a log line); a key it does not know is logged and left out, never silently.
bool checkSettings(const Ref<NSDictionary>& settings, std::initializer_list<SettingRule> rules, const char* where) {
    // The settings must not be null, since they are dereferenced. Each key is compared with every
    // rule, and the last rule that matches wins. A key that is not a string matches no rule and is
    // only logged. The first value out of range ends the check at once.
    for (const auto& [key, value] : *settings) {
        auto name = as<NSString>(key);
        const SettingRule* rule = nullptr;
        for (const SettingRule& candidate : rules) {
            if (name && name->isEqualToString(candidate.key)) rule = &candidate;
        }
        if (!rule) {
            NSLog("AVAssetWriterInput: the %s setting %@ is not supported and is ignored", where, key);
            continue;
        }
        if (rule->numeric && !honours(*rule, value)) {
            NSLog("AVAssetWriterInput: cannot honour the %s setting %@ = %@", where, key, value);
            return false;
        }
    }
    return true;
}

// The codec must be present and be H.264 before anything else is checked, so a dictionary without
// a codec key is refused.
bool checkVideoSettings(const Ref<NSDictionary>& settings) {
    auto codec = as<NSString>(settings->objectForKey(AVVideoCodecKey));
    if (!codec || !codec->isEqualToString(AVVideoCodecTypeH264)) {
        NSLog("AVAssetWriterInput: cannot encode video with the codec %@", settings->objectForKey(AVVideoCodecKey));
        return false;
    }
    // Width and height must be even whole numbers from 2 to kMaximumVideoSide. The codec and
    // compression keys are listed without ranges so they are not reported as unknown; their values
    // are checked on their own.
    if (!checkSettings(settings,
                       {{AVVideoCodecKey},
                        {AVVideoWidthKey, true, 2, kMaximumVideoSide, true},
                        {AVVideoHeightKey, true, 2, kMaximumVideoSide, true},
                        {AVVideoCompressionPropertiesKey}},
                       "video")) {
        return false;
    }
    // Compression properties are optional. When present they must be a dictionary, and the only
    // key known inside it is the average bit rate.
    Id compression = settings->objectForKey(AVVideoCompressionPropertiesKey);
    if (!compression) return true;
    auto properties = as<NSDictionary>(compression);
    if (!properties) {
        NSLog("AVAssetWriterInput: cannot honour the video setting %@ = %@", AVVideoCompressionPropertiesKey, compression);
        return false;
    }
    return checkSettings(properties, {{AVVideoAverageBitRateKey, true, 1, kMaximumBitRate}}, "video compression");
}

// Only AAC is accepted. It is checked first, so a missing format ID refuses the settings.
bool checkAudioSettings(const Ref<NSDictionary>& settings) {
    auto format = as<NSNumber>(settings->objectForKey(AVFormatIDKey));
    if (!format || format->unsignedIntValue() != kAudioFormatMPEG4AAC) {
        NSLog("AVAssetWriterInput: cannot encode audio in the format %@", settings->objectForKey(AVFormatIDKey));
        return false;
    }
    return checkSettings(settings,
                         {{AVFormatIDKey},
                          {AVSampleRateKey, true, 1, 192000},
                          {AVNumberOfChannelsKey, true, 1, 8},
                          {AVEncoderBitRateKey, true, 1, kMaximumBitRate}},
                         "audio");
}

}  // namespace

// Only the video and audio media types make an input. Nil settings skip the checks and the encoder
// lookup alike. With settings, both the checks and the presence of the libav encoder must pass.
Ref<AVAssetWriterInput> AVAssetWriterInput::assetWriterInputWithMediaType(const Ref<NSString>& mediaType,
                                                                          const Ref<NSDictionary>& outputSettings) {
    if (!mediaType) return nullptr;
    bool video = mediaType->isEqualToString(AVMediaTypeVideo);
    if (!video && !mediaType->isEqualToString(AVMediaTypeAudio)) return nullptr;
    if (outputSettings) {
        if (video ? !checkVideoSettings(outputSettings) : !checkAudioSettings(outputSettings)) return nullptr;
        if (!avcodec_find_encoder(video ? AV_CODEC_ID_H264 : AV_CODEC_ID_AAC)) {
            NSLog("AVAssetWriterInput: no %s encoder", video ? "H.264" : "AAC");
            return nullptr;
        }
    }
    // The track starts with its defaults: no stream, no encoder and no waiting packets.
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

// Replaces any earlier block and queue and clears waitingUntilReady_. It then schedules a first
// run at once, without asking whether the input is ready. A missing writer, queue or block leaves
// everything unchanged.
void AVAssetWriterInput::requestMediaDataWhenReadyOnQueue(const dispatch_queue_t& queue, std::function<void()> block) {
    Ref<AVAssetWriter> writer = writer_.lock();
    if (!writer || !queue || !block) return;
    {
        std::lock_guard lock(writer->mutex_);
        requestQueue_ = queue;
        requestBlock_ = std::move(block);
        waitingUntilReady_ = false;
    }
    // The async task holds a strong reference, so the input lives until the run happens.
    Ref<AVAssetWriterInput> me = self<AVAssetWriterInput>();
    queue->async([me] { me->runRequest(); });
}

// The block is copied out under the lock and called without it, so the writer's mutex is not held
// while the caller's code runs.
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
    // After the block, a cleared block ends the loop. Otherwise the input schedules itself again
    // while the writer reports it ready; if it is not ready, it sets waitingUntilReady_ and
    // schedules nothing.
    std::lock_guard lock(writer->mutex_);
    if (!requestBlock_) return;
    if (writer->isReady(*this)) {
        Ref<AVAssetWriterInput> me = self<AVAssetWriterInput>();
        requestQueue_->async([me] { me->runRequest(); });
    } else {
        waitingUntilReady_ = true;
    }
}

// A null sample or a missing writer gives false without reaching the writer.
bool AVAssetWriterInput::appendSampleBuffer(const Ref<CMSampleBuffer>& sample) {
    Ref<AVAssetWriter> writer = writer_.lock();
    return writer && sample && writer->append(*this, sample);
}

void AVAssetWriterInput::markAsFinished() {
    if (Ref<AVAssetWriter> writer = writer_.lock()) writer->markFinished(*this);
}
