/*
 * Helpers between libav and the framework's types. They make errors in the AVFoundation domain
 * carrying libav's message, quiet libav's log once, and open a local media file with its stream
 * info. They also share ownership of codec parameters, convert timestamps between libav time bases
 * and CMTime, and convert between 16.16 display matrices and affine transforms.
 */
#include "Platform/AVFoundation/AVLibav.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "Platform/Foundation/NSString.h"

const Ref<NSString> AVFoundationErrorDomain = ns("AVFoundationErrorDomain");

Ref<NSError> AVLayerError(NSInteger code, const std::string& what, int libavCode) {
    std::string description = what;
    // A libav code of 0 means no libav reason, and the description is the text alone.
    if (libavCode != 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(libavCode, reason, sizeof reason);
        description += ": ";
        description += reason;
    }
    return NSError::errorWithDomain(AVFoundationErrorDomain, code, NSError::userInfoWithDescription(ns(description)));
}

void AVQuietLibav() {
    static std::once_flag quiet;
    // Only fatal messages are printed afterwards; call_once sets this a single time across
    // threads.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
}

AVFormatInputPtr AVOpenInputFile(const std::string& path, Ref<NSError>* error) {
    AVQuietLibav();
    AVFormatContext* context = nullptr;
    // Only the file itself: no protocol named in the path, nor one that a playlist inside it names.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix makes libav treat the whole path as a local file, even one containing a
    // colon that would otherwise read as a protocol name.
    int result = avformat_open_input(&context, ("file:" + path).c_str(), nullptr, &options);
    // Freed on both paths; entries libav did not consume stay in the dictionary until here.
    av_dict_free(&options);
    if (result < 0) {
        if (error) *error = AVLayerError(AVErrorFileFormatNotRecognized, "Cannot open " + path, result);
        return nullptr;
    }
    // Wrapped before stream probing, so a probing failure releases the context through the
    // pointer.
    AVFormatInputPtr input(context);
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) {
        if (error) *error = AVLayerError(AVErrorFileFailedToParse, "Cannot read the streams of " + path, result);
        return nullptr;
    }
    return input;
}

std::shared_ptr<const AVCodecParameters> AVSharedCodecParameters(AVCodecParameters* parameters) {
    if (!parameters) return nullptr;
    // The deleter casts away const because avcodec_parameters_free takes a mutable pointer to
    // pointer. The parameters are freed when the last owner goes.
    return std::shared_ptr<const AVCodecParameters>(parameters, [](const AVCodecParameters* shared) {
        auto* owned = const_cast<AVCodecParameters*>(shared);
        avcodec_parameters_free(&owned);
    });
}

CMTime AVTimeFromLibav(int64_t value, AVRational timeBase) {
    // No timestamp, or a non-positive time base, gives an invalid time. For example, value 3000 in
    // base 1/90000 becomes CMTime 3000/90000.
    if (value == AV_NOPTS_VALUE || timeBase.num <= 0 || timeBase.den <= 0) return kCMTimeInvalid;
    // The 128-bit product cannot overflow. A result outside int64 gives an invalid time rather
    // than a wrapped one.
    __int128 scaled = static_cast<__int128>(value) * timeBase.num;
    if (scaled > std::numeric_limits<int64_t>::max() || scaled < std::numeric_limits<int64_t>::min()) {
        return kCMTimeInvalid;
    }
    return CMTimeMake(static_cast<int64_t>(scaled), timeBase.den);
}

int64_t AVTimeToLibav(CMTime time, AVRational timeBase) {
    if (!CMTIME_IS_NUMERIC(time) || timeBase.num <= 0 || timeBase.den <= 0) return AV_NOPTS_VALUE;
    // Rounds to nearest, with halves away from zero; INT64_MIN and INT64_MAX pass through
    // unchanged. For example, 1/30 s into base 1/1000 is 33.33, so 33.
    return av_rescale_q_rnd(time.value, AVRational{1, time.timescale}, timeBase,
                            static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Entries 0, 1, 3, 4, 6 and 7 of the row-major 3×3 matrix are 16.16 fixed point, so 65536 becomes
// 1.0. Entries 2, 5 and 8 are ignored.
CGAffineTransform AVTransformFromDisplayMatrix(const int32_t matrix[9]) {
    constexpr double kOne = 65536.0;
    return CGAffineTransformMake(matrix[0] / kOne, matrix[1] / kOne, matrix[3] / kOne, matrix[4] / kOne,
                                 matrix[6] / kOne, matrix[7] / kOne);
}

void AVDisplayMatrixFromTransform(CGAffineTransform transform, int32_t matrix[9]) {
    auto fixed = [](double value) {
        double scaled = std::nearbyint(value * 65536.0);
        // The comparisons are negated so NaN clamps to the minimum. Values beyond the int32 range
        // clamp to its ends.
        if (!(scaled > -2147483648.0)) return std::numeric_limits<int32_t>::min();
        if (!(scaled < 2147483647.0)) return std::numeric_limits<int32_t>::max();
        return static_cast<int32_t>(scaled);
    };
    matrix[0] = fixed(transform.a);
    matrix[1] = fixed(transform.b);
    matrix[2] = 0;
    matrix[3] = fixed(transform.c);
    matrix[4] = fixed(transform.d);
    matrix[5] = 0;
    matrix[6] = fixed(transform.tx);
    matrix[7] = fixed(transform.ty);
    // The last column is 0, 0 and 1 << 30, which is 1.0 in the display matrix's 2.30 fixed point.
    matrix[8] = 1 << 30;
}
