#include "Platform/AVFoundation/AVAssetWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unistd.h>

#include "Platform/AVFoundation/AVLibav.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/CoreMedia/Libav.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(AVAssetWriterInput)
K_DEFINE_CLASS(AVAssetWriter)

namespace {

// How far one input may run ahead of the others, in seconds, so that the tracks interleave.
constexpr double kInterleaveWindow = 0.5;

struct SwrDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using Parameters = std::shared_ptr<const AVCodecParameters>;

Parameters parametersOf(const AVCodecContext* encoder) {
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    if (parameters && avcodec_parameters_from_context(parameters, encoder) < 0) avcodec_parameters_free(&parameters);
    return AVSharedCodecParameters(parameters);
}

int64_t integerSetting(const Ref<NSDictionary>& settings, const Ref<NSString>& key) {
    auto number = settings ? as<NSNumber>(settings->objectForKey(key)) : nullptr;
    return number ? number->longLongValue() : 0;
}

}  // namespace

// What an input writes: its stream, its encoder and conversions, and the packets that wait for the
// file's header.
struct AVAssetWriterInput::Track {
    AVStream* stream = nullptr;
    Parameters parameters;
    AVRational timeBase{1, 1};  // of the packets this input hands to the muxer
    AVCodecContextPtr encoder;
    AVScalerPtr scaler;
    std::unique_ptr<SwrContext, SwrDeleter> resampler;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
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

// ---------------------------------------------------------------------------------------------------
// Inputs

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

// ---------------------------------------------------------------------------------------------------
// Writer

AVAssetWriter::AVAssetWriter() : file_(std::make_unique<File>()) {}

AVAssetWriter::~AVAssetWriter() {
    std::lock_guard lock(mutex_);
    // A file left unfinished is not a movie: it goes.
    if (status_ == AVAssetWriterStatusWriting) closeLocked(true);
}

Ref<AVAssetWriter> AVAssetWriter::assetWriterWithURL(const Ref<NSURL>& URL, const Ref<NSString>& fileType,
                                                     Ref<NSError>* error) {
    auto refuse = [error](NSInteger code, const std::string& what) -> Ref<AVAssetWriter> {
        if (error) *error = AVLayerError(code, what);
        return nullptr;
    };
    if (!URL || !URL->isFileURL()) return refuse(AVErrorOperationNotAllowed, "Only files can be written");
    if (!AVFileTypeMuxerName(fileType)) return refuse(AVErrorOperationNotAllowed, "Cannot write this file type");
    std::string path = URL->path()->UTF8String();
    if (access(path.c_str(), F_OK) == 0) return refuse(AVErrorFileAlreadyExists, "The file exists already: " + path);
    auto writer = make<AVAssetWriter>();
    writer->URL_ = URL;
    writer->fileType_ = fileType;
    return writer;
}

Ref<NSArray> AVAssetWriter::inputs() const {
    std::lock_guard lock(mutex_);
    return NSArray::arrayWithVector(std::vector<Id>(inputs_.begin(), inputs_.end()));
}

bool AVAssetWriter::canAddInput(const Ref<AVAssetWriterInput>& input) const {
    std::lock_guard lock(mutex_);
    return input && status_ == AVAssetWriterStatusUnknown && !input->writer_.lock();
}

void AVAssetWriter::addInput(const Ref<AVAssetWriterInput>& input) {
    if (!canAddInput(input)) {
        NSException::exceptionWithName(NSInvalidArgumentException, ns("cannot add this input to the writer"), nullptr)
            .raise();
    }
    std::lock_guard lock(mutex_);
    input->writer_ = weakSelf<AVAssetWriter>();
    inputs_.push_back(input);
}

AVAssetWriterStatus AVAssetWriter::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

Ref<NSError> AVAssetWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool AVAssetWriter::startWriting() {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetWriterStatusUnknown) return false;
    AVQuietLibav();
    std::string path = URL_->path()->UTF8String();
    // The muxer reopens the file by this name to move the index to the front.
    std::string name = "file:" + path;
    int result = avformat_alloc_output_context2(&file_->context, nullptr, AVFileTypeMuxerName(fileType_), name.c_str());
    if (result >= 0) result = avio_open(&file_->context->pb, name.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        status_ = AVAssetWriterStatusFailed;
        error_ = AVLayerError(AVErrorUnknown, "Cannot create " + path, result);
        return false;
    }
    status_ = AVAssetWriterStatusWriting;
    return true;
}

void AVAssetWriter::startSessionAtSourceTime(CMTime startTime) {
    std::lock_guard lock(mutex_);
    if (CMTIME_IS_NUMERIC(startTime)) sessionStart_ = startTime;
}

void AVAssetWriter::endSessionAtSourceTime(CMTime endTime) {
    std::lock_guard lock(mutex_);
    sessionEnd_ = endTime;
}

void AVAssetWriter::failLocked(const Ref<NSError>& error) {
    if (status_ != AVAssetWriterStatusWriting) return;
    status_ = AVAssetWriterStatusFailed;
    error_ = error;
    closeLocked(true);
    wakeInputsLocked();
}

void AVAssetWriter::closeLocked(bool removeFile) {
    if (!file_->context) return;
    if (file_->context->pb) avio_closep(&file_->context->pb);
    avformat_free_context(file_->context);
    file_->context = nullptr;
    if (removeFile) unlink(URL_->path()->UTF8String());
}

bool AVAssetWriter::isReady(const AVAssetWriterInput& input) const {
    std::lock_guard lock(mutex_);
    if (status_ == AVAssetWriterStatusFailed || status_ == AVAssetWriterStatusCancelled) return true;
    if (status_ != AVAssetWriterStatusWriting || input.track_->finished) return false;
    for (const Ref<AVAssetWriterInput>& other : inputs_) {
        if (other.get() == &input || other->track_->finished) continue;
        if (input.track_->lastSeconds > other->track_->lastSeconds + kInterleaveWindow) return false;
    }
    return true;
}

void AVAssetWriter::wakeInputsLocked() {
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        if (!input->waitingUntilReady_ || !input->requestBlock_ || !isReady(*input)) continue;
        input->waitingUntilReady_ = false;
        Ref<AVAssetWriterInput> waiting = input;
        input->requestQueue_->async([waiting] { waiting->runRequest(); });
    }
}

bool AVAssetWriter::writeHeaderWhenDueLocked() {
    if (file_->headerWritten) return true;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        if (!input->track_->parameters && !input->track_->finished) return true;
    }
    AVFormatContext* context = file_->context;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        AVAssetWriterInput::Track& track = *input->track_;
        if (!track.parameters) continue;
        track.stream = avformat_new_stream(context, nullptr);
        if (!track.stream || avcodec_parameters_copy(track.stream->codecpar, track.parameters.get()) < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot add a track"));
            return false;
        }
        track.stream->codecpar->codec_tag = 0;
        track.stream->time_base = track.timeBase;
        if (input->mediaType()->isEqualToString(AVMediaTypeVideo) && !CGAffineTransformIsIdentity(input->transform())) {
            uint8_t* side = av_stream_new_side_data(track.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
            if (side) {
                int32_t matrix[9];
                AVDisplayMatrixFromTransform(input->transform(), matrix);
                std::memcpy(side, matrix, sizeof matrix);
            }
        }
    }
    AVDictionary* options = nullptr;
    if (optimizeForNetworkUse_) av_dict_set(&options, "movflags", "faststart", 0);
    int result = avformat_write_header(context, &options);
    av_dict_free(&options);
    if (result < 0) {
        failLocked(AVLayerError(AVErrorUnknown, "Cannot write the file's header", result));
        return false;
    }
    file_->headerWritten = true;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        std::vector<AVPacketPtr> waiting = std::move(input->track_->waiting);
        for (AVPacketPtr& packet : waiting) {
            if (!writePacketLocked(*input, packet.get())) return false;
        }
    }
    return true;
}

bool AVAssetWriter::writePacketLocked(AVAssetWriterInput& input, AVPacket* packet) {
    AVAssetWriterInput::Track& track = *input.track_;
    if (!file_->headerWritten) {
        AVPacket* copy = av_packet_clone(packet);
        if (!copy) {
            failLocked(AVLayerError(AVErrorUnknown, "Out of memory"));
            return false;
        }
        track.waiting.emplace_back(copy);
        return true;
    }
    av_packet_rescale_ts(packet, track.timeBase, track.stream->time_base);
    packet->stream_index = track.stream->index;
    int result = av_interleaved_write_frame(file_->context, packet);
    if (result < 0) {
        failLocked(AVLayerError(AVErrorUnknown, "Cannot write a sample", result));
        return false;
    }
    return true;
}

bool AVAssetWriter::drainEncoderLocked(AVAssetWriterInput& input) {
    AVCodecContext* encoder = input.track_->encoder.get();
    AVPacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    while (true) {
        int result = avcodec_receive_packet(encoder, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot encode", result));
            return false;
        }
        bool written = writePacketLocked(input, packet.get());
        av_packet_unref(packet.get());
        if (!written) return false;
    }
}

namespace {

// A frame of the encoder's sample format, rate and channels with room for the samples; nil when it
// cannot be made.
AVFramePtr audioFrameFor(const AVCodecContext* encoder, int samples) {
    AVFramePtr frame(av_frame_alloc());
    if (!frame) return nullptr;
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0) {
        return nullptr;
    }
    return frame;
}

// Hands the encoder the next samples of the queue, timed from *nextPts, which moves past them.
int encodeFromFifo(AVCodecContext* encoder, AVAudioFifo* fifo, int samples, int64_t* nextPts) {
    AVFramePtr chunk = audioFrameFor(encoder, samples);
    if (!chunk) return AVERROR(ENOMEM);
    av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->extended_data), samples);
    chunk->pts = *nextPts;
    *nextPts += samples;
    return avcodec_send_frame(encoder, chunk.get());
}

// Opens the video encoder for the first picture: the settings' size (else the picture's), H.264.
AVCodecContextPtr openVideoEncoder(const Ref<NSDictionary>& settings, const AVFrame* frame, AVRational timeBase,
                                   bool globalHeader, int* result) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    AVCodecContextPtr encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder) {
        *result = AVERROR_ENCODER_NOT_FOUND;
        return nullptr;
    }
    int64_t width = integerSetting(settings, AVVideoWidthKey);
    int64_t height = integerSetting(settings, AVVideoHeightKey);
    encoder->width = static_cast<int>(width > 0 && width <= 16384 ? width : frame->width);
    encoder->height = static_cast<int>(height > 0 && height <= 16384 ? height : frame->height);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* format = codec->pix_fmts; format && *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == AV_PIX_FMT_NV12) encoder->pix_fmt = AV_PIX_FMT_NV12;
    }
    encoder->time_base = timeBase;
    encoder->sample_aspect_ratio = frame->sample_aspect_ratio;
    auto compression = as<NSDictionary>(settings->objectForKey(AVVideoCompressionPropertiesKey));
    int64_t bitRate = integerSetting(compression, AVVideoAverageBitRateKey);
    if (bitRate > 0) encoder->bit_rate = bitRate;
    if (globalHeader) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    *result = avcodec_open2(encoder.get(), codec, nullptr);
    return *result < 0 ? nullptr : std::move(encoder);
}

// Opens the AAC encoder for the first run of samples: the settings' rate and channels, else the
// samples' own.
AVCodecContextPtr openAudioEncoder(const Ref<NSDictionary>& settings, const AVFrame* frame, bool globalHeader,
                                   int* result) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContextPtr encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder) {
        *result = AVERROR_ENCODER_NOT_FOUND;
        return nullptr;
    }
    int64_t rate = integerSetting(settings, AVSampleRateKey);
    int64_t channels = integerSetting(settings, AVNumberOfChannelsKey);
    encoder->sample_rate = static_cast<int>(rate > 0 ? rate : frame->sample_rate);
    av_channel_layout_default(&encoder->ch_layout, static_cast<int>(channels > 0 ? channels : frame->ch_layout.nb_channels));
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->time_base = AVRational{1, encoder->sample_rate};
    int64_t bitRate = integerSetting(settings, AVEncoderBitRateKey);
    if (bitRate > 0) encoder->bit_rate = bitRate;
    if (globalHeader) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    *result = avcodec_open2(encoder.get(), codec, nullptr);
    return *result < 0 ? nullptr : std::move(encoder);
}

}  // namespace

bool AVAssetWriter::append(AVAssetWriterInput& input, const Ref<CMSampleBuffer>& sample) {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetWriterStatusWriting) {
        if (!error_ && status_ == AVAssetWriterStatusUnknown) {
            error_ = AVLayerError(AVErrorOperationNotAllowed, "The writer has not started writing");
        }
        return false;
    }
    AVAssetWriterInput::Track& track = *input.track_;
    if (track.finished) {
        failLocked(AVLayerError(AVErrorOperationNotAllowed, "A sample was appended to a finished input"));
        return false;
    }
    bool video = input.mediaType()->isEqualToString(AVMediaTypeVideo);
    AVRational sampleBase{sample->timeBaseNumerator(), sample->timeBaseDenominator()};
    int64_t shift = AVTimeToLibav(sessionStart_, sampleBase);
    if (shift == AV_NOPTS_VALUE) shift = 0;
    double seconds = CMTimeGetSeconds(sample->presentationTimeStamp());
    if (std::isfinite(seconds)) track.lastSeconds = std::max(track.lastSeconds, seconds);
    bool globalHeader = (file_->context->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    if (!input.outputSettings()) {
        // Compressed samples, written as they come.
        const AVPacket* source = sample->packet();
        const Parameters& format = sample->formatDescription();
        AVMediaType wanted = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
        if (!source || !format || format->codec_type != wanted ||
            (track.parameters && track.parameters->codec_id != format->codec_id)) {
            failLocked(AVLayerError(AVErrorOperationNotAllowed, "The sample does not suit the input"));
            return false;
        }
        if (!track.parameters) {
            track.parameters = format;
            track.timeBase = sampleBase;
        }
        AVPacketPtr packet(av_packet_clone(source));
        if (!packet) {
            failLocked(AVLayerError(AVErrorUnknown, "Out of memory"));
            return false;
        }
        av_packet_rescale_ts(packet.get(), sampleBase, track.timeBase);
        int64_t trackShift = AVTimeToLibav(sessionStart_, track.timeBase);
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= trackShift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= trackShift;
        if (!writePacketLocked(input, packet.get()) || !writeHeaderWhenDueLocked()) return false;
        wakeInputsLocked();
        return true;
    }

    const AVFrame* frame = sample->frame();
    bool suits = frame && (video ? frame->width > 0 && frame->height > 0
                                 : frame->sample_rate > 0 && frame->ch_layout.nb_channels > 0 && frame->nb_samples > 0);
    if (!suits) {
        failLocked(AVLayerError(AVErrorOperationNotAllowed, "The sample does not suit the input"));
        return false;
    }
    int result = 0;
    if (!track.encoder) {
        track.encoder = video ? openVideoEncoder(input.outputSettings(), frame, sampleBase, globalHeader, &result)
                              : openAudioEncoder(input.outputSettings(), frame, globalHeader, &result);
        if (track.encoder) track.parameters = parametersOf(track.encoder.get());
        if (!track.encoder || !track.parameters) {
            failLocked(AVLayerError(AVErrorEncoderNotFound, "Cannot open the encoder", result));
            return false;
        }
        track.timeBase = track.encoder->time_base;
    }
    AVCodecContext* encoder = track.encoder.get();
    if (video) {
        AVFramePtr picture(av_frame_alloc());
        if (!picture) return false;
        if (frame->width == encoder->width && frame->height == encoder->height && frame->format == encoder->pix_fmt) {
            result = av_frame_ref(picture.get(), frame);
        } else {
            track.scaler.reset(sws_getCachedContext(track.scaler.release(), frame->width, frame->height,
                                                    static_cast<AVPixelFormat>(frame->format), encoder->width,
                                                    encoder->height, encoder->pix_fmt, SWS_BICUBIC, nullptr, nullptr,
                                                    nullptr));
            picture->format = encoder->pix_fmt;
            picture->width = encoder->width;
            picture->height = encoder->height;
            result = track.scaler ? av_frame_get_buffer(picture.get(), 0) : AVERROR(EINVAL);
            if (result >= 0) {
                result = sws_scale(track.scaler.get(), frame->data, frame->linesize, 0, frame->height, picture->data,
                                   picture->linesize);
            }
        }
        if (result < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot convert the picture", result));
            return false;
        }
        picture->pts = av_rescale_q(frame->pts - shift, sampleBase, track.timeBase);
        picture->pict_type = AV_PICTURE_TYPE_NONE;
        result = avcodec_send_frame(encoder, picture.get());
        if (result < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot encode the picture", result));
            return false;
        }
    } else {
        if (!track.resampler) {
            SwrContext* resampler = nullptr;
            result = swr_alloc_set_opts2(&resampler, &encoder->ch_layout, encoder->sample_fmt, encoder->sample_rate,
                                         const_cast<AVChannelLayout*>(&frame->ch_layout), static_cast<AVSampleFormat>(frame->format),
                                         frame->sample_rate, 0, nullptr);
            track.resampler.reset(resampler);
            if (result >= 0) result = swr_init(resampler);
            track.fifo.reset(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, encoder->frame_size));
            if (result < 0 || !track.fifo) {
                failLocked(AVLayerError(AVErrorUnknown, "Cannot convert the audio", result));
                return false;
            }
            int64_t start = frame->pts == AV_NOPTS_VALUE ? 0 : frame->pts - shift;
            track.nextAudioPts = av_rescale_q(start, sampleBase, track.timeBase);
        }
        int capacity = swr_get_out_samples(track.resampler.get(), frame->nb_samples);
        AVFramePtr converted = audioFrameFor(encoder, capacity > 0 ? capacity : 1);
        result = converted ? 0 : AVERROR(ENOMEM);
        if (result >= 0) {
            result = swr_convert(track.resampler.get(), converted->extended_data, converted->nb_samples,
                                 const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        }
        if (result >= 0 && av_audio_fifo_write(track.fifo.get(), reinterpret_cast<void**>(converted->extended_data),
                                               result) < result) {
            result = AVERROR(ENOMEM);
        }
        if (result < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot convert the audio", result));
            return false;
        }
        while (av_audio_fifo_size(track.fifo.get()) >= encoder->frame_size) {
            result = encodeFromFifo(encoder, track.fifo.get(), encoder->frame_size, &track.nextAudioPts);
            if (result < 0 || !drainEncoderLocked(input)) {
                failLocked(AVLayerError(AVErrorUnknown, "Cannot encode the audio", result));
                return false;
            }
        }
    }
    if (!drainEncoderLocked(input) || !writeHeaderWhenDueLocked()) return false;
    wakeInputsLocked();
    return true;
}

void AVAssetWriter::markFinished(AVAssetWriterInput& input) {
    std::lock_guard lock(mutex_);
    AVAssetWriterInput::Track& track = *input.track_;
    if (track.finished) return;
    track.finished = true;
    input.requestBlock_ = nullptr;
    input.waitingUntilReady_ = false;
    if (status_ != AVAssetWriterStatusWriting) return;
    if (AVCodecContext* encoder = track.encoder.get()) {
        int result = 0;
        // What the resampler still holds, then the last run of samples, shorter than a frame.
        int held = track.resampler ? swr_get_out_samples(track.resampler.get(), 0) : 0;
        if (held > 0) {
            AVFramePtr rest = audioFrameFor(encoder, held);
            int got = rest ? swr_convert(track.resampler.get(), rest->extended_data, held, nullptr, 0) : 0;
            if (got > 0) av_audio_fifo_write(track.fifo.get(), reinterpret_cast<void**>(rest->extended_data), got);
        }
        if (track.fifo && av_audio_fifo_size(track.fifo.get()) > 0) {
            result = encodeFromFifo(encoder, track.fifo.get(), av_audio_fifo_size(track.fifo.get()), &track.nextAudioPts);
        }
        if (result >= 0) result = avcodec_send_frame(encoder, nullptr);
        if (result < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot finish encoding", result));
            return;
        }
        if (!drainEncoderLocked(input)) return;
    }
    if (!writeHeaderWhenDueLocked()) return;
    wakeInputsLocked();
}

void AVAssetWriter::finishLocked() {
    if (status_ != AVAssetWriterStatusWriting) return;
    for (const Ref<AVAssetWriterInput>& input : inputs_) {
        markFinished(*input);
        if (status_ != AVAssetWriterStatusWriting) return;
    }
    if (!file_->headerWritten) {
        failLocked(AVLayerError(AVErrorOperationNotAllowed, "No samples were written"));
        return;
    }
    int result = av_write_trailer(file_->context);
    if (result < 0) {
        failLocked(AVLayerError(AVErrorUnknown, "Cannot complete the file", result));
        return;
    }
    closeLocked(false);
    status_ = AVAssetWriterStatusCompleted;
}

void AVAssetWriter::finishWritingWithCompletionHandler(std::function<void()> handler) {
    Ref<AVAssetWriter> me = self<AVAssetWriter>();
    {
        std::lock_guard lock(mutex_);
        if (!finishQueue_) finishQueue_ = dispatch_queue_create("AVAssetWriter.finish", DISPATCH_QUEUE_SERIAL);
    }
    finishQueue_->async([me, handler = std::move(handler)] {
        {
            std::lock_guard lock(me->mutex_);
            me->finishLocked();
        }
        if (handler) handler();
    });
}

void AVAssetWriter::cancelWriting() {
    std::lock_guard lock(mutex_);
    if (status_ != AVAssetWriterStatusWriting && status_ != AVAssetWriterStatusUnknown) return;
    bool writing = status_ == AVAssetWriterStatusWriting;
    status_ = AVAssetWriterStatusCancelled;
    if (writing) closeLocked(true);
    wakeInputsLocked();
}
