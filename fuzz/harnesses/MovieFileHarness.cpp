// Movie files from outside (picked or downloaded movies handed to the transcoder): the file opened as
// an asset, and every track read both as stored and decoded, as the transcoder's readers do.
#include <fstream>

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "fuzz/FuzzHarnesses.h"

namespace {

// Name given to every failure this harness reports.
constexpr const char* kMovieFileName = "movie_file";
// Enough samples to reach the decoders without spending the search on long inputs.
constexpr int kMostSamples = 64;

// Builds one reader with one output per call. Null settings read samples as stored, while non-null
// settings ask for decoded samples.
void readTrack(const Ref<AVURLAsset>& asset, const Ref<AVAssetTrack>& track, const Ref<NSDictionary>& settings) {
    Ref<NSError> error;
    auto reader = AVAssetReader::assetReaderWithAsset(asset, &error);
    // Callers pass only assets that report readable, so a missing reader is a failure.
    FUZZ_CHECK(reader, kMovieFileName, "a readable asset gives no reader");
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track, settings);
    // A null output is never added, and the reader is left unstarted.
    if (!output) return;  // no decoder for this track
    reader->addOutput(output);
    // A reader that cannot start must end in the Failed state with an error.
    if (!reader->startReading()) {
        FUZZ_CHECK(reader->status() == AVAssetReaderStatusFailed && reader->error(), kMovieFileName,
                   "a reader that did not start gives no error");
        return;
    }
    // Negative infinity lets the first numeric timestamp pass the order check.
    CMTime previous = kCMTimeNegativeInfinity;
    for (int count = 0; count < kMostSamples; ++count) {
        Ref<CMSampleBuffer> sample = output->copyNextSampleBuffer();
        // A nil sample must come from a reader that has Completed or Failed, and a Failed one must
        // carry an error.
        if (!sample) {
            AVAssetReaderStatus status = reader->status();
            FUZZ_CHECK(status == AVAssetReaderStatusCompleted || status == AVAssetReaderStatusFailed, kMovieFileName,
                       "a reader without samples is still reading");
            FUZZ_CHECK(status != AVAssetReaderStatusFailed || reader->error(), kMovieFileName, "a failed reader gives no error");
            return;
        }
        // The != between the two tests demands exactly one of packet or frame.
        FUZZ_CHECK((sample->packet() != nullptr) != (sample->frame() != nullptr), kMovieFileName, "a sample without content");
        // Decoded samples come in presentation order.
        if (settings && CMTIME_IS_NUMERIC(sample->presentationTimeStamp())) {
            FUZZ_CHECK(CMTimeCompare(sample->presentationTimeStamp(), previous) >= 0, kMovieFileName,
                       "decoded samples out of order");
            previous = sample->presentationTimeStamp();
        }
    }
    // Reached only when 64 samples came without an end, so the unfinished read is cancelled.
    reader->cancelReading();
}

}  // namespace

int fuzzMovieFile(const uint8_t* data, size_t size) {
    // Each run overwrites the same file path, truncating the previous input.
    std::string path = fuzzFolder() + "/movie.mov";
    {
        // The stream is scoped so it closes, flushing the bytes, before the asset opens the file.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(ns(path)), nullptr);
    // An unreadable asset must give a load error and no tracks.
    if (!asset->isReadable()) {
        FUZZ_CHECK(asset->loadError() && asset->tracks()->count() == 0, kMovieFileName, "an unreadable asset without an error");
        return 0;
    }
    // Each track is read twice: as stored, then decoded. Video decodes to a biplanar 4:2:0 pixel
    // format, and every other media type decodes to linear PCM.
    for (const Id& object : *asset->tracks()) {
        auto track = as<AVAssetTrack>(object);
        bool video = track->mediaType()->isEqualToString(AVMediaTypeVideo);
        readTrack(asset, track, nullptr);
        readTrack(asset, track,
                  video ? nsdict({{kCVPixelBufferPixelFormatTypeKey, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange}})
                        : nsdict({{AVFormatIDKey, kAudioFormatLinearPCM}}));
    }
    return 0;
}
