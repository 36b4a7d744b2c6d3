#pragma once
// Re-encodes a movie file into another: the first video track and the first audio track of the input
// are read and appended to a writer with the caller's output settings (none: the compressed samples
// pass through unchanged), optionally limited to a time range (the output then starts at zero and
// lasts the range) and with a replaced video transform. Settings are options; progress reaches the
// delegate on the main queue.
//
// transcode() blocks its calling thread until the output file is complete, while both tracks are read
// and written on one serial queue of the transcoder's own. An existing output file is replaced. A
// failure of any step (a writer or reader that cannot be made, a track that fails, a reader that stops
// giving samples, a file that cannot be completed) fails the library's assertion.

#include <atomic>
#include <functional>

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSURL.h"

class AVURLAsset;
class AVAssetTrack;
class AVAssetWriter;
class AVAssetWriterInput;
class AVAssetReader;
class AVAssetReaderOutput;
class KAVTranscoder;

extern const Ref<NSString> KAVTranscoderInputFileURLOption;
extern const Ref<NSString> KAVTranscoderOutputFileTypeOption;
extern const Ref<NSString> KAVTranscoderOutputFileURLOption;
extern const Ref<NSString> AppTranscodingOperationShouldOptimizeForNetworkUseOption;
extern const Ref<NSString> AppAdvancedTranscodingOperationShouldTranscodeVideoOption;
extern const Ref<NSString> AppAdvancedTranscodingOperationShouldTranscodeAudioOption;
extern const Ref<NSString> AppAdvancedTranscodingOperationVideoOutputSettingsOption;
extern const Ref<NSString> AppAdvancedTranscodingOperationAudioOutputSettingsOption;
extern const Ref<NSString> AppAdvancedTranscodingOperationVideoTransformOption;
extern const Ref<NSString> AppAdvancedTranscodingOperationAssetTimeRangeOption;

class KAVTranscoderDelegate {
public:
    virtual ~KAVTranscoderDelegate() = default;
    virtual void transcoderDidChangeProgress(const Ref<KAVTranscoder>& transcoder, float progress) = 0;
};

class KAVTranscoder : public NSObject, public KOptionsOwner, public KOptionsStoreDelegate {
    K_CLASS(KAVTranscoder, NSObject)

    static Ref<KAVTranscoder> transcoder();
    // The options store with this transcoder as delegate, and the options declared.
    void init();
    ~KAVTranscoder() override;

    // The video track's progress when video is transcoded, else the audio track's when audio is, else 0.
    float progress();
    // Validates the options, builds the readers and the writer, runs them and lets them go.
    void transcode();
    // The directory with the input's name less its extension and the output type's file extension.
    // Validates the options first.
    Ref<NSURL> suggestedOutputFileURLWithDirectory(const Ref<NSURL>& directory);

    // The graph, made on first use.
    Ref<AVURLAsset> asset();
    Ref<AVAssetTrack> assetVideoTrack();
    Ref<AVAssetTrack> assetAudioTrack();
    Ref<AVAssetWriter> assetWriter();
    Ref<AVAssetWriterInput> assetWriterVideoInput();
    Ref<AVAssetWriterInput> assetWriterAudioInput();
    Ref<AVAssetReader> assetVideoReader();
    Ref<AVAssetReader> assetAudioReader();
    Ref<AVAssetReaderOutput> assetVideoReaderOutput();
    Ref<AVAssetReaderOutput> assetAudioReaderOutput();
    dispatch_queue_t assetWriterInputRequestMediaDataQueue();
    // Calls of the progress setters on this transcoder (not kept alive by them).
    const std::function<void(double)>& videoTranscodeProgressInvocation();
    const std::function<void(double)>& audioTranscodeProgressInvocation();

    double videoTranscodeProgress() const { return videoTranscodeProgress_; }
    void setVideoTranscodeProgress(double progress);
    double audioTranscodeProgress() const { return audioTranscodeProgress_; }
    void setAudioTranscodeProgress(double progress);

    void releaseInstanceVariables();

    // Raises KInvalidArgumentException when neither track is transcoded.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }

    Ref<KAVTranscoderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KAVTranscoderDelegate>& delegate) { delegate_ = delegate; }

protected:
    KAVTranscoder() = default;

    void setupIO();
    void setupVideoIO();
    void setupAudioIO();
    void setupVideoReaderOutput();
    void setupVideoWriterInput();
    void setupAudioReaderOutput();
    void setupAudioWriterInput();
    bool doTranscode();
    // Pumps one track: appends the reader's samples to the input whenever it is ready, reporting each
    // sample's place in the range; then runs the completion or the error block on the pump queue.
    void assetWriterInputRequestMediaDataWhenReady(const Ref<AVAssetWriterInput>& input,
                                                   const Ref<AVAssetReader>& reader,
                                                   const Ref<AVAssetReaderOutput>& output,
                                                   const std::function<void(double)>& progressInvocation,
                                                   std::function<void()> completionBlock,
                                                   std::function<void()> errorBlock);

private:
    bool shouldTranscodeVideo();
    bool shouldTranscodeAudio();
    Ref<AVAssetReader> makeReader(Ref<AVAssetReader>& field);
    // The time range option, or the whole asset.
    CMTimeRange outputRange();
    void setTrackProgress(std::atomic<double>& field, double progress);

    Ref<AVURLAsset> asset_;
    Ref<AVAssetWriter> assetWriter_;
    Ref<AVAssetWriterInput> assetWriterVideoInput_;
    Ref<AVAssetWriterInput> assetWriterAudioInput_;
    Ref<AVAssetReader> assetVideoReader_;
    Ref<AVAssetReader> assetAudioReader_;
    Ref<AVAssetReaderOutput> assetVideoReaderOutput_;
    Ref<AVAssetReaderOutput> assetAudioReaderOutput_;
    dispatch_queue_t assetWriterInputRequestMediaDataQueue_;
    std::function<void(double)> videoTranscodeProgressInvocation_;
    std::function<void(double)> audioTranscodeProgressInvocation_;
    // Written on the pump queue, read on the main queue.
    std::atomic<double> videoTranscodeProgress_ = 0;
    std::atomic<double> audioTranscodeProgress_ = 0;
    Ref<KOptionsStore> optionsStore_;
    Weak<KAVTranscoderDelegate> delegate_;
};
