#pragma once
// The saved-photos album: the folder "Pictures" in the application's home. Images are written into it
// as PNG files and videos copied into it, each under a new name. A save completes on the main run
// loop, after the call returns: the completion selector is sent to the target (through its class's
// method table) with the item, the error (nil on success) and the context. A video is taken only when
// it is compatible: a QuickTime or MPEG-4 file (by its content, not its name) holding a video track in
// a codec that the album plays.

#include <string>

#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIKitFwd.h"

// The album's folder; saving makes it when it is missing.
std::string UISavedPhotosAlbumPath();

// Completion: "image:didFinishSavingWithError:contextInfo:" style, three arguments.
void UIImageWriteToSavedPhotosAlbum(const Ref<UIImage>& image, const Id& completionTarget,
                                    const SEL& completionSelector, const Id& contextInfo);
bool UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(const Ref<NSString>& videoPath);
// Completion: "video:didFinishSavingWithError:contextInfo:" style, with the path as the first argument.
// An incompatible or unreadable video completes with an error.
void UISaveVideoAtPathToSavedPhotosAlbum(const Ref<NSString>& videoPath, const Id& completionTarget,
                                         const SEL& completionSelector, const Id& contextInfo);
