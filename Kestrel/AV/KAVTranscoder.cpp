// The transcoder's options, its validation and the call that runs it; the readers and the writer are
// made in KAVTranscoderReading.cpp and KAVTranscoderWriting.cpp and run in KAVTranscoderRunning.cpp.

#include "Kestrel/AV/KAVTranscoder.h"

#include <string>

#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

// Each option's name is its own identifier, and each is a key into the options store.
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

Ref<KAVTranscoder> KAVTranscoder::transcoder() {
    auto transcoder = make<KAVTranscoder>();
    // init runs only once make holds the object, because init takes a weak reference to it.
    transcoder->init();
    return transcoder;
}

void KAVTranscoder::init() {
    optionsStore_ = KOptionsStore::store();
    // Held weakly by the store. As its delegate, the transcoder supplies optionsStoreValidate,
    // which rejects video and audio both being off.
    optionsStore_->setDelegate(weakSelf<KAVTranscoder>());
    optionsStore_->addSupportedOptionNames(nsarray(
        {KAVTranscoderInputFileURLOption, KAVTranscoderOutputFileTypeOption, KAVTranscoderOutputFileURLOption,
         AppTranscodingOperationShouldOptimizeForNetworkUseOption, AppAdvancedTranscodingOperationShouldTranscodeVideoOption,
         AppAdvancedTranscodingOperationShouldTranscodeAudioOption, AppAdvancedTranscodingOperationVideoOutputSettingsOption,
         AppAdvancedTranscodingOperationAudioOutputSettingsOption, AppAdvancedTranscodingOperationVideoTransformOption,
         AppAdvancedTranscodingOperationAssetTimeRangeOption}));
    // The two file URLs and the output type have no defaults, so they must be set before transcode
    // or suggestedOutputFileURLWithDirectory.
    optionsStore_->addRequiredOptionNames(
        nsarray({KAVTranscoderInputFileURLOption, KAVTranscoderOutputFileTypeOption, KAVTranscoderOutputFileURLOption}));
    // Each option's value must be of the listed class. The transform and the time range are
    // wrapped in NSValue.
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
    // Unless set, the transcoder does not optimise for network use and transcodes both video and
    // audio.
    optionsStore_->addDefaultOptions(nsdict({{AppTranscodingOperationShouldOptimizeForNetworkUseOption, false},
                                             {AppAdvancedTranscodingOperationShouldTranscodeVideoOption, true},
                                             {AppAdvancedTranscodingOperationShouldTranscodeAudioOption, true}}));
}

KAVTranscoder::~KAVTranscoder() { releaseInstanceVariables(); }

bool KAVTranscoder::shouldTranscodeVideo() {
    auto value = as<NSNumber>(valueForOption(AppAdvancedTranscodingOperationShouldTranscodeVideoOption));
    // A missing or non-number value counts as off.
    return value && value->boolValue();
}

bool KAVTranscoder::shouldTranscodeAudio() {
    auto value = as<NSNumber>(valueForOption(AppAdvancedTranscodingOperationShouldTranscodeAudioOption));
    return value && value->boolValue();
}

float KAVTranscoder::progress() {
    // Video comes first: with both on this reports the video's progress, and with audio alone it
    // reports the audio's progress.
    if (shouldTranscodeVideo()) return static_cast<float>(videoTranscodeProgress_);
    if (shouldTranscodeAudio()) return static_cast<float>(audioTranscodeProgress_);
    return 0;
}

void KAVTranscoder::transcode() {
    // Validation comes first, so bad options fail before any reader or writer is made.
    optionsStore_->validate();
    setupIO();
    bool doTranscodeResult = doTranscode();
    K_ASSERT(doTranscodeResult, "Invalid parameter not satisfying: doTranscodeResult");
    // After the run the transcoder holds none of the objects that setupIO made.
    releaseInstanceVariables();
}

Ref<NSURL> KAVTranscoder::suggestedOutputFileURLWithDirectory(const Ref<NSURL>& directory) {
    // Validates first, so the input URL and output type read below are present and of the right
    // classes.
    optionsStore_->validate();
    auto input = as<NSURL>(valueForOption(KAVTranscoderInputFileURLOption));
    auto type = as<NSString>(valueForOption(KAVTranscoderOutputFileTypeOption));
    Ref<NSString> name = input->lastPathComponent()->stringByDeletingPathExtension();
    Ref<NSString> extension = UTTypeCopyPreferredTagWithClass(type, kUTTagClassFilenameExtension);
    // Keeps the input's base name and takes the type's preferred extension. For example, an input
    // ".../clip.mov" with a type whose extension is "mp4" gives "clip.mp4" in the directory.
    return directory->URLByAppendingPathComponent(ns(name->utf8() + "." + NSTextOfValue(extension)->utf8()));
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
    // Raises an invalid-argument exception that names both options, with the value "NO & NO".
    if (!shouldTranscodeVideo() && !shouldTranscodeAudio()) {
        KInvalidArgumentException::exceptionWithArgumentName(
            NSString::stringWithFormat("%@ & %@", AppAdvancedTranscodingOperationShouldTranscodeVideoOption,
                                       AppAdvancedTranscodingOperationShouldTranscodeAudioOption)
                ->UTF8String(),
            ns("NO & NO"), this, SEL("setValue:forOption:"), nullptr)
            .raise();
    }
}
