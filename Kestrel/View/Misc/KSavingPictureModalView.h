#pragma once
// The information panel that reads "Saving photo" while it saves a picture to the photo album; it hides
// when the album has finished. Its centre hears the will-save and did-save notifications besides the
// panel's own; a did-save after a failed save carries the error under KSavingModalViewErrorKey.

#include "Kestrel/View/Misc/KInformationModalView.h"

extern const Ref<NSString> KSavingPictureModalViewWillSavePictureImageNotification;
extern const Ref<NSString> KSavingPictureModalViewDidSavePictureImageNotification;

class KSavingPictureModalView : public KInformationModalView {
    K_CLASS(KSavingPictureModalView, KInformationModalView)
    static Ref<KSavingPictureModalView> sharedSavingPictureModalView();
    // Enters pictureImage:didFinishSavingWithError:contextInfo: in the class's method table.
    static void registerMethods();

    // The label, its text set to "Saving photo" on every call.
    const Ref<UILabel>& textLabel() override;

    void showAndSavePictureImage(const Ref<UIImage>& image);
    void showInViewSavePictureImage(const Ref<UIView>& view, const Ref<UIImage>& image);
    void savePictureImage(const Ref<UIImage>& image);
    // The album's completion: hides, then posts the did-save notification.
    void pictureImageDidFinishSavingWithErrorContextInfo(const Ref<UIImage>& image, const Ref<NSError>& error,
                                                         const Id& contextInfo);

protected:
    KSavingPictureModalView() = default;
};
