/*
 * Holds the string values of the names the media and capture layers share, and one table of the
 * file types this system knows, which gives each type's filename extension, MIME type and writer
 * muxer. Both lookups search that table by the identifier's text, and a nil or unknown identifier
 * gives nil from each.
 */
#include "Platform/AVFoundation/AVMediaFormat.h"

#include <string_view>

const Ref<NSString> AVMediaTypeVideo = ns("vide");
const Ref<NSString> AVMediaTypeAudio = ns("soun");

const Ref<NSString> AVFileTypeQuickTimeMovie = ns("com.apple.quicktime-movie");
const Ref<NSString> AVFileTypeMPEG4 = ns("public.mpeg-4");
const Ref<NSString> AVFileTypeAppleM4V = ns("com.apple.m4v-video");

const Ref<NSString> AVURLAssetPreferPreciseDurationAndTimingKey = ns("AVURLAssetPreferPreciseDurationAndTimingKey");

const Ref<NSString> AVVideoCodecKey = ns("AVVideoCodecKey");
const Ref<NSString> AVVideoCodecTypeH264 = ns("avc1");
const Ref<NSString> AVVideoWidthKey = ns("AVVideoWidthKey");
const Ref<NSString> AVVideoHeightKey = ns("AVVideoHeightKey");
const Ref<NSString> AVVideoCompressionPropertiesKey = ns("AVVideoCompressionPropertiesKey");
const Ref<NSString> AVVideoAverageBitRateKey = ns("AverageBitRate");

const Ref<NSString> AVEncoderBitRateKey = ns("AVEncoderBitRateKey");

const Ref<NSString> kCVPixelBufferPixelFormatTypeKey = ns("PixelFormatType");

const Ref<NSString> AVCaptureSessionPresetHigh = ns("AVCaptureSessionPresetHigh");
const Ref<NSString> AVVideoCodecJPEG = ns("jpeg");
const Ref<NSString> AVLayerVideoGravityResize = ns("AVLayerVideoGravityResize");
const Ref<NSString> AVLayerVideoGravityResizeAspect = ns("AVLayerVideoGravityResizeAspect");
const Ref<NSString> AVLayerVideoGravityResizeAspectFill = ns("AVLayerVideoGravityResizeAspectFill");

const Ref<NSString> kUTTagClassFilenameExtension = ns("public.filename-extension");
const Ref<NSString> kUTTagClassMIMEType = ns("public.mime-type");

namespace {

// One known type: the identifier is a string_view so that it compares with UTF-8 text by content.
struct TypeEntry {
    std::string_view identifier;
    const char* extension;
    const char* mimeType;
    const char* muxer;  // nullptr: not written by the asset writer
};

// Identifiers are all distinct, so the order of rows does not change a lookup; the m4v type writes
// through the mp4 muxer, and the audio and image rows can be tagged but not written.
constexpr TypeEntry kTypes[] = {
    {"com.apple.quicktime-movie", "mov", "video/quicktime", "mov"},
    {"public.mpeg-4", "mp4", "video/mp4", "mp4"},
    {"com.apple.m4v-video", "m4v", "video/x-m4v", "mp4"},
    {"public.mpeg-4-audio", "m4a", "audio/mp4", nullptr},
    {"public.jpeg", "jpeg", "image/jpeg", nullptr},
    {"public.png", "png", "image/png", nullptr},
};

// A linear search by content, so an equal string made elsewhere matches as well as the constants
// above.
const TypeEntry* entryFor(const Ref<NSString>& identifier) {
    if (!identifier) return nullptr;
    for (const TypeEntry& entry : kTypes) {
        if (entry.identifier == identifier->UTF8String()) return &entry;
    }
    return nullptr;
}

}  // namespace

// For example AVFileTypeMPEG4 with kUTTagClassMIMEType gives "video/mp4"; a tag class other than
// the two known ones gives nil.
Ref<NSString> UTTypeCopyPreferredTagWithClass(const Ref<NSString>& typeIdentifier, const Ref<NSString>& tagClass) {
    const TypeEntry* entry = entryFor(typeIdentifier);
    if (!entry || !tagClass) return nullptr;
    if (tagClass->isEqualToString(kUTTagClassFilenameExtension)) return ns(entry->extension);
    if (tagClass->isEqualToString(kUTTagClassMIMEType)) return ns(entry->mimeType);
    return nullptr;
}

// AVFileTypeAppleM4V gives "mp4"; "public.png" gives nullptr from its row's null muxer, just as an
// unknown type does.
const char* AVFileTypeMuxerName(const Ref<NSString>& fileType) {
    const TypeEntry* entry = entryFor(fileType);
    return entry ? entry->muxer : nullptr;
}
