#pragma once
// Assets: a movie or sound file opened by URL, with its video and audio tracks and its duration. The
// file is read when the asset is made; an asset that cannot be read has no tracks, an invalid
// duration and keeps the reason, which readers of it report.

#include <memory>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSURL.h"

struct AVCodecParameters;
class AVAsset;

class AVAssetTrack : public NSObject {
    K_CLASS(AVAssetTrack, NSObject)

    Ref<AVAsset> asset() const { return asset_.lock(); }
    // 1 + the index of the stream in the file.
    int32_t trackID() const { return trackID_; }
    const Ref<NSString>& mediaType() const { return mediaType_; }
    // The display transform kept with the track (its display matrix); identity when there is none.
    CGAffineTransform preferredTransform() const { return preferredTransform_; }
    // The picture's size in pixels; zero for audio.
    CGSize naturalSize() const { return naturalSize_; }
    CMTimeRange timeRange() const { return timeRange_; }
    // The stream's coding parameters.
    const std::shared_ptr<const AVCodecParameters>& codecParameters() const { return parameters_; }

protected:
    AVAssetTrack() = default;

private:
    friend class AVAsset;
    Weak<AVAsset> asset_;
    int32_t trackID_ = 0;
    Ref<NSString> mediaType_;
    CGAffineTransform preferredTransform_;
    CGSize naturalSize_;
    CMTimeRange timeRange_ = kCMTimeRangeInvalid;
    std::shared_ptr<const AVCodecParameters> parameters_;
};

class AVAsset : public NSObject {
    K_CLASS(AVAsset, NSObject)

    const Ref<NSArray>& tracks() const { return tracks_; }
    // The tracks of the type, in file order.
    Ref<NSArray> tracksWithMediaType(const Ref<NSString>& mediaType) const;
    // The end of the longest track; invalid for an asset that cannot be read.
    CMTime duration() const { return duration_; }
    bool isReadable() const { return !loadError_; }
    // The file's path; why it cannot be read (nil when it can).
    const std::string& filePath() const { return path_; }
    const Ref<NSError>& loadError() const { return loadError_; }

protected:
    AVAsset() = default;
    // Reads the file's tracks and duration.
    void loadFile(const std::string& path);
    void setLoadError(const Ref<NSError>& error) { loadError_ = error; }

private:
    std::string path_;
    Ref<NSArray> tracks_ = NSArray::array();
    CMTime duration_ = kCMTimeInvalid;
    Ref<NSError> loadError_;
};

class AVURLAsset : public AVAsset {
    K_CLASS(AVURLAsset, AVAsset)

    // A file URL; any other URL gives an asset that cannot be read. The options
    // (AVURLAssetPreferPreciseDurationAndTimingKey) are accepted: durations come from the file's own
    // track lengths.
    static Ref<AVURLAsset> URLAssetWithURL(const Ref<NSURL>& URL, const Ref<NSDictionary>& options);
    const Ref<NSURL>& URL() const { return URL_; }

protected:
    AVURLAsset() = default;

private:
    Ref<NSURL> URL_;
};
