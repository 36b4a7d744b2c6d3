// Encoding an input's samples: compressed ones go to the file as they are; decoded pictures are scaled
// and encoded (H.264) and decoded audio resampled, queued into whole frames and encoded (AAC).
#include "Platform/AVFoundation/AVAssetWriter.h"

#include <algorithm>
#include <cmath>

#include "Platform/AVFoundation/AVAssetWriterPrivate.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/CoreMedia/Libav.h"
#include "Platform/Foundation/NSString.h"

using av_asset_writer::integerSetting;
using av_asset_writer::Parameters;

// Pulls every packet the encoder has ready and writes it. EAGAIN (the encoder wants more input)
// and EOF (it has been flushed) both end the loop with success. One packet is reused and unref'd
// after each write.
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

Parameters parametersOf(const AVCodecContext* encoder) {
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    // If the copy fails, the parameters are freed and a null pointer is wrapped; append checks the
    // result for null and fails the writer.
    if (parameters && avcodec_parameters_from_context(parameters, encoder) < 0) avcodec_parameters_free(&parameters);
    return AVSharedCodecParameters(parameters);
}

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
    // Callers ask only for samples the queue holds (a full frame, or everything at the end), so
    // the chunk is filled.
    av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->extended_data), samples);
    // The pts counts samples in the encoder's 1/rate time base: frames of 1024 samples get 0,
    // 1024, 2048 and so on.
    chunk->pts = *nextPts;
    *nextPts += samples;
    return avcodec_send_frame(encoder, chunk.get());
}

// The encoded picture's size: the settings' width and height; with one of them, the other keeps the
// picture's proportions (rounded to an even number, as 4:2:0 pictures need); with neither, the picture's
// own size. False when the side worked out is longer than the encoder is asked for.
bool encodedVideoSize(const Ref<NSDictionary>& settings, const AVFrame* frame, int* width, int* height) {
    int64_t w = integerSetting(settings, AVVideoWidthKey);
    int64_t h = integerSetting(settings, AVVideoHeightKey);
    auto proportional = [](int64_t side, int numerator, int denominator) {
        // A width of 1280 for a 1920x1080 picture gives 1280·1080/1920 = 720. A width of 500 gives
        // 281.25, halved to 140.625, rounded to 141, doubled to 282. The floor of 2 keeps a tiny
        // side from becoming 0.
        int64_t even = 2 * std::llround(double(side) * numerator / denominator / 2);
        return std::max<int64_t>(even, 2);
    };
    if (w > 0 && h <= 0) h = proportional(w, frame->height, frame->width);
    if (h > 0 && w <= 0) w = proportional(h, frame->width, frame->height);
    if (w <= 0) w = frame->width;
    if (h <= 0) h = frame->height;
    // The check runs after the defaults are applied, so a picture whose own size is too large is
    // refused too.
    if (w > av_asset_writer::kMaximumVideoSide || h > av_asset_writer::kMaximumVideoSide) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Opens the video encoder for the first picture: H.264 at the size above.
AVCodecContextPtr openVideoEncoder(const Ref<NSDictionary>& settings, const AVFrame* frame, AVRational timeBase,
                                   bool globalHeader, int* result) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    AVCodecContextPtr encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!encoder) {
        *result = AVERROR_ENCODER_NOT_FOUND;
        return nullptr;
    }
    if (!encodedVideoSize(settings, frame, &encoder->width, &encoder->height)) {
        *result = AVERROR(EINVAL);
        return nullptr;
    }
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    for (const AVPixelFormat* format = codec->pix_fmts; format && *format != AV_PIX_FMT_NONE; ++format) {
        // NV12 is preferred when the encoder lists it. NV12 pictures of the encoded size then skip
        // scaling in append.
        if (*format == AV_PIX_FMT_NV12) encoder->pix_fmt = AV_PIX_FMT_NV12;
    }
    // The encoder counts time in the first sample's own base, and that base becomes the track's
    // time base.
    encoder->time_base = timeBase;
    encoder->sample_aspect_ratio = frame->sample_aspect_ratio;
    // The bit rate comes from the nested compression properties, not the top level. An absent or
    // non-positive value leaves the encoder's default.
    auto compression = as<NSDictionary>(settings->objectForKey(AVVideoCompressionPropertiesKey));
    int64_t bitRate = integerSetting(compression, AVVideoAverageBitRateKey);
    if (bitRate > 0) encoder->bit_rate = bitRate;
    // For containers that set AVFMT_GLOBALHEADER, the codec setup goes into the encoder's
    // extradata, which parametersOf copies into the track's parameters.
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
    // With no rate or channel settings, a 48000 Hz stereo first frame gives a 48000 Hz encoder
    // with the default two-channel layout.
    encoder->sample_rate = static_cast<int>(rate > 0 ? rate : frame->sample_rate);
    av_channel_layout_default(&encoder->ch_layout, static_cast<int>(channels > 0 ? channels : frame->ch_layout.nb_channels));
    // The encoder is asked for planar float samples; the resampler converts every input into that
    // format.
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
    // Before startWriting, an error is recorded but the status stays Unknown. A failed, cancelled
    // or completed writer keeps its earlier error.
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
    // The session start, in the sample's base. With a 10 s start and a 1/90000 base, the shift is
    // 900000, so a picture at 10.5 s (945000) gets pts 45000.
    int64_t shift = AVTimeToLibav(sessionStart_, sampleBase);
    if (shift == AV_NOPTS_VALUE) shift = 0;
    double seconds = CMTimeGetSeconds(sample->presentationTimeStamp());
    // lastSeconds only grows and uses the source time, not the session-relative one. That keeps it
    // comparable across inputs in isReady.
    if (std::isfinite(seconds)) track.lastSeconds = std::max(track.lastSeconds, seconds);
    bool globalHeader = (file_->context->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    if (!input.outputSettings()) {
        // Compressed samples, written as they come.
        const AVPacket* source = sample->packet();
        const Parameters& format = sample->formatDescription();
        AVMediaType wanted = video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
        // The first sample fixes the codec. Later samples must have the same media type and codec
        // id, or the writer fails.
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
        // Samples in another time base are brought into the track's base, and the session shift is
        // computed in that base, so pts and dts move alike.
        av_packet_rescale_ts(packet.get(), sampleBase, track.timeBase);
        int64_t trackShift = AVTimeToLibav(sessionStart_, track.timeBase);
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= trackShift;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= trackShift;
        // The packet is written, or held, before the header check. That way this input's first
        // packet is already queued when the header goes out, and it is flushed with the others.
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
    // The encoder opens on the first frame, because the default size, rate and channels come from
    // it. Its parameters are what lets the header be written.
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
        // A picture already of the encoder's size and format is referenced, not copied.
        if (frame->width == encoder->width && frame->height == encoder->height && frame->format == encoder->pix_fmt) {
            result = av_frame_ref(picture.get(), frame);
        } else {
            // Ownership passes through the call: the scaler comes back unchanged when the sizes
            // and formats match, otherwise it is replaced by one for the new picture.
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
        // The video pts is made session-relative in the sample's base, then rescaled into the
        // track's base.
        picture->pts = av_rescale_q(frame->pts - shift, sampleBase, track.timeBase);
        // The picture type is cleared, so the encoder chooses frame types itself instead of
        // following the decoder's.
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
            // The queue starts with room for one encoder frame; writes grow it as needed.
            track.fifo.reset(av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, encoder->frame_size));
            if (result < 0 || !track.fifo) {
                failLocked(AVLayerError(AVErrorUnknown, "Cannot convert the audio", result));
                return false;
            }
            // Only the first frame's time is used. Later audio pts count samples from it: a first
            // pts of 4800 in 1/48000 (0.1 s) becomes 4410 at 44100 Hz.
            int64_t start = frame->pts == AV_NOPTS_VALUE ? 0 : frame->pts - shift;
            track.nextAudioPts = av_rescale_q(start, sampleBase, track.timeBase);
        }
        // This is an upper bound for this input plus what the resampler holds back; at least one
        // sample is allocated.
        int capacity = swr_get_out_samples(track.resampler.get(), frame->nb_samples);
        AVFramePtr converted = audioFrameFor(encoder, capacity > 0 ? capacity : 1);
        result = converted ? 0 : AVERROR(ENOMEM);
        if (result >= 0) {
            // On success the result is the number of converted samples, which may be fewer than
            // the frame holds. Only that many go into the queue.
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
        // The encoder takes frames of exactly frame_size samples. With 1500 queued and a frame
        // size of 1024, one frame goes now and 476 wait for the next append or for markFinished.
        while (av_audio_fifo_size(track.fifo.get()) >= encoder->frame_size) {
            result = encodeFromFifo(encoder, track.fifo.get(), encoder->frame_size, &track.nextAudioPts);
            if (result < 0 || !drainEncoderLocked(input)) {
                failLocked(AVLayerError(AVErrorUnknown, "Cannot encode the audio", result));
                return false;
            }
        }
    }
    // Drains what the video picture produced (audio was drained per frame above), then lets the
    // header go out if every input now has its format.
    if (!drainEncoderLocked(input) || !writeHeaderWhenDueLocked()) return false;
    wakeInputsLocked();
    return true;
}

void AVAssetWriter::markFinished(AVAssetWriterInput& input) {
    // This method takes the lock itself; the mutex is recursive because finishLocked calls it
    // while already holding the lock.
    std::lock_guard lock(mutex_);
    AVAssetWriterInput::Track& track = *input.track_;
    if (track.finished) return;
    track.finished = true;
    // Clearing the block ends the request cycle: wakeInputsLocked skips inputs without a block.
    input.requestBlock_ = nullptr;
    input.waitingUntilReady_ = false;
    // On a writer that is no longer Writing, only the finished mark is kept; nothing is flushed.
    if (status_ != AVAssetWriterStatusWriting) return;
    if (AVCodecContext* encoder = track.encoder.get()) {
        int result = 0;
        // What the resampler still holds, then the last run of samples, shorter than a frame.
        int held = track.resampler ? swr_get_out_samples(track.resampler.get(), 0) : 0;
        if (held > 0) {
            AVFramePtr rest = audioFrameFor(encoder, held);
            // Converting with no input drains the samples the resampler held for its filter delay.
            int got = rest ? swr_convert(track.resampler.get(), rest->extended_data, held, nullptr, 0) : 0;
            if (got > 0) av_audio_fifo_write(track.fifo.get(), reinterpret_cast<void**>(rest->extended_data), got);
        }
        if (track.fifo && av_audio_fifo_size(track.fifo.get()) > 0) {
            // The last run, shorter than a frame, is encoded as one final frame.
            result = encodeFromFifo(encoder, track.fifo.get(), av_audio_fifo_size(track.fifo.get()), &track.nextAudioPts);
        }
        // Sending a null frame starts draining, so the drain below receives every remaining packet
        // until EOF.
        if (result >= 0) result = avcodec_send_frame(encoder, nullptr);
        if (result < 0) {
            failLocked(AVLayerError(AVErrorUnknown, "Cannot finish encoding", result));
            return;
        }
        if (!drainEncoderLocked(input)) return;
    }
    // A finished input no longer delays the header, and no longer holds other inputs back in
    // isReady. So finishing can write the header and wake inputs that were waiting.
    if (!writeHeaderWhenDueLocked()) return;
    wakeInputsLocked();
}
