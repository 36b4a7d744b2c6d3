/*
 * Encodes a short movie from generated pictures and sound with libavcodec and writes it with
 * libavformat. writeTestMovie sets up the output context, then an H.264 encoder and stream when
 * video is asked for, then an AAC encoder and stream. It opens the file and writes the header,
 * then makes frames in presentation-time order and hands each to encodeAndWrite. After the loop, a
 * null frame drains each encoder, the trailer is written and everything is freed. One AVFrame is
 * reused throughout and unreferenced before each fill.
 */
#pragma once
// Movies for tests and benchmarks, written directly with FFmpeg's libraries: H.264 pictures of moving
// colour bars and an AAC tone (440 Hz), in a QuickTime or MPEG-4 file, with an optional rotation kept
// as the video track's display matrix.

#include <cmath>
#include <numbers>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
}

// With these defaults the movie has 2 × 15 = 30 pictures and 2 × 44100 = 88200 samples; muxer is
// the format name given to avformat_alloc_output_context2.
struct TestMovie {
    double seconds = 2;
    int width = 160;
    int height = 120;
    int framesPerSecond = 15;
    int sampleRate = 44100;
    bool video = true;
    bool audio = true;
    double rotationDegrees = 0;  // anticlockwise, as the display matrix says
    const char* muxer = "mov";
};

namespace movie_fixtures {

// Sends one frame, or null to start draining, then writes every packet the encoder has ready.
// EAGAIN means the encoder wants more input and EOF means it is drained. It answers false on a
// failed send, receive, packet allocation or write, and frees the packet either way.
inline bool encodeAndWrite(AVFormatContext* file, AVCodecContext* encoder, AVStream* stream, AVFrame* frame) {
    if (avcodec_send_frame(encoder, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = packet != nullptr;
    while (ok) {
        int result = avcodec_receive_packet(encoder, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0) {
            ok = false;
            break;
        }
        // Timestamps come out in the encoder's time base (1/fps or 1/sampleRate), but
        // avformat_write_header may have given the stream another time base, so they are rescaled
        // before muxing.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ok = av_interleaved_write_frame(file, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

}  // namespace movie_fixtures

// Writes the movie; false when any step fails.
inline bool writeTestMovie(const std::string& path, const TestMovie& movie) {
    using namespace movie_fixtures;
    // Process-wide setting: the libraries log only errors.
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* file = nullptr;
    if (avformat_alloc_output_context2(&file, nullptr, movie.muxer, path.c_str()) < 0) return false;
    bool ok = true;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    if (movie.video) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        video = codec ? avcodec_alloc_context3(codec) : nullptr;
        ok = video != nullptr;
        if (ok) {
            video->width = movie.width;
            video->height = movie.height;
            video->pix_fmt = AV_PIX_FMT_YUV420P;
            video->time_base = AVRational{1, movie.framesPerSecond};
            video->framerate = AVRational{movie.framesPerSecond, 1};
            // A keyframe every half second: at 15 fps, 15 / 2 = 7 frames. With no B-frames,
            // packets leave in presentation order.
            video->gop_size = movie.framesPerSecond / 2;
            video->max_b_frames = 0;
            // Puts the codec's setup data into the context's extradata, so that
            // avcodec_parameters_from_context carries it into the container header.
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            ok = avcodec_open2(video, codec, nullptr) >= 0;
        }
        videoStream = ok ? avformat_new_stream(file, nullptr) : nullptr;
        ok = videoStream && avcodec_parameters_from_context(videoStream->codecpar, video) >= 0;
        if (ok) {
            videoStream->time_base = video->time_base;
            // The 3×3 display matrix goes in as stream side data of nine int32 values.
            if (movie.rotationDegrees != 0) {
                auto* matrix = reinterpret_cast<int32_t*>(
                    av_stream_new_side_data(videoStream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
                ok = matrix != nullptr;
                if (ok) av_display_rotation_set(matrix, movie.rotationDegrees);
            }
        }
    }
    // Audio is skipped once video setup has failed.
    if (ok && movie.audio) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        audio = codec ? avcodec_alloc_context3(codec) : nullptr;
        ok = audio != nullptr;
        if (ok) {
            audio->sample_rate = movie.sampleRate;
            // Mono planar float, so the only channel's samples are frame->data[0].
            av_channel_layout_default(&audio->ch_layout, 1);
            audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
            audio->time_base = AVRational{1, movie.sampleRate};
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            ok = avcodec_open2(audio, codec, nullptr) >= 0;
        }
        audioStream = ok ? avformat_new_stream(file, nullptr) : nullptr;
        ok = audioStream && avcodec_parameters_from_context(audioStream->codecpar, audio) >= 0;
        if (ok) audioStream->time_base = audio->time_base;
    }
    // Short-circuits: the file is opened and the header written only when every encoder and stream
    // was set up.
    ok = ok && avio_open(&file->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(file, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    ok = ok && frame;
    int frames = static_cast<int>(std::lround(movie.seconds * movie.framesPerSecond));
    int samples = static_cast<int>(std::lround(movie.seconds * movie.sampleRate));
    int nextFrame = 0;
    int nextSample = 0;
    // Pictures and sound in time order, so the file interleaves as a recorder's would.
    while (ok && ((video && nextFrame < frames) || (audio && nextSample < samples))) {
        // A kind that is disabled or finished gets 1e9, so the other kind always wins. Ties go to
        // the picture: at the start both are 0, a picture goes first, then sound frames follow
        // until sound time passes 1/15 s.
        double pictureTime = video && nextFrame < frames ? double(nextFrame) / movie.framesPerSecond : 1e9;
        double soundTime = audio && nextSample < samples ? double(nextSample) / movie.sampleRate : 1e9;
        av_frame_unref(frame);
        if (pictureTime <= soundTime) {
            frame->format = video->pix_fmt;
            frame->width = video->width;
            frame->height = video->height;
            ok = av_frame_get_buffer(frame, 0) >= 0;
            for (int y = 0; ok && y < video->height; ++y) {
                for (int x = 0; x < video->width; ++x) {
                    // Luma bars 16 pixels wide alternate 40 and 200 and shift 4 pixels per frame.
                    // At x = 0, frame 0 gives 0 / 16 = 0, so 40; frame 4 gives 16 / 16 = 1, so
                    // 200.
                    frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(((x + nextFrame * 4) / 16 % 2) ? 200 : 40);
                }
            }
            for (int y = 0; ok && y < video->height / 2; ++y) {
                for (int x = 0; x < video->width / 2; ++x) {
                    // The 4:2:0 chroma planes are half size; U ramps with x and V falls with y,
                    // each repeating every 32.
                    frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(128 + (x % 32));
                    frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(128 - (y % 32));
                }
            }
            // pts counts frames, matching the time base 1/fps.
            frame->pts = nextFrame++;
            ok = ok && encodeAndWrite(file, video, videoStream, frame);
        } else {
            frame->format = audio->sample_fmt;
            frame->sample_rate = audio->sample_rate;
            // The last frame is cut short so the sound ends exactly at samples: 88200 = 86 × 1024
            // + 136 gives a last frame of 136 when frame_size is 1024.
            frame->nb_samples = std::min(audio->frame_size, samples - nextSample);
            ok = av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
            auto* data = reinterpret_cast<float*>(frame->data[0]);
            for (int i = 0; ok && i < frame->nb_samples; ++i) {
                // Phase comes from the absolute sample index, so the 440 Hz tone runs on without a
                // break from one frame to the next.
                data[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * (nextSample + i) / movie.sampleRate));
            }
            frame->pts = nextSample;
            nextSample += frame->nb_samples;
            ok = ok && encodeAndWrite(file, audio, audioStream, frame);
        }
    }
    // Draining writes the packets each encoder still holds, video first, then audio.
    if (ok && video) ok = encodeAndWrite(file, video, videoStream, nullptr);
    if (ok && audio) ok = encodeAndWrite(file, audio, audioStream, nullptr);
    if (ok) ok = av_write_trailer(file) >= 0;
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // pb is set only if avio_open ran and succeeded.
    if (file->pb) avio_closep(&file->pb);
    avformat_free_context(file);
    return ok;
}
