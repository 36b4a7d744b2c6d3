#include "Kestrel/AV/KAVTranscoder.h"

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVAssetWriter.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"

const Ref<NSString> KAVTranscoderInputFileURLOption = ns("KAVTranscoderInputFileURLOption");
const Ref<NSString> KAVTranscoderOutputFileTypeOption = ns("KAVTranscoderOutputFileTypeOption");
const Ref<NSString> KAVTranscoderOutputFileURLOption = ns("KAVTranscoderOutputFileURLOption");
const Ref<NSString> AppTranscodingOperationShouldOptimizeForNetworkUseOption =
    ns("AppTranscodingOperationShouldOptimizeForNetworkUseOption");
const Ref<NSString> AppAdvancedTranscodingOperationShouldTranscodeVideoOption =
    ns("AppAdvancedTranscodingOperationShouldTranscodeVideoOption");
const Ref<NSString> AppAdvancedTranscodingOperationShouldTranscodeAudioOption =
    ns("AppAdvancedTranscodingOperationShouldTranscodeAudioOption");
const Ref<NSString> AppAdvancedTranscodingOperationVideoOutputSettingsOption =
    ns("AppAdvancedTranscodingOperationVideoOutputSettingsOption");
const Ref<NSString> AppAdvancedTranscodingOperationAudioOutputSettingsOption =
    ns("AppAdvancedTranscodingOperationAudioOutputSettingsOption");
const Ref<NSString> AppAdvancedTranscodingOperationVideoTransformOption =
    ns("AppAdvancedTranscodingOperationVideoTransformOption");
const Ref<NSString> AppAdvancedTranscodingOperationAssetTimeRangeOption =
    ns("AppAdvancedTranscodingOperationAssetTimeRangeOption");

K_DEFINE_CLASS(KAVTranscoder)

namespace {

// Runs the creation up to three times; an attempt that raises the platform's exception gives way to
// the next, any other exception passes on.
void withRetries(const std::function<void()>& attempt) {
    for (int tries = 0; tries < 3; ++tries) {
        try {
            attempt();
            return;
        } catch (const NSException&) {
        }
    }
}

std::string descriptionOf(const Ref<NSError>& error) {
    return error ? error->localizedDescription()->UTF8String() : "unknown error";
}

}  // namespace

Ref<KAVTranscoder> KAVTranscoder::transcoder() {
    auto transcoder = make<KAVTranscoder>();
    transcoder->init();
    return transcoder;
}

void KAVTranscoder::init() {
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KAVTranscoder>());
    optionsStore_->addSupportedOptionNames(nsarray(
        {KAVTranscoderInputFileURLOption, KAVTranscoderOutputFileTypeOption, KAVTranscoderOutputFileURLOption,
         AppTranscodingOperationShouldOptimizeForNetworkUseOption, AppAdvancedTranscodingOperationShouldTranscodeVideoOption,
         AppAdvancedTranscodingOperationShouldTranscodeAudioOption, AppAdvancedTranscodingOperationVideoOutputSettingsOption,
         AppAdvancedTranscodingOperationAudioOutputSettingsOption, AppAdvancedTranscodingOperationVideoTransformOption,
         AppAdvancedTranscodingOperationAssetTimeRangeOption}));
    optionsStore_->addRequiredOptionNames(
        nsarray({KAVTranscoderInputFileURLOption, KAVTranscoderOutputFileTypeOption, KAVTranscoderOutputFileURLOption}));
    optionsStore_->addOptionClasses(nsdict({{KAVTranscoderInputFileURLOption, NSURL::classObject()},
                                            {KAVTranscoderOutputFileTypeOption, NSString::classObject()},
                                            {KAVTranscoderOutputFileURLOption, NSURL::classObject()},
                                            {AppTranscodingOperationShouldOptimizeForNetworkUseOption, NSNumber::classObject()},
                                            {AppAdvancedTranscodingOperationShouldTranscodeVideoOption, NSNumber::classObject()},
                                            {AppAdvancedTranscodingOperationShouldTranscodeAudioOption, NSNumber::classObject()},
                                            {AppAdvancedTranscodingOperationVideoOutputSettingsOption, NSDictionary::classObject()},
                                            {AppAdvancedTranscodingOperationAudioOutputSettingsOption, NSDictionary::classObject()},
                                            {AppAdvancedTranscodingOperationVideoTransformOption, NSValue::classObject()},
                                            {AppAdvancedTranscodingOperationAssetTimeRangeOption, NSValue::classObject()}}));
    optionsStore_->addDefaultOptions(nsdict({{AppTranscodingOperationShouldOptimizeForNetworkUseOption, false},
                                             {AppAdvancedTranscodingOperationShouldTranscodeVideoOption, true},
                                             {AppAdvancedTranscodingOperationShouldTranscodeAudioOption, true}}));
}

KAVTranscoder::~KAVTranscoder() { releaseInstanceVariables(); }

bool KAVTranscoder::shouldTranscodeVideo() {
    auto value = as<NSNumber>(valueForOption(AppAdvancedTranscodingOperationShouldTranscodeVideoOption));
    return value && value->boolValue();
}

bool KAVTranscoder::shouldTranscodeAudio() {
    auto value = as<NSNumber>(valueForOption(AppAdvancedTranscodingOperationShouldTranscodeAudioOption));
    return value && value->boolValue();
}

float KAVTranscoder::progress() {
    if (shouldTranscodeVideo()) return static_cast<float>(videoTranscodeProgress_);
    if (shouldTranscodeAudio()) return static_cast<float>(audioTranscodeProgress_);
    return 0;
}

void KAVTranscoder::transcode() {
    optionsStore_->validate();
    setupIO();
    bool doTranscodeResult = doTranscode();
    K_ASSERT(doTranscodeResult, "Invalid parameter not satisfying: doTranscodeResult");
    releaseInstanceVariables();
}

Ref<NSURL> KAVTranscoder::suggestedOutputFileURLWithDirectory(const Ref<NSURL>& directory) {
    optionsStore_->validate();
    auto input = as<NSURL>(valueForOption(KAVTranscoderInputFileURLOption));
    auto type = as<NSString>(valueForOption(KAVTranscoderOutputFileTypeOption));
    Ref<NSString> name = input->lastPathComponent()->stringByDeletingPathExtension();
    Ref<NSString> extension = UTTypeCopyPreferredTagWithClass(type, kUTTagClassFilenameExtension);
    return directory->URLByAppendingPathComponent(NSString::stringWithFormat("%@.%@", name, extension));
}

// ---------------------------------------------------------------------------------------------------
// The graph

Ref<AVURLAsset> KAVTranscoder::asset() {
    if (!asset_) {
        asset_ = AVURLAsset::URLAssetWithURL(as<NSURL>(valueForOption(KAVTranscoderInputFileURLOption)),
                                             nsdict({{AVURLAssetPreferPreciseDurationAndTimingKey, true}}));
    }
    return asset_;
}

Ref<AVAssetTrack> KAVTranscoder::assetVideoTrack() {
    return as<AVAssetTrack>(asset()->tracksWithMediaType(AVMediaTypeVideo)->firstObject());
}

Ref<AVAssetTrack> KAVTranscoder::assetAudioTrack() {
    return as<AVAssetTrack>(asset()->tracksWithMediaType(AVMediaTypeAudio)->firstObject());
}

Ref<AVAssetWriter> KAVTranscoder::assetWriter() {
    if (!assetWriter_) {
        auto url = as<NSURL>(valueForOption(KAVTranscoderOutputFileURLOption));
        auto type = as<NSString>(valueForOption(KAVTranscoderOutputFileTypeOption));
        // An existing output file is replaced (the writer refuses to overwrite one); a directory is not
        // touched, and the writer then refuses the location.
        if (url && url->isFileURL()) {
            std::error_code ignored;
            std::filesystem::path path(url->path()->UTF8String());
            auto status = std::filesystem::symlink_status(path, ignored);
            if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
                std::filesystem::remove(path, ignored);
            }
        }
        withRetries([&] {
            Ref<NSError> error;
            assetWriter_ = AVAssetWriter::assetWriterWithURL(url, type, &error);
            K_ASSERT(assetWriter_, descriptionOf(error));
        });
        if (assetWriter_) {
            auto optimize = as<NSNumber>(valueForOption(AppTranscodingOperationShouldOptimizeForNetworkUseOption));
            assetWriter_->setShouldOptimizeForNetworkUse(optimize && optimize->boolValue());
        }
    }
    return assetWriter_;
}

Ref<AVAssetWriterInput> KAVTranscoder::assetWriterVideoInput() {
    if (!assetWriterVideoInput_) {
        auto settings = as<NSDictionary>(valueForOption(AppAdvancedTranscodingOperationVideoOutputSettingsOption));
        assetWriterVideoInput_ = AVAssetWriterInput::assetWriterInputWithMediaType(AVMediaTypeVideo, settings);
        K_ASSERT(assetWriterVideoInput_, "Unable to create asset writer video input");
        assetWriterVideoInput_->setExpectsMediaDataInRealTime(false);
        Ref<AVAssetTrack> track = assetVideoTrack();
        CGAffineTransform transform = track ? track->preferredTransform() : CGAffineTransformIdentity;
        if (auto value = as<NSValue>(valueForOption(AppAdvancedTranscodingOperationVideoTransformOption))) {
            transform = CATransform3DGetAffineTransform(value->get<CATransform3D>());
        }
        assetWriterVideoInput_->setTransform(transform);
    }
    return assetWriterVideoInput_;
}

Ref<AVAssetWriterInput> KAVTranscoder::assetWriterAudioInput() {
    if (!assetWriterAudioInput_) {
        auto settings = as<NSDictionary>(valueForOption(AppAdvancedTranscodingOperationAudioOutputSettingsOption));
        assetWriterAudioInput_ = AVAssetWriterInput::assetWriterInputWithMediaType(AVMediaTypeAudio, settings);
        K_ASSERT(assetWriterAudioInput_, "Unable to create asset writer audio input");
        assetWriterAudioInput_->setExpectsMediaDataInRealTime(false);
    }
    return assetWriterAudioInput_;
}

Ref<AVAssetReader> KAVTranscoder::makeReader(Ref<AVAssetReader>& field) {
    if (!field) {
        withRetries([&] {
            Ref<NSError> error;
            field = AVAssetReader::assetReaderWithAsset(asset(), &error);
            K_ASSERT(field, descriptionOf(error));
        });
        auto range = as<NSValue>(valueForOption(AppAdvancedTranscodingOperationAssetTimeRangeOption));
        if (field && range) field->setTimeRange(range->get<CMTimeRange>());
    }
    return field;
}

Ref<AVAssetReader> KAVTranscoder::assetVideoReader() { return makeReader(assetVideoReader_); }
Ref<AVAssetReader> KAVTranscoder::assetAudioReader() { return makeReader(assetAudioReader_); }

Ref<AVAssetReaderOutput> KAVTranscoder::assetVideoReaderOutput() {
    if (!assetVideoReaderOutput_) {
        // Pictures are decoded only to be encoded again; without video settings the compressed
        // stream passes through unchanged.
        Ref<NSDictionary> settings;
        if (valueForOption(AppAdvancedTranscodingOperationVideoOutputSettingsOption)) {
            settings = nsdict({{kCVPixelBufferPixelFormatTypeKey, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange}});
        }
        assetVideoReaderOutput_ = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(assetVideoTrack(), settings);
        if (assetVideoReaderOutput_) assetVideoReaderOutput_->setAlwaysCopiesSampleData(false);
    }
    return assetVideoReaderOutput_;
}

Ref<AVAssetReaderOutput> KAVTranscoder::assetAudioReaderOutput() {
    if (!assetAudioReaderOutput_) {
        Ref<NSDictionary> settings;
        if (valueForOption(AppAdvancedTranscodingOperationAudioOutputSettingsOption)) {
            settings = nsdict({{AVFormatIDKey, kAudioFormatLinearPCM}});
        }
        assetAudioReaderOutput_ = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(assetAudioTrack(), settings);
        if (assetAudioReaderOutput_) assetAudioReaderOutput_->setAlwaysCopiesSampleData(false);
    }
    return assetAudioReaderOutput_;
}

dispatch_queue_t KAVTranscoder::assetWriterInputRequestMediaDataQueue() {
    if (!assetWriterInputRequestMediaDataQueue_) {
        assetWriterInputRequestMediaDataQueue_ = dispatch_queue_create("assetAudioWriterQueue", DISPATCH_QUEUE_SERIAL);
    }
    return assetWriterInputRequestMediaDataQueue_;
}

const std::function<void(double)>& KAVTranscoder::videoTranscodeProgressInvocation() {
    if (!videoTranscodeProgressInvocation_) {
        videoTranscodeProgressInvocation_ = [weak = weakSelf<KAVTranscoder>()](double progress) {
            if (auto me = weak.lock()) me->setVideoTranscodeProgress(progress);
        };
    }
    return videoTranscodeProgressInvocation_;
}

const std::function<void(double)>& KAVTranscoder::audioTranscodeProgressInvocation() {
    if (!audioTranscodeProgressInvocation_) {
        audioTranscodeProgressInvocation_ = [weak = weakSelf<KAVTranscoder>()](double progress) {
            if (auto me = weak.lock()) me->setAudioTranscodeProgress(progress);
        };
    }
    return audioTranscodeProgressInvocation_;
}

// ---------------------------------------------------------------------------------------------------
// Progress

void KAVTranscoder::setTrackProgress(std::atomic<double>& field, double progress) {
    if (field == progress) return;
    field = progress;
    Ref<KAVTranscoder> me = self<KAVTranscoder>();
    dispatch_async(dispatch_get_main_queue(), [me] {
        if (Ref<KAVTranscoderDelegate> delegate = me->delegate()) delegate->transcoderDidChangeProgress(me, me->progress());
    });
}

void KAVTranscoder::setVideoTranscodeProgress(double progress) { setTrackProgress(videoTranscodeProgress_, progress); }
void KAVTranscoder::setAudioTranscodeProgress(double progress) { setTrackProgress(audioTranscodeProgress_, progress); }

// ---------------------------------------------------------------------------------------------------
// Set-up

void KAVTranscoder::setupIO() {
    if (shouldTranscodeVideo()) setupVideoIO();
    if (shouldTranscodeAudio()) setupAudioIO();
}

void KAVTranscoder::setupVideoIO() {
    setupVideoReaderOutput();
    setupVideoWriterInput();
}

void KAVTranscoder::setupAudioIO() {
    setupAudioReaderOutput();
    setupAudioWriterInput();
}

void KAVTranscoder::setupVideoWriterInput() {
    Ref<AVAssetWriter> writer = assetWriter();
    Ref<AVAssetWriterInput> input = assetWriterVideoInput();
    K_ASSERT(writer && writer->canAddInput(input),
             "Invalid parameter not satisfying: [self.assetWriter canAddInput:self.assetWriterVideoInput]");
    writer->addInput(input);
}

void KAVTranscoder::setupVideoReaderOutput() {
    Ref<AVAssetReader> reader = assetVideoReader();
    Ref<AVAssetReaderOutput> output = assetVideoReaderOutput();
    K_ASSERT(reader && reader->canAddOutput(output),
             "Invalid parameter not satisfying: [self.assetVideoReader canAddOutput:self.assetVideoReaderOutput]");
    reader->addOutput(output);
}

void KAVTranscoder::setupAudioWriterInput() {
    Ref<AVAssetWriter> writer = assetWriter();
    Ref<AVAssetWriterInput> input = assetWriterAudioInput();
    K_ASSERT(writer && writer->canAddInput(input),
             "Invalid parameter not satisfying: [self.assetWriter canAddInput:self.assetWriterAudioInput]");
    writer->addInput(input);
}

void KAVTranscoder::setupAudioReaderOutput() {
    Ref<AVAssetReader> reader = assetAudioReader();
    Ref<AVAssetReaderOutput> output = assetAudioReaderOutput();
    K_ASSERT(reader && reader->canAddOutput(output),
             "Invalid parameter not satisfying: [self.assetAudioReader canAddOutput:self.assetAudioReaderOutput]");
    reader->addOutput(output);
}

// ---------------------------------------------------------------------------------------------------
// Running

void KAVTranscoder::assetWriterInputRequestMediaDataWhenReady(const Ref<AVAssetWriterInput>& input,
                                                              const Ref<AVAssetReader>& reader,
                                                              const Ref<AVAssetReaderOutput>& output,
                                                              const std::function<void(double)>& progressInvocation,
                                                              std::function<void()> completionBlock,
                                                              std::function<void()> errorBlock) {
    CMTimeRange range = CMTimeRangeGetIntersection(reader->timeRange(),
                                                   CMTimeRangeMake(kCMTimeZero, reader->asset()->duration()));
    double length = CMTimeGetSeconds(range.duration);
    input->requestMediaDataWhenReadyOnQueue(
        assetWriterInputRequestMediaDataQueue(),
        [input, reader, output, progressInvocation, completionBlock, errorBlock, range, length] {
            if (!input->isReadyForMoreMediaData()) return;
            while (reader->status() == AVAssetReaderStatusReading) {
                Ref<CMSampleBuffer> sample = output->copyNextSampleBuffer();
                if (!sample) break;
                double offset = CMTimeGetSeconds(CMTimeSubtract(sample->presentationTimeStamp(), range.start));
                progressInvocation(length > 0 && std::isfinite(offset) ? offset / length : 0);
                if (!input->appendSampleBuffer(sample)) {
                    reader->cancelReading();
                    return;
                }
                if (!input->isReadyForMoreMediaData()) return;
            }
            input->markAsFinished();
            // A reader that stopped giving samples while still reading ends the track as a failure,
            // as does one that failed or was cancelled.
            if (reader->status() == AVAssetReaderStatusCompleted) {
                completionBlock();
            } else {
                errorBlock();
            }
        });
}

CMTimeRange KAVTranscoder::outputRange() {
    CMTimeRange whole = CMTimeRangeMake(kCMTimeZero, asset()->duration());
    auto option = as<NSValue>(valueForOption(AppAdvancedTranscodingOperationAssetTimeRangeOption));
    return option ? CMTimeRangeGetIntersection(option->get<CMTimeRange>(), whole) : whole;
}

bool KAVTranscoder::doTranscode() {
    Ref<AVAssetWriter> writer = assetWriter();
    K_ASSERT(writer->startWriting(), descriptionOf(writer->error()));
    // The output's timeline starts at the range's start (zero without a range).
    CMTimeRange range = outputRange();
    writer->startSessionAtSourceTime(range.start);
    bool video = shouldTranscodeVideo();
    bool audio = shouldTranscodeAudio();
    if (video) assetVideoReader()->startReading();
    if (audio) assetAudioReader()->startReading();

    // Shared with the blocks, which may outlive this call when a track fails.
    struct Flags {
        std::mutex mutex;
        std::condition_variable changed;
        bool videoDone = false, audioDone = false, videoFailed = false, audioFailed = false, finished = false;
        void set(const std::function<void(Flags&)>& change) {
            {
                std::lock_guard lock(mutex);
                change(*this);
            }
            changed.notify_all();
        }
    };
    auto flags = std::make_shared<Flags>();
    flags->videoDone = !video;
    flags->audioDone = !audio;
    Ref<AVAssetReader> videoReader = video ? assetVideoReader() : nullptr;
    Ref<AVAssetReader> audioReader = audio ? assetAudioReader() : nullptr;
    if (video) {
        assetWriterInputRequestMediaDataWhenReady(
            assetWriterVideoInput(), videoReader, assetVideoReaderOutput(), videoTranscodeProgressInvocation(),
            [flags] { flags->set([](Flags& f) { f.videoDone = true; }); },
            [flags, audioReader, writer] {
                if (audioReader) audioReader->cancelReading();
                writer->cancelWriting();
                flags->set([](Flags& f) { f.videoDone = f.audioDone = f.videoFailed = true; });
            });
    }
    if (audio) {
        assetWriterInputRequestMediaDataWhenReady(
            assetWriterAudioInput(), audioReader, assetAudioReaderOutput(), audioTranscodeProgressInvocation(),
            [flags] { flags->set([](Flags& f) { f.audioDone = true; }); },
            [flags, videoReader, writer] {
                if (videoReader) videoReader->cancelReading();
                writer->cancelWriting();
                flags->set([](Flags& f) { f.videoDone = f.audioDone = f.audioFailed = true; });
            });
    }
    {
        std::unique_lock lock(flags->mutex);
        flags->changed.wait(lock, [&] { return flags->videoDone && flags->audioDone; });
        if (flags->videoFailed || flags->audioFailed) return false;
    }
    // The output lasts the range; transcode answers once the file is complete.
    writer->endSessionAtSourceTime(CMTimeRangeGetEnd(range));
    writer->finishWritingWithCompletionHandler([flags] { flags->set([](Flags& f) { f.finished = true; }); });
    std::unique_lock lock(flags->mutex);
    flags->changed.wait(lock, [&] { return flags->finished; });
    return writer->status() == AVAssetWriterStatusCompleted;
}

void KAVTranscoder::releaseInstanceVariables() {
    asset_ = nullptr;
    assetWriter_ = nullptr;
    assetWriterVideoInput_ = nullptr;
    assetWriterAudioInput_ = nullptr;
    assetVideoReader_ = nullptr;
    assetAudioReader_ = nullptr;
    assetVideoReaderOutput_ = nullptr;
    assetAudioReaderOutput_ = nullptr;
    assetWriterInputRequestMediaDataQueue_ = nullptr;
    videoTranscodeProgressInvocation_ = nullptr;
    audioTranscodeProgressInvocation_ = nullptr;
}

void KAVTranscoder::optionsStoreValidate(const Ref<KOptionsStore>&) {
    if (!shouldTranscodeVideo() && !shouldTranscodeAudio()) {
        KInvalidArgumentException::exceptionWithArgumentName(
            NSString::stringWithFormat("%@ & %@", AppAdvancedTranscodingOperationShouldTranscodeVideoOption,
                                       AppAdvancedTranscodingOperationShouldTranscodeAudioOption)
                ->UTF8String(),
            ns("NO & NO"), this, SEL("setValue:forOption:"), nullptr)
            .raise();
    }
}
