// The transcoder's writing side: the writer of the output file and its video and audio inputs, each made
// on first use from the options.

#include "Kestrel/AV/KAVTranscoder.h"

#include <filesystem>

#include "Kestrel/AV/KAVTranscoderPrivate.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetWriter.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"

Ref<AVAssetWriter> KAVTranscoder::assetWriter() {
    if (!assetWriter_) {
        auto url = as<NSURL>(valueForOption(KAVTranscoderOutputFileURLOption));
        auto type = as<NSString>(valueForOption(KAVTranscoderOutputFileTypeOption));
        // An existing output file is replaced (the writer refuses to overwrite one); a directory is not
        // touched, and the writer then refuses the location.
        if (url && url->isFileURL()) {
            std::error_code ignored;
            std::filesystem::path path(url->path()->UTF8String());
            // symlink_status does not follow links, so a link at the path is itself removed and
            // its target is kept; removal errors are ignored.
            auto status = std::filesystem::symlink_status(path, ignored);
            if (std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status)) {
                std::filesystem::remove(path, ignored);
            }
        }
        // Same retry rule as the readers: up to three tries, with the writer's error text in the
        // assertion.
        KAVTranscoderWithRetries([&] {
            Ref<NSError> error;
            assetWriter_ = AVAssetWriter::assetWriterWithURL(url, type, &error);
            K_ASSERT(assetWriter_, KAVTranscoderDescriptionOf(error));
        });
        if (assetWriter_) {
            auto optimize = as<NSNumber>(valueForOption(AppTranscodingOperationShouldOptimizeForNetworkUseOption));
            // Network optimisation is on only for an NSNumber option that is true; when the option
            // is absent or of another type, it is off.
            assetWriter_->setShouldOptimizeForNetworkUse(optimize && optimize->boolValue());
        }
    }
    return assetWriter_;
}

Ref<AVAssetWriterInput> KAVTranscoder::assetWriterVideoInput() {
    if (!assetWriterVideoInput_) {
        auto settings = as<NSDictionary>(valueForOption(AppAdvancedTranscodingOperationVideoOutputSettingsOption));
        // Null settings make the input take samples as they come, with no re-encoding, matching
        // the reader output that then passes compressed video through.
        assetWriterVideoInput_ = AVAssetWriterInput::assetWriterInputWithMediaType(AVMediaTypeVideo, settings);
        K_ASSERT(assetWriterVideoInput_, "Unable to create asset writer video input");
        // Not real time: the input's readiness paces the pump instead of the input dropping data
        // as it would for a live source.
        assetWriterVideoInput_->setExpectsMediaDataInRealTime(false);
        Ref<AVAssetTrack> track = assetVideoTrack();
        // The track's own orientation is kept unless the transform option replaces it, and only
        // the 2D affine part of the option's 3D transform is used.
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
        // Null settings keep audio compressed as read, pairing with the reader output that gives
        // packets when there is no audio settings option.
        assetWriterAudioInput_ = AVAssetWriterInput::assetWriterInputWithMediaType(AVMediaTypeAudio, settings);
        K_ASSERT(assetWriterAudioInput_, "Unable to create asset writer audio input");
        assetWriterAudioInput_->setExpectsMediaDataInRealTime(false);
    }
    return assetWriterAudioInput_;
}

