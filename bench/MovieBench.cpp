// Transcoding a 10-second 640 x 480 movie (H.264 pictures at 30 per second and an AAC tone, in a
// QuickTime file) into an MPEG-4 file with H.264 at the same size and AAC, through the transcoder and
// its asset layer, beside the same transcode done directly with FFmpeg's libraries in this program:
// demux, decode, encode (same encoders, same settings), mux. Goal: at most 1.2 times FFmpeg's time.
//
// Times are the process's CPU time, since the transcoder works on a queue of its own while the caller
// waits; both sides encode on one thread each.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "Kestrel/AV/KAVTranscoder.h"
#include "Kestrel/AV/Kit/KMediaKit.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSURL.h"
#include "support/BenchmarkPlatform.h"
#include "support/RatioReporter.h"
#include "tests/support/MovieFixtures.h"

namespace {

// mkdtemp replaces the trailing XXXXXX in the string's own buffer, so made names the folder it
// created. Failing aborts, since every benchmark writes its files there.
const std::string& folder() {
    static const std::string path = [] {
        std::string made = (std::filesystem::temp_directory_path() / "kestrel-movie-bench-XXXXXX").string();
        if (!mkdtemp(made.data())) std::abort();
        return made;
    }();
    return path;
}

// The movie is written on the first call only; main calls this before any benchmark runs, so
// writing it is never timed.
const std::string& inputMovie() {
    static const std::string path = [] {
        std::string movie = folder() + "/input.mov";
        TestMovie settings;
        settings.seconds = 10;
        settings.width = 640;
        settings.height = 480;
        settings.framesPerSecond = 30;
        if (!writeTestMovie(movie, settings)) std::abort();
        return movie;
    }();
    return path;
}

// Each iteration builds and configures a fresh transcoder, so setting it up is timed along with
// the transcode. The settings match those directTranscode gives its encoders: H.264 at 640 x 480,
// and AAC at 44100 Hz with one channel.
void BM_KAVTranscoder(benchmark::State& state) {
    std::string output = folder() + "/ours.mp4";
    for (auto _ : state) {
        Ref<KAVTranscoder> transcoder = KAVTranscoder::transcoder();
        transcoder->setValueForOption(NSURL::fileURLWithPath(ns(inputMovie())), KAVTranscoderInputFileURLOption);
        transcoder->setValueForOption(NSURL::fileURLWithPath(ns(output)), KAVTranscoderOutputFileURLOption);
        transcoder->setValueForOption(AVFileTypeMPEG4, KAVTranscoderOutputFileTypeOption);
        transcoder->setValueForOption(
            nsdict({{AVVideoCodecKey, AVVideoCodecTypeH264}, {AVVideoWidthKey, 640}, {AVVideoHeightKey, 480}}),
            AppAdvancedTranscodingOperationVideoOutputSettingsOption);
        transcoder->setValueForOption(
            nsdict({{AVFormatIDKey, kAudioFormatMPEG4AAC}, {AVSampleRateKey, 44100}, {AVNumberOfChannelsKey, 1}}),
            AppAdvancedTranscodingOperationAudioOutputSettingsOption);
        transcoder->transcode();
    }
}

// One stream of the direct transcode: its decoder, its encoder and its output stream.
struct DirectStream {
    AVCodecContext* decoder = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* out = nullptr;
    // Only audio streams get a resampler and a sample queue; both stay null for video.
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    // Counts the audio samples sent so far, in the encoder's 1/44100 time base, and gives each
    // chunk its pts.
    int64_t nextAudioPts = 0;
};

// Drains every packet the encoder has ready. Each is rescaled from the encoder's time base to the
// stream's, which avformat_write_header may have changed. One failed write makes the result false,
// but the remaining packets are still drained.
bool writeEncoded(AVFormatContext* file, DirectStream& s) {
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(s.encoder, packet) >= 0) {
        av_packet_rescale_ts(packet, s.encoder->time_base, s.out->time_base);
        packet->stream_index = s.out->index;
        ok = ok && av_interleaved_write_frame(file, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

// Encodes a decoded frame (nullptr: flushes).
bool encode(AVFormatContext* file, DirectStream& s, AVFrame* frame, bool flush) {
    // The video encoder takes the input stream's time base, the same one the decoder was given as
    // pkt_timebase, so the decoded timestamp needs no rescaling. Clearing pict_type lets the
    // encoder pick each picture's type rather than copy the decoded one's.
    if (s.encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (frame) {
            frame->pts = frame->best_effort_timestamp;
            frame->pict_type = AV_PICTURE_TYPE_NONE;
        }
        return avcodec_send_frame(s.encoder, frame) >= 0 && writeEncoded(file, s);
    }
    // Audio is resampled into the encoder's format and queued, because the encoder takes frames of
    // frame_size samples rather than the decoder's sizes. swr_get_out_samples bounds the output,
    // counting samples the resampler still holds.
    if (frame) {
        AVFrame* converted = av_frame_alloc();
        converted->format = s.encoder->sample_fmt;
        converted->sample_rate = s.encoder->sample_rate;
        converted->nb_samples = swr_get_out_samples(s.resampler, frame->nb_samples);
        av_channel_layout_copy(&converted->ch_layout, &s.encoder->ch_layout);
        av_frame_get_buffer(converted, 0);
        int got = swr_convert(s.resampler, converted->extended_data, converted->nb_samples,
                              const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (got > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted->extended_data), got);
        av_frame_free(&converted);
    }
    // Sends whole frames of frame_size samples, and on a flush the partial rest too. With a
    // frame_size of 1024 and 2500 samples queued, two chunks go and 452 stay; a flush then sends
    // those 452 as a third chunk.
    while (av_audio_fifo_size(s.fifo) >= s.encoder->frame_size || (flush && av_audio_fifo_size(s.fifo) > 0)) {
        AVFrame* chunk = av_frame_alloc();
        chunk->format = s.encoder->sample_fmt;
        chunk->sample_rate = s.encoder->sample_rate;
        chunk->nb_samples = std::min(s.encoder->frame_size, av_audio_fifo_size(s.fifo));
        av_channel_layout_copy(&chunk->ch_layout, &s.encoder->ch_layout);
        av_frame_get_buffer(chunk, 0);
        av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(chunk->extended_data), chunk->nb_samples);
        chunk->pts = s.nextAudioPts;
        s.nextAudioPts += chunk->nb_samples;
        bool ok = avcodec_send_frame(s.encoder, chunk) >= 0 && writeEncoded(file, s);
        av_frame_free(&chunk);
        if (!ok) return false;
    }
    // On a flush, a null frame puts the encoder into draining, and writeEncoded collects its last
    // packets.
    return !flush || (avcodec_send_frame(s.encoder, nullptr) >= 0 && writeEncoded(file, s));
}

// One packet can yield zero or several frames; a null packet flushes the decoder. Each frame is
// unreferenced after encoding so that the same AVFrame can be reused.
bool decodeAndEncode(AVFormatContext* file, DirectStream& s, AVPacket* packet, AVFrame* frame) {
    if (avcodec_send_packet(s.decoder, packet) < 0) return false;
    while (avcodec_receive_frame(s.decoder, frame) >= 0) {
        bool ok = encode(file, s, frame, false);
        av_frame_unref(frame);
        if (!ok) return false;
    }
    return true;
}

bool directTranscode(const std::string& inputPath, const std::string& outputPath) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, inputPath.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(input, nullptr);
    AVFormatContext* output = nullptr;
    avformat_alloc_output_context2(&output, nullptr, "mp4", outputPath.c_str());
    // One entry per input stream, in the input's order, so a packet's stream_index picks its
    // entry.
    std::vector<DirectStream> streams(input->nb_streams);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* in = input->streams[i];
        DirectStream& s = streams[i];
        const AVCodec* decoder = avcodec_find_decoder(in->codecpar->codec_id);
        s.decoder = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(s.decoder, in->codecpar);
        // Gives the decoder the time base of the packet timestamps it receives, which the video
        // encoder reuses below.
        s.decoder->pkt_timebase = in->time_base;
        avcodec_open2(s.decoder, decoder, nullptr);
        bool video = in->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        const AVCodec* encoder = avcodec_find_encoder(video ? AV_CODEC_ID_H264 : AV_CODEC_ID_AAC);
        s.encoder = avcodec_alloc_context3(encoder);
        if (video) {
            s.encoder->width = 640;
            s.encoder->height = 480;
            s.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
            s.encoder->time_base = in->time_base;
            s.encoder->sample_aspect_ratio = s.decoder->sample_aspect_ratio;
        } else {
            s.encoder->sample_rate = 44100;
            av_channel_layout_default(&s.encoder->ch_layout, 1);
            s.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
            s.encoder->time_base = AVRational{1, 44100};
        }
        // MP4 keeps codec headers in the file header, so encoders must put them in extradata
        // rather than in the stream.
        s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        avcodec_open2(s.encoder, encoder, nullptr);
        if (!video) {
            swr_alloc_set_opts2(&s.resampler, &s.encoder->ch_layout, s.encoder->sample_fmt, s.encoder->sample_rate,
                                &s.decoder->ch_layout, s.decoder->sample_fmt, s.decoder->sample_rate, 0, nullptr);
            swr_init(s.resampler);
            // The queue starts with room for one encoder frame; av_audio_fifo_write enlarges it as
            // needed.
            s.fifo = av_audio_fifo_alloc(s.encoder->sample_fmt, 1, s.encoder->frame_size);
        }
        s.out = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(s.out->codecpar, s.encoder);
        // Only a preference: the muxer may pick another time base when the header is written,
        // which is why writeEncoded rescales.
        s.out->time_base = s.encoder->time_base;
    }
    // The file must be open before the header is written; once ok is false, the packet loop and
    // the flushes are skipped.
    bool ok = avio_open(&output->pb, outputPath.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (ok && av_read_frame(input, packet) >= 0) {
        ok = decodeAndEncode(output, streams[packet->stream_index], packet, frame);
        av_packet_unref(packet);
    }
    // Per stream, the decoder is flushed before the encoder, so the decoder's last frames are
    // encoded before the encoder drains.
    for (DirectStream& s : streams) {
        ok = ok && decodeAndEncode(output, s, nullptr, frame) && encode(output, s, nullptr, true);
    }
    // The trailer finishes the MP4 file, including its index.
    ok = ok && av_write_trailer(output) >= 0;
    for (DirectStream& s : streams) {
        avcodec_free_context(&s.decoder);
        avcodec_free_context(&s.encoder);
        swr_free(&s.resampler);
        if (s.fifo) av_audio_fifo_free(s.fifo);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    // avformat_free_context does not close the output's I/O context, so it is closed here first.
    avio_closep(&output->pb);
    avformat_free_context(output);
    avformat_close_input(&input);
    return ok;
}

void BM_FFmpeg_Transcode(benchmark::State& state) {
    std::string output = folder() + "/direct.mp4";
    for (auto _ : state) {
        // The previous pass's output is removed inside the timed loop, so each pass writes a new
        // file.
        std::filesystem::remove(output);
        if (!directTranscode(inputMovie(), output)) state.SkipWithError("the direct transcode failed");
    }
}

BENCHMARK(BM_KAVTranscoder)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FFmpeg_Transcode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    setUpPlatformForBenchmarks();
    registerKestrelMediaKit();
    initializeBenchmarks(&argc, argv);
    // Writes the input movie before any benchmark is timed.
    inputMovie();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names carry the /process_time suffix that MeasureProcessCPUTime adds to the reported runs.
    reporter.printRatios({RatioGoal{"BM_KAVTranscoder/process_time", "BM_FFmpeg_Transcode/process_time", 1.2}});
    std::printf("Goal: transcoding at most 1.2x the time of the same transcode done directly with FFmpeg.\n");
    std::error_code ignored;
    // Passing an error_code makes remove_all report a failure there instead of throwing, and the
    // result is ignored.
    std::filesystem::remove_all(folder(), ignored);
    benchmark::Shutdown();
    return 0;
}
