#pragma once
// The information panel that reads "Saving video" while it saves a video file to the photo album; it
// hides when the album has finished. A video that the album cannot take raises
// KInvalidArgumentException for "videoPath"; through the showing methods it raises before the panel is
// shown, so the screen is never left covered. A did-save after a failed save carries the error under
// KSavingModalViewErrorKey.

#include "Kestrel/View/Misc/KInformationModalView.h"

extern const Ref<NSString> KSavingVideoModalViewWillSaveVideoNotification;
extern const Ref<NSString> KSavingVideoModalViewDidSaveVideoNotification;

class KSavingVideoModalView : public KInformationModalView {
    K_CLASS(KSavingVideoModalView, KInformationModalView)
    static Ref<KSavingVideoModalView> sharedSavingVideoModalView();
    // Enters video:didFinishSavingWithError:contextInfo: in the class's method table.
    static void registerMethods();

    // The label, its text set to "Saving video" on every call.
    const Ref<UILabel>& textLabel() override;

    // Whether the photo album can take the video at the path.
    bool canSaveVideoAtPath(const Ref<NSString>& videoPath) const;
    void showAndSaveVideoAtPath(const Ref<NSString>& videoPath);
    void showInViewSaveVideoAtPath(const Ref<UIView>& view, const Ref<NSString>& videoPath);
    void saveVideoAtPath(const Ref<NSString>& videoPath);
    // The album's completion: hides, then posts the did-save notification.
    void videoDidFinishSavingWithErrorContextInfo(const Ref<NSString>& videoPath, const Ref<NSError>& error,
                                                  const Id& contextInfo);

protected:
    KSavingVideoModalView() = default;

private:
    // Posts will-save; raises for a video the album cannot take.
    void announceAndCheck(const Ref<NSString>& videoPath);
};
