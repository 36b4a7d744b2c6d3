/*
 * Shows the shared information panel and writes a picture to the saved photos album, with this
 * panel as the album's target. A save posts the will-save notification and then hands the image to
 * the album. The album's completion arrives through a selector entered in the class's method table
 * and passes the did-save notification and the error to finishSaving.
 */
#include "Kestrel/View/Misc/KSavingPictureModalView.h"

#include "Kestrel/View/Misc/KSharedPanel.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UISavedPhotosAlbum.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KSavingPictureModalView)

const Ref<NSString> KSavingPictureModalViewWillSavePictureImageNotification =
    ns("KSavingPictureModalViewWillSavePictureImageNotification");
const Ref<NSString> KSavingPictureModalViewDidSavePictureImageNotification =
    ns("KSavingPictureModalViewDidSavePictureImageNotification");

namespace {
// The album calls back by this selector, and registerMethods enters the same constant, so the two
// cannot differ.
const SEL kDidFinishSaving = "pictureImage:didFinishSavingWithError:contextInfo:";
}  // namespace

Ref<KSavingPictureModalView> KSavingPictureModalView::sharedSavingPictureModalView() {
    return KSharedPanel<KSavingPictureModalView>();
}

void KSavingPictureModalView::registerMethods() {
    // Arguments arrive in selector order: a[0] is the image, a[1] the error and a[2] the context
    // info, which is passed on uncast.
    classObject()->addMethodWithArguments(kDidFinishSaving, [](NSObject& receiver, const std::vector<Id>& a) -> Id {
        static_cast<KSavingPictureModalView&>(receiver).pictureImageDidFinishSavingWithErrorContextInfo(
            as<UIImage>(a[0]), as<NSError>(a[1]), a[2]);
        return nullptr;
    });
}

const Ref<UILabel>& KSavingPictureModalView::textLabel() {
    const Ref<UILabel>& label = KInformationModalView::textLabel();
    // The text is set again on every call, so the label reads "Saving photo" whatever text it had
    // before.
    label->setText(ns("Saving photo"));
    return label;
}

void KSavingPictureModalView::showAndSavePictureImage(const Ref<UIImage>& image) {
    showInViewSavePictureImage(UIApplication::sharedApplication()->keyWindow(), image);
}

void KSavingPictureModalView::showInViewSavePictureImage(const Ref<UIView>& view, const Ref<UIImage>& image) {
    showInView(view);
    savePictureImage(image);
}

void KSavingPictureModalView::savePictureImage(const Ref<UIImage>& image) {
    post(KSavingPictureModalViewWillSavePictureImageNotification);
    // No context info is given, and the completion ignores both the image and the context info it
    // gets back.
    UIImageWriteToSavedPhotosAlbum(image, self(), kDidFinishSaving, nullptr);
}

void KSavingPictureModalView::pictureImageDidFinishSavingWithErrorContextInfo(const Ref<UIImage>&,
                                                                              const Ref<NSError>& error, const Id&) {
    finishSaving(KSavingPictureModalViewDidSavePictureImageNotification, error);
}
