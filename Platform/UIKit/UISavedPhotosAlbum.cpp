/*
 * Saves images and videos into the photo library folder under the application's home. Each save
 * takes the first unused numbered name, writes or copies the file, and then queues the completion
 * on the main run loop. The completion therefore runs after the save call returns, whether the
 * save worked or failed. A video is judged compatible by opening it with libav, limited to local
 * files and a fixed list of containers, and finding a video stream in an accepted codec. Failures
 * become Cocoa-domain NSErrors carrying the path and the system's message.
 */
#include "Platform/UIKit/UISavedPhotosAlbum.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "Platform/CoreMedia/Libav.h"

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKitClasses.h"

// The person's photo library, which the image picker picks from.
constexpr ApplicationHome::KeptPlace kPhotoLibraryFolder("Pictures");

namespace {

// The containers and video codecs that the album takes.
constexpr const char* kContainers = "mov,mp4,m4a,3gp,3g2,mj2";
bool playableCodec(AVCodecID codec) {
    return codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_MPEG4 ||
           codec == AV_CODEC_ID_MJPEG || codec == AV_CODEC_ID_H263;
}

// Sends the completion on a later pass of the main run loop.
void complete(const Id& target, const SEL& selector, const Id& item, const Ref<NSError>& error, const Id& context) {
    // Without a target or selector the file is still saved, but no one is told.
    if (!target || !selector) return;
    NSRunLoop::mainRunLoop()->performBlock([target, selector, item, error, context] {
        // This check happens when the block runs, not when the save was asked for.
        if (!target->respondsToSelector(selector)) return;
        auto invocation = NSInvocation::invocationWithTargetSelector(target, selector);
        const Id arguments[] = {item, error, context};
        NSInteger count = static_cast<NSInteger>(selector.numberOfArguments());
        // Arguments begin at index 2, after the target and selector slots. Only as many are set as
        // the selector takes, up to three, so a one-argument selector receives just the item.
        for (NSInteger i = 0; i < count && i < 3; ++i) invocation->setArgumentAtIndex(arguments[i], i + 2);
        invocation->invoke();
    });
}

Ref<NSError> writeError(int code, const std::string& path, const char* what) {
    auto info = NSMutableDictionary::dictionary();
    info->setObjectForKey(ns(path), NSFilePathErrorKey);
    // Joins the step that failed with the system's text for the error code, e.g. "Cannot make the
    // album: " followed by strerror's message.
    info->setObjectForKey(NSString::stringWithFormat("%s: %s", what, std::strerror(code)), NSLocalizedDescriptionKey);
    return NSError::errorWithDomain(NSCocoaErrorDomain, NSFileWriteUnknownError, info);
}

// A new path in the album: the prefix, the next free number and the extension.
std::string newItemPath(const char* prefix, const std::string& extension, std::error_code& error) {
    std::string folder = UISavedPhotosAlbumPath();
    // Makes the album folder first. If that fails, error is set and the path returned is empty.
    if (!ApplicationHome::makeFolder(folder, &error)) return {};
    // Counts up from 1 until a name is free: IMG_0001.png, then IMG_0002.png. The four-digit
    // padding is a minimum, so numbers past 9999 just get longer.
    for (int number = 1;; ++number) {
        char name[64];
        std::snprintf(name, sizeof name, "%s_%04d.", prefix, number);
        std::string path = folder + "/" + name + extension;
        // A failure of exists() ends the search with an empty path and the error set, rather than
        // skipping that name.
        if (!std::filesystem::exists(path, error)) return error ? std::string() : path;
    }
}

// The file's extension in lower case when it is a plain one, else "mov".
std::string videoExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // extension() includes the dot, so sizes 2 to 5 mean one to four characters. ".MP4" gives
    // "mp4"; ".mpeg4" or no extension gives "mov".
    if (extension.size() < 2 || extension.size() > 5) return "mov";
    std::string lower;
    for (char c : extension.substr(1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return "mov";
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

}  // namespace

std::string UISavedPhotosAlbumPath() { return kPhotoLibraryFolder.path(); }

void UIImageWriteToSavedPhotosAlbum(const Ref<UIImage>& image, const Id& completionTarget,
                                    const SEL& completionSelector, const Id& contextInfo) {
    Ref<NSError> error;
    // A nil image and an image without PNG data both fall to the same error.
    Ref<NSData> png = image ? UIImagePNGRepresentation(image) : nullptr;
    if (!png) {
        error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileWriteUnknownError,
                                         NSError::userInfoWithDescription(ns("The image has no pixels to save")));
    } else {
        std::error_code failure;
        std::string path = newItemPath("IMG", "png", failure);
        if (failure) {
            error = writeError(failure.value(), UISavedPhotosAlbumPath(), "Cannot make the album");
        } else {
            // The file is written atomically; on failure writeToFile fills error, and on success
            // error stays nil.
            png->writeToFile(ns(path), true, &error);
        }
    }
    complete(completionTarget, completionSelector, image, error, contextInfo);
}

bool UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(const Ref<NSString>& videoPath) {
    if (!videoPath) return false;
    struct stat status {};
    // The path must name an existing regular file. Directories and missing paths fail here, before
    // libav is involved.
    if (::stat(videoPath->UTF8String(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    static std::once_flag quiet;
    // Silences libav's logging once per process, so probing a bad file prints nothing.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    // Only local files, only the album's containers: nothing the file names (other files, URLs,
    // playlists) is opened.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kContainers, 0);
    AVFormatContext* context = nullptr;
    // The "file:" prefix sends the path through the file protocol, even if it looks like a URL or
    // contains a colon.
    std::string url = "file:" + videoPath->utf8();
    int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
    // The options are freed whether or not the open succeeded.
    av_dict_free(&options);
    if (opened < 0) return false;
    bool compatible = false;
    // Stops at the first video stream in an accepted codec; a file with only audio streams is not
    // compatible.
    for (unsigned i = 0; i < context->nb_streams && !compatible; ++i) {
        const AVCodecParameters* codec = context->streams[i]->codecpar;
        compatible = codec->codec_type == AVMEDIA_TYPE_VIDEO && playableCodec(codec->codec_id);
    }
    avformat_close_input(&context);
    return compatible;
}

void UISaveVideoAtPathToSavedPhotosAlbum(const Ref<NSString>& videoPath, const Id& completionTarget,
                                         const SEL& completionSelector, const Id& contextInfo) {
    Ref<NSError> error;
    // A nil path, a missing file and a wrong format all get this one generic message.
    if (!UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(videoPath)) {
        auto info = NSMutableDictionary::dictionary();
        if (videoPath) info->setObjectForKey(videoPath, NSFilePathErrorKey);
        info->setObjectForKey(ns("The video cannot be saved to the album"), NSLocalizedDescriptionKey);
        error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileWriteUnknownError, info);
    } else {
        std::error_code failure;
        // A source named clip.MOV becomes VID_0001.mov when that name is free.
        std::string path = newItemPath("VID", videoExtension(videoPath->utf8()), failure);
        // copy_file with default options fails instead of overwriting if the chosen name exists by
        // then.
        if (!failure) std::filesystem::copy_file(videoPath->utf8(), path, failure);
        // When no new path could be made, the error names the album folder instead.
        if (failure) error = writeError(failure.value(), path.empty() ? UISavedPhotosAlbumPath() : path, "Cannot copy the video");
    }
    // The completion receives the source path, not the path of the copy.
    complete(completionTarget, completionSelector, videoPath, error, contextInfo);
}
