// The transcoder's reading side: the input asset and its tracks, the readers and their outputs, each made
// on first use from the options.

#include "Kestrel/AV/KAVTranscoder.h"

#include "Kestrel/AV/KAVTranscoderPrivate.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

// Each attempt that raises NSException is followed by another, up to three in all. The first
// attempt that returns ends the loop. When all three raise, the function still returns normally,
// so callers test the field the attempt was filling. Exceptions of any other type leave at once.
void KAVTranscoderWithRetries(const std::function<void()>& attempt) {
    for (int tries = 0; tries < 3; ++tries) {
        try {
            attempt();
            return;
        } catch (const NSException&) {
        }
    }
}

std::string KAVTranscoderDescriptionOf(const Ref<NSError>& error) {
    return error ? error->localizedDescription()->UTF8String() : "unknown error";
}

Ref<AVURLAsset> KAVTranscoder::asset() {
    // The asset is made once and shared by both readers, both tracks and the writer's video input.
    // Precise timing is asked for so that the duration used for the range and for progress is
    // exact rather than estimated.
    if (!asset_) {
        asset_ = AVURLAsset::URLAssetWithURL(as<NSURL>(valueForOption(KAVTranscoderInputFileURLOption)),
                                             nsdict({{AVURLAssetPreferPreciseDurationAndTimingKey, true}}));
    }
    return asset_;
}

Ref<AVAssetTrack> KAVTranscoder::assetVideoTrack() {
    // With no track of that type, firstObject is null, so the result is null.
    return as<AVAssetTrack>(asset()->tracksWithMediaType(AVMediaTypeVideo)->firstObject());
}

Ref<AVAssetTrack> KAVTranscoder::assetAudioTrack() {
    return as<AVAssetTrack>(asset()->tracksWithMediaType(AVMediaTypeAudio)->firstObject());
}

Ref<AVAssetReader> KAVTranscoder::makeReader(Ref<AVAssetReader>& field) {
    if (!field) {
        // The lambda captures the field by reference, so each attempt overwrites it and the member
        // holds the last reader made.
        KAVTranscoderWithRetries([&] {
            Ref<NSError> error;
            field = AVAssetReader::assetReaderWithAsset(asset(), &error);
            K_ASSERT(field, KAVTranscoderDescriptionOf(error));
        });
        // A reader is limited to the range option only when one is given. Without it the reader
        // keeps its default range, which the pump clips to the asset's duration.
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
        // Any video settings option, whatever its contents, makes this output decode to biplanar
        // 4:2:0 video-range pixel buffers for the writer to encode.
        if (valueForOption(AppAdvancedTranscodingOperationVideoOutputSettingsOption)) {
            settings = nsdict({{kCVPixelBufferPixelFormatTypeKey, kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange}});
        }
        assetVideoReaderOutput_ = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(assetVideoTrack(), settings);
        // Sample buffers are handed over without a private copy. The pump passes each one straight
        // to the writer and does not change it.
        if (assetVideoReaderOutput_) assetVideoReaderOutput_->setAlwaysCopiesSampleData(false);
    }
    return assetVideoReaderOutput_;
}

Ref<AVAssetReaderOutput> KAVTranscoder::assetAudioReaderOutput() {
    if (!assetAudioReaderOutput_) {
        Ref<NSDictionary> settings;
        // Any audio settings option makes this output decode to linear PCM; without one it gives
        // the stored compressed packets.
        if (valueForOption(AppAdvancedTranscodingOperationAudioOutputSettingsOption)) {
            settings = nsdict({{AVFormatIDKey, kAudioFormatLinearPCM}});
        }
        assetAudioReaderOutput_ = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(assetAudioTrack(), settings);
        if (assetAudioReaderOutput_) assetAudioReaderOutput_->setAlwaysCopiesSampleData(false);
    }
    return assetAudioReaderOutput_;
}

