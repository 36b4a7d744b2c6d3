#pragma once
// FFmpeg's libraries for the platform's media code, loaded at the first call into them: libavcodec and
// libavformat bring some 60 more shared libraries (codecs, network protocols, ...) that take about
// 11 MB of resident memory in every process that maps them, and most runs of the program never read or
// write a movie. The platform's code includes FFmpeg through this header only, after which each FFmpeg
// function it calls is a call through the table of the loaded libraries (the macros at the end). Code
// that links FFmpeg itself (tests, benchmarks) calls the same libraries directly.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// The FFmpeg functions the platform calls.
#define KESTREL_LIBAV_FUNCTIONS(X)                                                                           \
    X(av_audio_fifo_alloc) X(av_audio_fifo_free) X(av_audio_fifo_read) X(av_audio_fifo_size)                 \
    X(av_audio_fifo_write) X(av_channel_layout_copy) X(av_channel_layout_default) X(av_dict_free)            \
    X(av_dict_set) X(av_frame_alloc) X(av_frame_clone) X(av_frame_copy_props) X(av_frame_free)               \
    X(av_frame_get_buffer) X(av_frame_ref) X(av_frame_unref) X(av_interleaved_write_frame)                   \
    X(av_log_set_level) X(av_packet_alloc) X(av_packet_clone) X(av_packet_free) X(av_packet_rescale_ts)      \
    X(av_packet_unref) X(av_read_frame) X(av_rescale_q) X(av_rescale_q_rnd) X(av_samples_copy)               \
    X(av_seek_frame) X(av_stream_get_side_data) X(av_stream_new_side_data) X(av_strerror)                    \
    X(av_write_trailer) X(avcodec_alloc_context3) X(avcodec_find_decoder) X(avcodec_find_encoder)            \
    X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_alloc) X(avcodec_parameters_copy)          \
    X(avcodec_parameters_free) X(avcodec_parameters_from_context) X(avcodec_parameters_to_context)           \
    X(avcodec_receive_frame) X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet)          \
    X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info)                   \
    X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header)          \
    X(avio_closep) X(avio_open) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale) X(swr_alloc_set_opts2)     \
    X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init)

struct LibavFunctions {
#define KESTREL_LIBAV_MEMBER(name) decltype(&::name) name;
    KESTREL_LIBAV_FUNCTIONS(KESTREL_LIBAV_MEMBER)
#undef KESTREL_LIBAV_MEMBER
};

// The loaded libraries' functions. The libraries are part of the program: when they cannot be loaded
// the program ends with a message saying why, as it would have at its start.
const LibavFunctions& Libav();

#ifndef KESTREL_LIBAV_LOADER
#define av_audio_fifo_alloc Libav().av_audio_fifo_alloc
#define av_audio_fifo_free Libav().av_audio_fifo_free
#define av_audio_fifo_read Libav().av_audio_fifo_read
#define av_audio_fifo_size Libav().av_audio_fifo_size
#define av_audio_fifo_write Libav().av_audio_fifo_write
#define av_channel_layout_copy Libav().av_channel_layout_copy
#define av_channel_layout_default Libav().av_channel_layout_default
#define av_dict_free Libav().av_dict_free
#define av_dict_set Libav().av_dict_set
#define av_frame_alloc Libav().av_frame_alloc
#define av_frame_clone Libav().av_frame_clone
#define av_frame_copy_props Libav().av_frame_copy_props
#define av_frame_free Libav().av_frame_free
#define av_frame_get_buffer Libav().av_frame_get_buffer
#define av_frame_ref Libav().av_frame_ref
#define av_frame_unref Libav().av_frame_unref
#define av_interleaved_write_frame Libav().av_interleaved_write_frame
#define av_log_set_level Libav().av_log_set_level
#define av_packet_alloc Libav().av_packet_alloc
#define av_packet_clone Libav().av_packet_clone
#define av_packet_free Libav().av_packet_free
#define av_packet_rescale_ts Libav().av_packet_rescale_ts
#define av_packet_unref Libav().av_packet_unref
#define av_read_frame Libav().av_read_frame
#define av_rescale_q Libav().av_rescale_q
#define av_rescale_q_rnd Libav().av_rescale_q_rnd
#define av_samples_copy Libav().av_samples_copy
#define av_seek_frame Libav().av_seek_frame
#define av_stream_get_side_data Libav().av_stream_get_side_data
#define av_stream_new_side_data Libav().av_stream_new_side_data
#define av_strerror Libav().av_strerror
#define av_write_trailer Libav().av_write_trailer
#define avcodec_alloc_context3 Libav().avcodec_alloc_context3
#define avcodec_find_decoder Libav().avcodec_find_decoder
#define avcodec_find_encoder Libav().avcodec_find_encoder
#define avcodec_free_context Libav().avcodec_free_context
#define avcodec_open2 Libav().avcodec_open2
#define avcodec_parameters_alloc Libav().avcodec_parameters_alloc
#define avcodec_parameters_copy Libav().avcodec_parameters_copy
#define avcodec_parameters_free Libav().avcodec_parameters_free
#define avcodec_parameters_from_context Libav().avcodec_parameters_from_context
#define avcodec_parameters_to_context Libav().avcodec_parameters_to_context
#define avcodec_receive_frame Libav().avcodec_receive_frame
#define avcodec_receive_packet Libav().avcodec_receive_packet
#define avcodec_send_frame Libav().avcodec_send_frame
#define avcodec_send_packet Libav().avcodec_send_packet
#define avformat_alloc_output_context2 Libav().avformat_alloc_output_context2
#define avformat_close_input Libav().avformat_close_input
#define avformat_find_stream_info Libav().avformat_find_stream_info
#define avformat_free_context Libav().avformat_free_context
#define avformat_new_stream Libav().avformat_new_stream
#define avformat_open_input Libav().avformat_open_input
#define avformat_write_header Libav().avformat_write_header
#define avio_closep Libav().avio_closep
#define avio_open Libav().avio_open
#define sws_freeContext Libav().sws_freeContext
#define sws_getCachedContext Libav().sws_getCachedContext
#define sws_scale Libav().sws_scale
#define swr_alloc_set_opts2 Libav().swr_alloc_set_opts2
#define swr_convert Libav().swr_convert
#define swr_free Libav().swr_free
#define swr_get_out_samples Libav().swr_get_out_samples
#define swr_init Libav().swr_init
#endif
