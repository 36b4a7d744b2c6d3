/*
 * Shows the shared information panel and writes a video file to the saved photos album, after
 * checking that the album can take it. When the panel is being shown, the check runs before
 * showInView. saveVideoAtPath checks again through announceAndCheck, which posts will-save before
 * it may raise. The album's completion comes through a selector in the class's method table and
 * passes the did-save notification and the error to finishSaving.
 */
#include "Kestrel/View/Misc/KSavingVideoModalView.h"

#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KSharedPanel.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UISavedPhotosAlbum.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KSavingVideoModalView)

const Ref<NSString> KSavingVideoModalViewWillSaveVideoNotification = ns("KSavingVideoModalViewWillSaveVideoNotification");
const Ref<NSString> KSavingVideoModalViewDidSaveVideoNotification = ns("KSavingVideoModalViewDidSaveVideoNotification");

namespace {
const SEL kDidFinishSavingVideo = "video:didFinishSavingWithError:contextInfo:";
}  // namespace

Ref<KSavingVideoModalView> KSavingVideoModalView::sharedSavingVideoModalView() {
    return KSharedPanel<KSavingVideoModalView>();
}

void KSavingVideoModalView::registerMethods() {
    classObject()->addMethodWithArguments(kDidFinishSavingVideo, [](NSObject& receiver, const std::vector<Id>& a) -> Id {
        // Here a[0] is the video's path, a string, where the picture panel receives an image; a[1]
        // is the error and a[2] the context info.
        static_cast<KSavingVideoModalView&>(receiver).videoDidFinishSavingWithErrorContextInfo(as<NSString>(a[0]),
                                                                                               as<NSError>(a[1]), a[2]);
        return nullptr;
    });
}

const Ref<UILabel>& KSavingVideoModalView::textLabel() {
    const Ref<UILabel>& label = KInformationModalView::textLabel();
    label->setText(ns("Saving video"));
    return label;
}

bool KSavingVideoModalView::canSaveVideoAtPath(const Ref<NSString>& videoPath) const {
    return UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(videoPath);
}

void KSavingVideoModalView::showAndSaveVideoAtPath(const Ref<NSString>& videoPath) {
    showInViewSaveVideoAtPath(UIApplication::sharedApplication()->keyWindow(), videoPath);
}

void KSavingVideoModalView::showInViewSaveVideoAtPath(const Ref<UIView>& view, const Ref<NSString>& videoPath) {
    // Checked before showing: a panel left up by the raise would block every touch.
    if (!canSaveVideoAtPath(videoPath)) announceAndCheck(videoPath);
    showInView(view);
    saveVideoAtPath(videoPath);
}

void KSavingVideoModalView::saveVideoAtPath(const Ref<NSString>& videoPath) {
    announceAndCheck(videoPath);
    // No context info is passed, and the completion ignores the path and the context it gets back.
    UISaveVideoAtPathToSavedPhotosAlbum(videoPath, self(), kDidFinishSavingVideo, nullptr);
}

void KSavingVideoModalView::announceAndCheck(const Ref<NSString>& videoPath) {
    post(KSavingVideoModalViewWillSaveVideoNotification);
    // The last argument is the condition: while canSaveVideoAtPath holds, nothing is raised and
    // the method returns after the post. The selector reported is always saveVideoAtPath:,
    // whichever caller reached here.
    KInvalidArgumentException::throwExceptionWithArgumentName("videoPath", videoPath, this, SEL("saveVideoAtPath:"),
                                                              nullptr, canSaveVideoAtPath(videoPath));
}

void KSavingVideoModalView::videoDidFinishSavingWithErrorContextInfo(const Ref<NSString>&, const Ref<NSError>& error,
                                                                     const Id&) {
    finishSaving(KSavingVideoModalViewDidSaveVideoNotification, error);
}
