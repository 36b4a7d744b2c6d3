/*
 * Reads samples from an asset's tracks, either decoded (video in NV12 and audio as PCM) or as
 * compressed packets. Outputs are added first, then startReading reopens the file. It turns off
 * every stream that no output uses, converts the time range into each stream's time base, opens
 * decoders and seeks. Each copyNextSampleBuffer call reads packets from the one shared input,
 * under the reader's mutex, until the caller's queue has a sample. Each packet goes to every
 * output on its stream, so samples for other outputs wait in their own queues. The status moves
 * from Unknown to Reading and then to Completed, Failed or Cancelled.
 */
#include "Platform/AVFoundation/AVAssetReader.h"

#include <deque>
#include <limits>
#include <vector>

#include "Platform/AVFoundation/AVLibav.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/CoreMedia/Libav.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNumber.h"

K_DEFINE_CLASS(AVAssetReaderOutput)
K_DEFINE_CLASS(AVAssetReaderTrackOutput)
K_DEFINE_CLASS(AVAssetReader)

namespace {

// Marks a range with no end.
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

// What one output reads: its stream, its decoder and the samples made ready for it.
struct OutputState {
    Ref<AVAssetReaderTrackOutput> output;
    // The output's stream stays -1 until startReading sets it from the track ID.
    int stream = -1;
    AVRational timeBase{1, 1};
    bool video = false;
    AVCodecContextPtr decoder;
    AVScalerPtr scaler;
    // Samples that are decoded or copied but not yet handed out.
    std::deque<Ref<CMSampleBuffer>> ready;
    int64_t start = 0;    // the range in the stream's time base
    int64_t end = kNoEnd;
    // Starts at the range's start and then moves to the end of each frame taken.
    int64_t nextPts = 0;  // where a decoded sample without a time goes
    // Set once the output needs no more input; further calls have no effect.
    bool finished = false;
};

}  // namespace

// The state is reached only through state_ and is used under mutex_.
struct AVAssetReader::State {
    std::vector<OutputState> outputs;
    AVFormatInputPtr input;
    AVPacketPtr packet;
    AVAssetReaderStatus status = AVAssetReaderStatusUnknown;
    Ref<NSError> error;
};

// ---------------------------------------------------------------------------------------------------
// Outputs

Ref<NSString> AVAssetReaderOutput::mediaType() const { return nullptr; }

Ref<CMSampleBuffer> AVAssetReaderOutput::copyNextSampleBuffer() {
    // The reader is held weakly, so an output that was never added, or whose reader is gone, gives
    // nil.
    Ref<AVAssetReader> reader = reader_.lock();
    return reader ? reader->nextSample(this) : nullptr;
}

Ref<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
    const Ref<AVAssetTrack>& track, const Ref<NSDictionary>& outputSettings) {
    if (!track) return nullptr;
    // With settings, only NV12 video range for video or linear PCM for audio is accepted, and only
    // when a decoder exists for the track. Nil settings skip these checks.
    if (outputSettings) {
        bool video = track->mediaType()->isEqualToString(AVMediaTypeVideo);
        auto format = as<NSNumber>(outputSettings->objectForKey(video ? kCVPixelBufferPixelFormatTypeKey : AVFormatIDKey));
        uint32_t wanted = video ? kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange : kAudioFormatLinearPCM;
        if (!format || format->unsignedIntValue() != wanted) return nullptr;
        if (!avcodec_find_decoder(track->codecParameters()->codec_id)) return nullptr;
    }
    auto output = make<AVAssetReaderTrackOutput>();
    output->track_ = track;
    output->outputSettings_ = outputSettings;
    return output;
}

Ref<NSString> AVAssetReaderTrackOutput::mediaType() const { return track_->mediaType(); }

// ---------------------------------------------------------------------------------------------------
// Reader

AVAssetReader::AVAssetReader()
    : timeRange_(CMTimeRangeMake(kCMTimeZero, kCMTimePositiveInfinity)), state_(std::make_unique<State>()) {}

AVAssetReader::~AVAssetReader() = default;

Ref<AVAssetReader> AVAssetReader::assetReaderWithAsset(const Ref<AVAsset>& asset, Ref<NSError>* error) {
    if (!asset || !asset->isReadable()) {
        if (error) *error = asset ? asset->loadError() : AVLayerError(AVErrorUnknown, "No asset");
        return nullptr;
    }
    auto reader = make<AVAssetReader>();
    reader->asset_ = asset;
    return reader;
}

void AVAssetReader::setTimeRange(CMTimeRange range) {
    std::lock_guard lock(mutex_);
    // The range can change only before reading starts; later changes raise.
    if (state_->status != AVAssetReaderStatusUnknown) {
        NSException::exceptionWithName(NSInvalidArgumentException,
                                       ns("cannot change the time range once reading has started"), nullptr)
            .raise();
    }
    timeRange_ = range;
}

Ref<NSArray> AVAssetReader::outputs() const {
    std::lock_guard lock(mutex_);
    std::vector<Id> outputs;
    for (const OutputState& output : state_->outputs) outputs.push_back(output.output);
    return NSArray::arrayWithVector(std::move(outputs));
}

bool AVAssetReader::canAddOutput(const Ref<AVAssetReaderOutput>& output) const {
    std::lock_guard lock(mutex_);
    auto trackOutput = as<AVAssetReaderTrackOutput>(output);
    // An output can belong to one reader only, must be a track output of this reader's own asset,
    // and can be added only before reading starts.
    return trackOutput && state_->status == AVAssetReaderStatusUnknown && !output->reader_.lock() &&
           trackOutput->track()->asset() == asset_;
}

void AVAssetReader::addOutput(const Ref<AVAssetReaderOutput>& output) {
    // canAddOutput takes the mutex itself, so the check runs before the lock is taken here.
    if (!canAddOutput(output)) {
        NSException::exceptionWithName(NSInvalidArgumentException, ns("cannot add this output to the reader"), nullptr)
            .raise();
    }
    std::lock_guard lock(mutex_);
    output->reader_ = weakSelf<AVAssetReader>();
    OutputState state;
    state.output = as<AVAssetReaderTrackOutput>(output);
    state_->outputs.push_back(std::move(state));
}

AVAssetReaderStatus AVAssetReader::status() const {
    std::lock_guard lock(mutex_);
    return state_->status;
}

Ref<NSError> AVAssetReader::error() const {
    std::lock_guard lock(mutex_);
    return state_->error;
}

void AVAssetReader::cancelReading() {
    std::lock_guard lock(mutex_);
    // Only a reader that is not yet started or is reading can be cancelled; a finished or failed
    // reader keeps its status.
    if (state_->status != AVAssetReaderStatusReading && state_->status != AVAssetReaderStatusUnknown) return;
    state_->status = AVAssetReaderStatusCancelled;
    for (OutputState& output : state_->outputs) {
        output.ready.clear();
        output.decoder.reset();
    }
    // After this nextSample gives nil, because the status is no longer Reading.
    state_->input.reset();
}

namespace {

// Marks the reader as failed and returns the error for the caller to store.
Ref<NSError> fail(AVAssetReaderStatus* status, NSInteger code, const std::string& what, int libavCode = 0) {
    *status = AVAssetReaderStatusFailed;
    return AVLayerError(code, what, libavCode);
}

}  // namespace

bool AVAssetReader::startReading() {
    std::lock_guard lock(mutex_);
    State& state = *state_;
    // A reader can start only once.
    if (state.status != AVAssetReaderStatusUnknown) return false;
    // The file is opened again by path, with a context of its own; a failure to open writes the
    // error into state.error.
    state.input = AVOpenInputFile(asset_->filePath(), &state.error);
    state.packet.reset(av_packet_alloc());
    if (!state.input || !state.packet) {
        state.status = AVAssetReaderStatusFailed;
        if (!state.error) state.error = AVLayerError(AVErrorUnknown, "Out of memory");
        return false;
    }
    AVFormatContext* input = state.input.get();
    // Every stream is turned off here, and only the streams of added outputs are turned back on,
    // so the demuxer skips packets nobody reads.
    for (unsigned index = 0; index < input->nb_streams; ++index) input->streams[index]->discard = AVDISCARD_ALL;
    for (OutputState& output : state.outputs) {
        const Ref<AVAssetTrack>& track = output.output->track();
        output.stream = track->trackID() - 1;
        // A stream index that no longer exists means the file differs from the one the asset read.
        if (output.stream < 0 || static_cast<unsigned>(output.stream) >= input->nb_streams) {
            state.error = fail(&state.status, AVErrorFileFailedToParse, "The file changed since it was opened");
            return false;
        }
        AVStream* stream = input->streams[output.stream];
        stream->discard = AVDISCARD_DEFAULT;
        output.timeBase = stream->time_base;
        output.video = stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        // Example: a start of 2 s with a time base of 1/90000 gives 180000. A start with no value
        // becomes 0, and an end that is not numeric, such as infinity, becomes kNoEnd.
        output.start = AVTimeToLibav(timeRange_.start, stream->time_base);
        if (output.start == AV_NOPTS_VALUE) output.start = 0;
        CMTime end = CMTimeRangeGetEnd(timeRange_);
        output.end = CMTIME_IS_NUMERIC(end) ? AVTimeToLibav(end, stream->time_base) : kNoEnd;
        if (output.end == AV_NOPTS_VALUE) output.end = kNoEnd;
        output.nextPts = output.start;
        if (!output.output->decodes()) continue;
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        output.decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        int result = output.decoder ? avcodec_parameters_to_context(output.decoder.get(), stream->codecpar)
                                    : AVERROR_DECODER_NOT_FOUND;
        if (result >= 0) {
            // The decoder is given the stream's time base, so its frame times are in stream units.
            output.decoder->pkt_timebase = stream->time_base;
            result = avcodec_open2(output.decoder.get(), codec, nullptr);
        }
        if (result < 0) {
            state.error = fail(&state.status, AVErrorDecodeFailed, "Cannot decode the track", result);
            return false;
        }
    }
    if (CMTimeCompare(timeRange_.start, kCMTimeZero) > 0) {
        // The seek target is in AV_TIME_BASE units and applies to the default stream. Seeking
        // backward lands on a point at or before the start, and takeFrame and takePacket then trim
        // whatever comes before the range.
        int64_t target = AVTimeToLibav(timeRange_.start, AVRational{1, AV_TIME_BASE});
        // A file that cannot seek is read from its start; the samples before the range are dropped.
        if (target != AV_NOPTS_VALUE) av_seek_frame(input, -1, target, AVSEEK_FLAG_BACKWARD);
    }
    state.status = AVAssetReaderStatusReading;
    return true;
}

namespace {

// The frame in NV12, converted when decoded in another format; nil when it cannot be.
AVFrame* pictureInNV12(OutputState& output, AVFrame* frame) {
    // A frame already in NV12 is only cloned.
    if (frame->format == AV_PIX_FMT_NV12) return av_frame_clone(frame);
    if (frame->width <= 0 || frame->height <= 0) return nullptr;
    // The cached context is reused while the size and format stay the same. Ownership goes in
    // through release and comes back through reset, and the size is kept, so only the pixel format
    // changes.
    output.scaler.reset(sws_getCachedContext(output.scaler.release(), frame->width, frame->height,
                                             static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                             AV_PIX_FMT_NV12, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!output.scaler) return nullptr;
    AVFramePtr picture(av_frame_alloc());
    if (!picture) return nullptr;
    picture->format = AV_PIX_FMT_NV12;
    picture->width = frame->width;
    picture->height = frame->height;
    // Copying the properties carries the timestamps over to the new picture.
    if (av_frame_get_buffer(picture.get(), 0) < 0 || av_frame_copy_props(picture.get(), frame) < 0) return nullptr;
    if (sws_scale(output.scaler.get(), frame->data, frame->linesize, 0, frame->height, picture->data,
                  picture->linesize) < 0) {
        return nullptr;
    }
    return picture.release();
}

// The audio frame without its first samples.
AVFrame* audioWithout(AVFrame* frame, int skipped) {
    // skipped must be below nb_samples, which the caller checks. The copy starts from sample index
    // skipped of the source.
    AVFramePtr rest(av_frame_alloc());
    if (!rest) return nullptr;
    rest->format = frame->format;
    rest->sample_rate = frame->sample_rate;
    rest->nb_samples = frame->nb_samples - skipped;
    if (av_channel_layout_copy(&rest->ch_layout, &frame->ch_layout) < 0 || av_frame_get_buffer(rest.get(), 0) < 0 ||
        av_frame_copy_props(rest.get(), frame) < 0) {
        return nullptr;
    }
    av_samples_copy(rest->extended_data, frame->extended_data, 0, skipped, rest->nb_samples,
                    frame->ch_layout.nb_channels, static_cast<AVSampleFormat>(frame->format));
    return rest.release();
}

// Cuts a decoded frame to the output's range and queues it in the output's form.
void takeFrame(OutputState& output, AVFrame* frame) {
    // A frame with no time follows right after the end of the frame before it.
    int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : output.nextPts;
    int64_t duration = frame->pkt_duration;
    if (!output.video && frame->sample_rate > 0) {
        // Example: 1024 samples at 48000 Hz with a time base of 1/48000 give a duration of 1024.
        duration = av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, output.timeBase);
    }
    if (duration < 0) duration = 0;
    output.nextPts = pts + duration;
    // Frames that start at or after the end, or end by the start, are dropped. Example with a
    // start of 1000: pts 900 with duration 100 is dropped, while pts 950 with duration 100 is kept
    // and trimmed.
    if (pts >= output.end || (pts + duration <= output.start && pts < output.start)) return;
    AVFrame* sample = nullptr;
    if (output.video) {
        sample = pictureInNV12(output, frame);
        // A picture that began before the range is the one on screen at its start.
        if (sample && pts < output.start) pts = output.start;
    } else if (pts < output.start && frame->sample_rate > 0) {
        // Example: with a time base of 1/1000, a start of 1000, pts 990 and 48000 Hz, 10 ms is 480
        // samples to skip.
        int skipped = static_cast<int>(av_rescale_q(output.start - pts, output.timeBase, AVRational{1, frame->sample_rate}));
        if (skipped >= frame->nb_samples) return;
        sample = audioWithout(frame, skipped);
        pts = output.start;
        // The duration covers only the samples that remain.
        duration = av_rescale_q(frame->nb_samples - skipped, AVRational{1, frame->sample_rate}, output.timeBase);
    } else {
        sample = av_frame_clone(frame);
    }
    if (!sample) return;
    sample->pts = pts;
    sample->pkt_duration = duration;
    // The sample buffer takes the frame made above.
    output.ready.push_back(CMSampleBuffer::sampleBufferWithFrame(sample, output.timeBase.num, output.timeBase.den));
}

void drainDecoder(OutputState& output, AVFrame* frame) {
    // Frames are taken until the decoder needs more input or has reached its end.
    while (avcodec_receive_frame(output.decoder.get(), frame) >= 0) {
        takeFrame(output, frame);
        // Unreferencing lets the same frame be used for the next receive.
        av_frame_unref(frame);
    }
}

// Ends an output's input: a decoder gives what it still holds.
void finishOutput(OutputState& output) {
    if (output.finished) return;
    output.finished = true;
    if (!output.decoder) return;
    AVFramePtr frame(av_frame_alloc());
    if (!frame) return;
    // A null packet flushes the decoder, so the frames it still holds come out.
    avcodec_send_packet(output.decoder.get(), nullptr);
    drainDecoder(output, frame.get());
}

void takePacket(OutputState& output, AVPacket* packet) {
    // Once samples are decoded past the range's end, the rest of the track is not needed.
    if (packet->dts != AV_NOPTS_VALUE && packet->dts >= output.end) {
        finishOutput(output);
        return;
    }
    if (output.decoder) {
        // A damaged packet is skipped; the decoder goes on with the next.
        if (avcodec_send_packet(output.decoder.get(), packet) < 0) return;
        AVFramePtr frame(av_frame_alloc());
        if (frame) drainDecoder(output, frame.get());
        return;
    }
    if (packet->pts != AV_NOPTS_VALUE) {
        if (packet->pts >= output.end) return;
        // Compressed pictures are kept from the sync sample before the start, which later ones need.
        if (!output.video && packet->duration > 0 && packet->pts + packet->duration <= output.start) return;
    }
    // The reader's packet is unreferenced after it is routed, so a clone is kept here.
    AVPacket* copy = av_packet_clone(packet);
    if (!copy) return;
    output.ready.push_back(CMSampleBuffer::sampleBufferWithPacket(copy, output.output->track()->codecParameters(),
                                                                  output.timeBase.num, output.timeBase.den));
}

}  // namespace

Ref<CMSampleBuffer> AVAssetReader::nextSample(const AVAssetReaderOutput* output) {
    std::lock_guard lock(mutex_);
    State& state = *state_;
    OutputState* mine = nullptr;
    for (OutputState& candidate : state.outputs) {
        // The caller's state is found by comparing pointers.
        if (candidate.output.get() == output) mine = &candidate;
    }
    // This gives nil for an output that is not in this reader, and whenever the reader is not
    // reading.
    if (!mine || state.status != AVAssetReaderStatusReading) return nullptr;
    // Packets are read until this output has a sample or its input is finished.
    while (mine->ready.empty()) {
        if (mine->finished) {
            bool allDone = true;
            // The reader completes only when every output is finished and every queue is empty.
            // Until then this output gets nil while other outputs still hold samples.
            for (const OutputState& other : state.outputs) allDone = allDone && other.finished && other.ready.empty();
            if (allDone) {
                state.status = AVAssetReaderStatusCompleted;
                state.input.reset();
            }
            return nullptr;
        }
        int result = av_read_frame(state.input.get(), state.packet.get());
        if (result == AVERROR_EOF) {
            // End of file finishes every output and flushes its decoder, and the loop then picks
            // up the flushed frames.
            for (OutputState& each : state.outputs) finishOutput(each);
            continue;
        }
        if (result < 0) {
            // A read error fails the whole reader, not just this output.
            state.error = fail(&state.status, AVErrorFileFailedToParse, "Cannot read the file", result);
            return nullptr;
        }
        for (OutputState& each : state.outputs) {
            // A packet goes to each unfinished output on its stream, so two outputs on the same
            // track each get their own copy.
            if (each.stream == state.packet->stream_index && !each.finished) takePacket(each, state.packet.get());
        }
        // The packet is cleared before the next read reuses it.
        av_packet_unref(state.packet.get());
    }
    Ref<CMSampleBuffer> sample = mine->ready.front();
    mine->ready.pop_front();
    return sample;
}
