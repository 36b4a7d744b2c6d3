#pragma once
// Asset writers: a writer makes one movie file (QuickTime or MPEG-4) from the samples appended to its
// inputs, one track per input. An input with output settings encodes decoded samples (H.264 video,
// AAC audio); an input without them takes compressed samples and writes them unchanged. Sample times
// count from the session's start time. The file's header waits for the first sample of every input,
// and an input is ready for more only while it is not ahead of the other unfinished inputs by more
// than half a second, so the tracks interleave. A writer refuses a file that exists already.
//
// Inputs are fed on the queue their request block was given; finishing runs on a queue of the
// writer's own and calls its handler there.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSURL.h"

class AVAssetWriter;

enum AVAssetWriterStatus : NSInteger {
    AVAssetWriterStatusUnknown = 0,
    AVAssetWriterStatusWriting = 1,
    AVAssetWriterStatusCompleted = 2,
    AVAssetWriterStatusFailed = 3,
    AVAssetWriterStatusCancelled = 4,
};

class AVAssetWriterInput : public NSObject {
    K_CLASS(AVAssetWriterInput, NSObject)

    // nil for a media type other than video or audio, or settings this layer cannot encode.
    static Ref<AVAssetWriterInput> assetWriterInputWithMediaType(const Ref<NSString>& mediaType,
                                                                 const Ref<NSDictionary>& outputSettings);
    ~AVAssetWriterInput() override;

    const Ref<NSString>& mediaType() const { return mediaType_; }
    const Ref<NSDictionary>& outputSettings() const { return outputSettings_; }
    bool expectsMediaDataInRealTime() const { return expectsMediaDataInRealTime_; }
    void setExpectsMediaDataInRealTime(bool realTime) { expectsMediaDataInRealTime_ = realTime; }
    // Kept in the file as the track's display matrix; set before writing starts.
    CGAffineTransform transform() const { return transform_; }
    void setTransform(CGAffineTransform transform) { transform_ = transform; }

    // YES while the writer is writing and the input may take a sample; also YES once the writer has
    // failed or been cancelled, so that the next append reports it.
    bool isReadyForMoreMediaData() const;
    // Calls the block on the queue now, and again each time the input becomes ready after the block
    // returned, until the input is marked finished.
    void requestMediaDataWhenReadyOnQueue(const dispatch_queue_t& queue, std::function<void()> block);
    // NO when the sample does not suit the input or the writer is not writing (the writer then holds
    // the error).
    bool appendSampleBuffer(const Ref<CMSampleBuffer>& sample);
    void markAsFinished();

protected:
    AVAssetWriterInput() = default;

private:
    friend class AVAssetWriter;
    struct Track;
    void runRequest();

    Ref<NSString> mediaType_;
    Ref<NSDictionary> outputSettings_;
    bool expectsMediaDataInRealTime_ = false;
    CGAffineTransform transform_;
    Weak<AVAssetWriter> writer_;
    std::unique_ptr<Track> track_;
    dispatch_queue_t requestQueue_;
    std::function<void()> requestBlock_;
    bool waitingUntilReady_ = false;
};

class AVAssetWriter : public NSObject {
    K_CLASS(AVAssetWriter, NSObject)

    // nil and the error for a URL that is not a file, a file type it cannot write, or a file that
    // exists already.
    static Ref<AVAssetWriter> assetWriterWithURL(const Ref<NSURL>& URL, const Ref<NSString>& fileType,
                                                 Ref<NSError>* error);
    ~AVAssetWriter() override;

    const Ref<NSURL>& outputURL() const { return URL_; }
    const Ref<NSString>& outputFileType() const { return fileType_; }
    // With YES the index of the file comes before its samples ("fast start").
    bool shouldOptimizeForNetworkUse() const { return optimizeForNetworkUse_; }
    void setShouldOptimizeForNetworkUse(bool optimize) { optimizeForNetworkUse_ = optimize; }
    Ref<NSArray> inputs() const;
    bool canAddInput(const Ref<AVAssetWriterInput>& input) const;
    void addInput(const Ref<AVAssetWriterInput>& input);

    // Creates the file; NO (status failed, with the error) when it cannot.
    bool startWriting();
    // Sample times are counted from here (the file starts at zero).
    void startSessionAtSourceTime(CMTime startTime);
    void endSessionAtSourceTime(CMTime endTime);
    // Marks every input finished, completes the file and calls the handler on the writer's queue.
    void finishWritingWithCompletionHandler(std::function<void()> handler);
    // Stops writing and removes the file.
    void cancelWriting();
    AVAssetWriterStatus status() const;
    Ref<NSError> error() const;

protected:
    AVAssetWriter();

private:
    friend class AVAssetWriterInput;
    struct File;
    bool append(AVAssetWriterInput& input, const Ref<CMSampleBuffer>& sample);
    void markFinished(AVAssetWriterInput& input);
    bool isReady(const AVAssetWriterInput& input) const;
    // Fails the writer with the error (the first one is kept).
    void failLocked(const Ref<NSError>& error);
    // Writes the header once every input has its format, then what waited for it.
    bool writeHeaderWhenDueLocked();
    bool writePacketLocked(AVAssetWriterInput& input, struct AVPacket* packet);
    bool drainEncoderLocked(AVAssetWriterInput& input);
    // Inputs that wait for readiness and now have it are asked for data again.
    void wakeInputsLocked();
    void finishLocked();
    void closeLocked(bool removeFile);

    Ref<NSURL> URL_;
    Ref<NSString> fileType_;
    bool optimizeForNetworkUse_ = false;
    std::vector<Ref<AVAssetWriterInput>> inputs_;
    CMTime sessionStart_ = kCMTimeZero;
    CMTime sessionEnd_ = kCMTimeInvalid;
    AVAssetWriterStatus status_ = AVAssetWriterStatusUnknown;
    Ref<NSError> error_;
    std::unique_ptr<File> file_;
    dispatch_queue_t finishQueue_;
    mutable std::recursive_mutex mutex_;
};
