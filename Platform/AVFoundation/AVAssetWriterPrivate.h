#pragma once
// What the writer's source files share beside the classes: an input's track and the writer's file,
// with the libav types they hold.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/AVFoundation/AVAssetWriter.h"
#include "Platform/AVFoundation/AVLibav.h"
#include "Platform/CoreMedia/Libav.h"

namespace av_asset_writer {

struct SwrDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using Parameters = std::shared_ptr<const AVCodecParameters>;

// The longest side of a picture the video encoder is asked for, in pixels.
inline constexpr int64_t kMaximumVideoSide = 16384;

// The whole number under the key of the settings; 0 when there is none.
int64_t integerSetting(const Ref<NSDictionary>& settings, const Ref<NSString>& key);

}  // namespace av_asset_writer

// What an input writes: its stream, its encoder and conversions, and the packets that wait for the
// file's header.
struct AVAssetWriterInput::Track {
    AVStream* stream = nullptr;
    av_asset_writer::Parameters parameters;
    AVRational timeBase{1, 1};  // of the packets this input hands to the muxer
    AVCodecContextPtr encoder;
    AVScalerPtr scaler;
    std::unique_ptr<SwrContext, av_asset_writer::SwrDeleter> resampler;
    std::unique_ptr<AVAudioFifo, av_asset_writer::FifoDeleter> fifo;
    int64_t nextAudioPts = AV_NOPTS_VALUE;
    std::vector<AVPacketPtr> waiting;
    double lastSeconds = -std::numeric_limits<double>::infinity();
    bool finished = false;
};

struct AVAssetWriter::File {
    AVFormatContext* context = nullptr;
    bool headerWritten = false;
    ~File() { avformat_free_context(context); }
};
