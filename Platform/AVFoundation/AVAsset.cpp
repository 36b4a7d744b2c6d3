/*
 * Opens a media file through libav and turns its streams into tracks. Only video and audio streams
 * are kept; attached pictures and streams whose coding parameters cannot be copied are skipped.
 * The asset's duration is the latest end among the tracks' time ranges, or else the container's
 * duration. URLAssetWithURL is the entry point, and a URL that is not a file leaves an asset with
 * a load error and no tracks.
 */
#include "Platform/AVFoundation/AVAsset.h"

#include <cstring>
#include <vector>

#include "Platform/AVFoundation/AVLibav.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(AVAssetTrack)
K_DEFINE_CLASS(AVAsset)
K_DEFINE_CLASS(AVURLAsset)

namespace {

// The copy belongs to the track and so stays valid after loadFile closes the input. If allocation
// or copying fails, the copy is freed to null and the track is skipped.
std::shared_ptr<const AVCodecParameters> copyParameters(const AVCodecParameters* source) {
    AVCodecParameters* copy = avcodec_parameters_alloc();
    if (copy && avcodec_parameters_copy(copy, source) < 0) avcodec_parameters_free(&copy);
    return AVSharedCodecParameters(copy);
}

}  // namespace

Ref<NSArray> AVAsset::tracksWithMediaType(const Ref<NSString>& mediaType) const {
    std::vector<Id> found;
    // tracks_ starts as an empty array, so an asset that cannot be read gives an empty result.
    for (const Id& object : *tracks_) {
        auto track = as<AVAssetTrack>(object);
        if (track && track->mediaType()->isEqualToString(mediaType)) found.push_back(track);
    }
    return NSArray::arrayWithVector(std::move(found));
}

void AVAsset::loadFile(const std::string& path) {
    path_ = path;
    // On failure the reason goes into loadError_, the tracks stay empty and the duration stays
    // invalid.
    AVFormatInputPtr input = AVOpenInputFile(path, &loadError_);
    if (!input) return;
    std::vector<Id> tracks;
    CMTime end = kCMTimeInvalid;
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        AVStream* stream = input->streams[index];
        const AVCodecParameters* codec = stream->codecpar;
        // Attached pictures, such as cover art, are not tracks.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        Ref<NSString> type;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO) type = AVMediaTypeVideo;
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO) type = AVMediaTypeAudio;
        if (!type) continue;
        auto parameters = copyParameters(codec);
        if (!parameters) continue;
        auto track = make<AVAssetTrack>();
        track->asset_ = weakSelf<AVAsset>();
        // The ID keeps the stream's index, including skipped streams, so the reader can find the
        // stream again as ID - 1. Example: for streams [video, attached picture, audio] the IDs
        // are 1 and 3.
        track->trackID_ = static_cast<int32_t>(index) + 1;
        track->mediaType_ = type;
        track->parameters_ = std::move(parameters);
        if (type == AVMediaTypeVideo) {
            track->naturalSize_ = CGSize{static_cast<CGFloat>(codec->width), static_cast<CGFloat>(codec->height)};
            size_t size = 0;
            const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
            // The display matrix is used only when the side data holds at least nine 32-bit
            // values.
            if (matrix && size >= 9 * sizeof(int32_t)) {
                int32_t values[9];
                std::memcpy(values, matrix, sizeof values);
                track->preferredTransform_ = AVTransformFromDisplayMatrix(values);
            }
        }
        // A stream with no start time is taken to start at 0.
        CMTime start = AVTimeFromLibav(stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time, stream->time_base);
        CMTime duration = AVTimeFromLibav(stream->duration, stream->time_base);
        // When the stream has no length, the container's length is used instead; it is counted in
        // AV_TIME_BASE units.
        if (!CMTIME_IS_NUMERIC(duration) && input->duration != AV_NOPTS_VALUE) {
            duration = AVTimeFromLibav(input->duration, AVRational{1, AV_TIME_BASE});
        }
        // A track whose times are not numeric keeps an invalid range and does not count toward the
        // end.
        if (CMTIME_IS_NUMERIC(start) && CMTIME_IS_NUMERIC(duration)) {
            track->timeRange_ = CMTimeRangeMake(start, duration);
            CMTime trackEnd = CMTimeRangeGetEnd(track->timeRange_);
            // The asset ends where its last track ends. Example: video over 0–10 s and audio over
            // 0.5–10.2 s give 10.2 s.
            end = CMTIME_IS_VALID(end) ? CMTimeMaximum(end, trackEnd) : trackEnd;
        }
        tracks.push_back(track);
    }
    // When no track gave an end, the container's duration is used.
    if (!CMTIME_IS_VALID(end) && input->duration != AV_NOPTS_VALUE) {
        end = AVTimeFromLibav(input->duration, AVRational{1, AV_TIME_BASE});
    }
    tracks_ = NSArray::arrayWithVector(std::move(tracks));
    // A readable file with no known length gets a duration of zero.
    duration_ = CMTIME_IS_VALID(end) ? end : kCMTimeZero;
}

Ref<AVURLAsset> AVURLAsset::URLAssetWithURL(const Ref<NSURL>& URL, const Ref<NSDictionary>&) {
    auto asset = make<AVURLAsset>();
    asset->URL_ = URL;
    if (URL && URL->isFileURL()) {
        asset->loadFile(URL->path()->UTF8String());
    } else {
        // Any URL that is not a file becomes a load error, so isReadable is false.
        asset->setLoadError(AVLayerError(AVErrorFileFormatNotRecognized, "Only files can be read"));
    }
    return asset;
}
