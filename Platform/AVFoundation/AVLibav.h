#pragma once
// What the asset layer's sources share over FFmpeg's libraries: owners that free libav objects, the
// conversions between libav and platform times and transforms, and the layer's errors (domain
// "AVFoundationErrorDomain", the platform's codes, the libav reason in the description).

#include <memory>
#include <string>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/CoreMedia/Libav.h"
#include "Platform/Foundation/NSError.h"

extern const Ref<NSString> AVFoundationErrorDomain;

enum : NSInteger {
    AVErrorUnknown = -11800,
    AVErrorDecodeFailed = -11821,
    AVErrorFileAlreadyExists = -11823,
    AVErrorFileFormatNotRecognized = -11828,
    AVErrorEncoderNotFound = -11834,
    AVErrorOperationNotAllowed = -11862,
    AVErrorFileFailedToParse = -11829,
};

// The error, with "<what>: <libav reason>" as description when a libav code is given.
Ref<NSError> AVLayerError(NSInteger code, const std::string& what, int libavCode = 0);

struct AVFormatInputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
using AVFormatInputPtr = std::unique_ptr<AVFormatContext, AVFormatInputDeleter>;
struct AVCodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextDeleter>;
struct AVPacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketDeleter>;
struct AVFrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameDeleter>;
struct AVScalerDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using AVScalerPtr = std::unique_ptr<SwsContext, AVScalerDeleter>;

// Shares the parameters, freed with the last owner; nil for nil.
std::shared_ptr<const AVCodecParameters> AVSharedCodecParameters(AVCodecParameters* parameters);

// Keeps FFmpeg's own messages off the console: what goes wrong reaches callers as errors.
void AVQuietLibav();

// Opens a file for reading and reads its stream information; nil and the error when it cannot.
AVFormatInputPtr AVOpenInputFile(const std::string& path, Ref<NSError>* error);

// A libav time in a time base as a platform time (invalid for no time).
CMTime AVTimeFromLibav(int64_t value, AVRational timeBase);
// A platform time in a time base (AV_NOPTS_VALUE for a time that is not numeric).
int64_t AVTimeToLibav(CMTime time, AVRational timeBase);

// The display matrix of a stream (16.16 fixed point, rows a b u / c d v / tx ty w) as a transform and
// back.
CGAffineTransform AVTransformFromDisplayMatrix(const int32_t matrix[9]);
void AVDisplayMatrixFromTransform(CGAffineTransform transform, int32_t matrix[9]);
