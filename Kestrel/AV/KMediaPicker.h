#pragma once
// Lets the person pick a photograph with the platform's image picker, from the camera or the photo
// library: in a popover on the pad, presented by the parent controller elsewhere. When both sources can
// give photographs and the caller fixed none, an action sheet asks first. The picked image is checked
// against a minimum and a maximum size and the delegate's veto, can go through an image command behind a
// dimming mask, and reaches the delegate with the platform's info. Everything runs on the main thread.

#include <optional>

#include "Kestrel/Misc/KOptionsStore.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/UIKit/UIImagePickerController.h"

class KMediaPicker;
class NSTimer;
class UIImage;
class UIPopoverController;
class UIView;

extern const Ref<NSString> KMediaPickerParentViewControllerOption;
extern const Ref<NSString> KMediaPickerMediaPickerControllerAllowsEditingOption;
extern const Ref<NSString> KMediaPickerChooseMediaSourceTypeOption;
extern const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationBarButtonItemOption;
extern const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationRectOption;
extern const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationViewOption;
extern const Ref<NSString> KMediaPickerChooseMediaSourceTypeActionSheetPresentationFallbackViewOption;
extern const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationBarButtonItemOption;
extern const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationRectOption;
extern const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationViewOption;
extern const Ref<NSString> KMediaPickerMediaPickerControllerPopoverControllerPresentationPermittedArrowDirectionsOption;
extern const Ref<NSString> KMediaPickerShouldDismissOnDidFinishPickingMediaOption;
extern const Ref<NSString> KMediaPickerShouldAnimateDismissalOnDidFinishPickingMediaOption;
extern const Ref<NSString> KMediaPickerShouldDismissOnCancelOption;
extern const Ref<NSString> KMediaPickerShouldAnimateDismissalOnCancelOption;
extern const Ref<NSString> KMediaPickerImageSizeMinimumOption;
extern const Ref<NSString> KMediaPickerImageSizeMaximumOption;
extern const Ref<NSString> KMediaPickerImageCommandOption;

extern const Ref<NSString> KMediaPickerImageKey;
extern const Ref<NSString> KMediaPickerImageCommandAfterImageKey;

// A refused pick, or an image command that failed, reaches the delegate with this code.
inline constexpr NSInteger KMediaPickerPickedImageInvalidError = 1;
inline constexpr NSInteger KMediaPickerImageCommandFailedError = 2;

// Every method is optional: the defaults do what an absent method does.
class KMediaPickerDelegate {
public:
    virtual ~KMediaPickerDelegate() = default;
    virtual void mediaPickerWillFinishPickingMediaWithInfo(const Ref<KMediaPicker>& picker, const Ref<NSDictionary>& info);
    // No answer (the default) leaves the decision to the size check.
    virtual std::optional<bool> mediaPickerPickedMediaInfoIsValid(const Ref<KMediaPicker>& picker,
                                                                  const Ref<NSDictionary>& info);
    virtual void mediaPickerDidFinishPickingMediaWithInfo(const Ref<KMediaPicker>& picker, const Ref<NSDictionary>& info);
    // A pick refused ("Picked image is invalid") or an image command that raised; nothing is stored or
    // dismissed for a refused pick.
    virtual void mediaPickerDidFailPickingMediaWithError(const Ref<KMediaPicker>& picker, const Ref<NSError>& error);
    virtual void mediaPickerWillCancel(const Ref<KMediaPicker>& picker);
    virtual void mediaPickerDidCancel(const Ref<KMediaPicker>& picker);
    virtual void mediaPickerWillPresent(const Ref<KMediaPicker>& picker, bool animated);
    virtual void mediaPickerDidPresent(const Ref<KMediaPicker>& picker, bool animated);
    virtual void mediaPickerWillDismiss(const Ref<KMediaPicker>& picker, bool animated);
    virtual void mediaPickerDidDismiss(const Ref<KMediaPicker>& picker, bool animated);
};

class KMediaPicker : public NSObject,
                     public UIImagePickerControllerDelegate,
                     public UINavigationControllerDelegate,
                     public KAlertControllerDelegate,
                     public KOptionsOwner,
                     public KOptionsStoreDelegate {
    K_CLASS(KMediaPicker, NSObject)
    static Ref<KMediaPicker> picker();
    void init();

    void present(bool animated);
    void presentWithSourceTypeAnimated(UIImagePickerControllerSourceType sourceType, bool animated);
    void dismiss(bool animated);

    // Each made on first use.
    Ref<UIImagePickerController> mediaPickerController();
    Ref<UIPopoverController> mediaPickerControllerPopoverController();
    Ref<KAlertController> chooseMediaSourceTypeAlertController();
    Ref<UIView> runImmageCommandMaskView();

    bool isCameraAvailableAndCanProvidePhotos() const;
    bool isPhotoLibraryAvailableAndCanProvidePhotos() const;
    bool shouldUseMediaPickerControllerPopoverController() const;

    void presentMediaPickerController(bool animated);
    void dismissMediaPickerController(bool animated);
    void runImageCommand();
    void beginRunImageCommand();
    void doRunImageCommand();
    void endRunImageCommand();

    void imagePickerControllerDidFinishPickingMediaWithInfo(const Ref<UIImagePickerController>& picker,
                                                            const Ref<NSDictionary>& info) override;
    void imagePickerControllerDidCancel(const Ref<UIImagePickerController>& picker) override;

    void alertControllerWillPresent(const Ref<KAlertController>& controller) override;
    void alertControllerDidPresent(const Ref<KAlertController>& controller) override;
    void alertControllerWillDismissWithAction(const Ref<KAlertController>& controller,
                                              const Ref<KAlertAction>& action) override;
    void alertControllerDidDismissWithAction(const Ref<KAlertController>& controller,
                                             const Ref<KAlertAction>& action) override;
    bool alertControllerCanHandleAction(const Ref<KAlertController>& controller, const Ref<KAlertAction>& action) override;
    void alertControllerHandleAction(const Ref<KAlertController>& controller, const Ref<KAlertAction>& action) override;

    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }
    Ref<NSDictionary> lastPickedMediaInfo() const { return lastPickedMediaInfo_; }
    Ref<KMediaPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KMediaPickerDelegate>& delegate) { delegate_ = delegate; }

protected:
    KMediaPicker() = default;

private:
    Ref<UIViewController> parentViewController();
    bool boolOption(const Ref<NSString>& option);
    Ref<UIImage> pickedImage(const Ref<NSDictionary>& info);
    void dismissAndFinish(bool dismissOption, bool animatedOption);
    void fail(NSInteger code, const Ref<NSString>& reason);

    Ref<KOptionsStore> optionsStore_;
    Ref<UIImagePickerController> mediaPickerController_;
    Ref<UIPopoverController> mediaPickerControllerPopoverController_;
    Ref<KAlertController> chooseMediaSourceTypeAlertController_;
    Ref<NSMutableDictionary> lastPickedMediaInfo_;
    Ref<UIView> runImmageCommandMaskView_;
    bool lastCallToPresentWasAnimated_ = false;
    Weak<KMediaPickerDelegate> delegate_;
};
