#pragma once
// Small video files for tests, written with libavformat: an MPEG-4 file holding one video frame's
// worth of bytes (enough for a reader of the container; no decoder is involved).

#include <cstring>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

// Writes an MP4 file with one video track of the size and codec; answers whether it was written.
inline bool writeTestVideo(const std::string& path, int width = 64, int height = 48,
                           AVCodecID codec = AV_CODEC_ID_MPEG4) {
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "mp4", path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(output, nullptr);
    bool written = stream != nullptr;
    if (written) {
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = codec;
        stream->codecpar->width = width;
        stream->codecpar->height = height;
        stream->time_base = AVRational{1, 25};
        written = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
                  avformat_write_header(output, nullptr) >= 0;
    }
    if (written) {
        static const uint8_t frame[] = {0x00, 0x00, 0x01, 0xB6, 0x10, 0x60, 0x51, 0x82, 0x3D, 0xB7, 0xEF, 0x00};
        AVPacket* packet = av_packet_alloc();
        written = packet && av_new_packet(packet, sizeof frame) >= 0;
        if (written) {
            std::memcpy(packet->data, frame, sizeof frame);
            packet->stream_index = stream->index;
            packet->pts = packet->dts = 0;
            packet->duration = av_rescale_q(1, AVRational{1, 25}, stream->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            written = av_interleaved_write_frame(output, packet) >= 0 && av_write_trailer(output) >= 0;
        }
        av_packet_free(&packet);
    }
    if (output->pb) avio_closep(&output->pb);
    avformat_free_context(output);
    return written;
}
