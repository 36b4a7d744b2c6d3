#pragma once
// Asset readers: a reader takes the samples of one or more tracks of an asset, in presentation order
// per track, limited to its time range. A track output without settings gives the compressed samples
// as stored (packets from the sync sample at or before the range's start to the range's end); with
// kCVPixelBufferPixelFormatTypeKey '420v' it gives decoded pictures in NV12, with AVFormatIDKey 'lpcm'
// decoded audio, both cut to the range. Damaged samples are skipped; an error of the file fails the
// reader. The reader is used from one thread at a time.

#include <memory>
#include <mutex>

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"

class AVAssetReader;

enum AVAssetReaderStatus : NSInteger {
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

class AVAssetReaderOutput : public NSObject {
    K_CLASS(AVAssetReaderOutput, NSObject)

    virtual Ref<NSString> mediaType() const;
    // The next sample; nil at the end, after a failure or when the reader is not reading.
    Ref<CMSampleBuffer> copyNextSampleBuffer();
    // Samples are never shared with the file's buffers here; kept for callers that set it.
    bool alwaysCopiesSampleData() const { return alwaysCopiesSampleData_; }
    void setAlwaysCopiesSampleData(bool copies) { alwaysCopiesSampleData_ = copies; }

protected:
    AVAssetReaderOutput() = default;

private:
    friend class AVAssetReader;
    Weak<AVAssetReader> reader_;
    bool alwaysCopiesSampleData_ = true;
};

class AVAssetReaderTrackOutput : public AVAssetReaderOutput {
    K_CLASS(AVAssetReaderTrackOutput, AVAssetReaderOutput)

    // nil for settings this layer cannot give (see above) or a track it cannot decode.
    static Ref<AVAssetReaderTrackOutput> assetReaderTrackOutputWithTrack(const Ref<AVAssetTrack>& track,
                                                                         const Ref<NSDictionary>& outputSettings);
    Ref<NSString> mediaType() const override;
    const Ref<AVAssetTrack>& track() const { return track_; }
    const Ref<NSDictionary>& outputSettings() const { return outputSettings_; }
    // Whether the samples are decoded.
    bool decodes() const { return outputSettings_ != nullptr; }

protected:
    AVAssetReaderTrackOutput() = default;

private:
    Ref<AVAssetTrack> track_;
    Ref<NSDictionary> outputSettings_;
};

class AVAssetReader : public NSObject {
    K_CLASS(AVAssetReader, NSObject)

    // nil and the error when the asset cannot be read.
    static Ref<AVAssetReader> assetReaderWithAsset(const Ref<AVAsset>& asset, Ref<NSError>* error);
    ~AVAssetReader() override;

    const Ref<AVAsset>& asset() const { return asset_; }
    // From zero to positive infinity unless set; set before reading starts.
    CMTimeRange timeRange() const { return timeRange_; }
    void setTimeRange(CMTimeRange range);
    Ref<NSArray> outputs() const;
    // YES for an output of a track of this asset that no reader has yet, before reading starts.
    bool canAddOutput(const Ref<AVAssetReaderOutput>& output) const;
    void addOutput(const Ref<AVAssetReaderOutput>& output);
    // Opens the file and goes to the range's start; NO (status failed, with the error) when it cannot.
    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const;
    Ref<NSError> error() const;

protected:
    AVAssetReader();

private:
    friend class AVAssetReaderOutput;
    struct State;
    Ref<CMSampleBuffer> nextSample(const AVAssetReaderOutput* output);

    Ref<AVAsset> asset_;
    CMTimeRange timeRange_;
    std::unique_ptr<State> state_;
    mutable std::recursive_mutex mutex_;
};
