#pragma once
// A dark rounded panel with a spinning activity indicator and a line of text, shown centred over a clear
// view (its modal screen) that takes the touches meant for everything below. It is hidden until shown
// and again after it hides, and announces both on its own notification centre. Each class of the family
// has one shared panel of its own. Main thread only.

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/UIKit/UIView.h"

extern const Ref<NSString> KInformationModalViewWillShowNotification;
extern const Ref<NSString> KInformationModalViewDidShowNotification;
extern const Ref<NSString> KInformationModalViewWillHideNotification;
extern const Ref<NSString> KInformationModalViewDidHideNotification;
// The key of the error in the userInfo of a saving panel's did-save notification ("error"), present
// only when the photo album could not take the item.
extern const Ref<NSString> KSavingModalViewErrorKey;

class KInformationModalView : public UIView, public KNotificationCenterOwner {
    K_CLASS(KInformationModalView, UIView)
    // The class's one shared panel, made by the first call.
    static Ref<KInformationModalView> sharedInformationModalView();

    // initWithFrame with (0, 0, 200, 120): how shared panels and converters make a panel.
    virtual void initWithNothing();
    void initWithFrame(CGRect frame) override;

    // Made on first use.
    const Ref<UIActivityIndicatorView>& spinnerView();
    virtual const Ref<UILabel>& textLabel();
    const Ref<UIView>& modalScreen();

    // showInView with the application's key window.
    void show();
    // Raises KLogicException when the panel is already visible, KInvalidArgumentException for a nil view.
    void showInView(const Ref<UIView>& view);
    // Raises KLogicException "Cannot hide, not yet visible" when the panel is hidden.
    void hide();

protected:
    KInformationModalView() = default;
    // Posts on the panel's centre, when someone has asked for it.
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo = nullptr);
    // The end of a save to the photo album: hides (when still visible: raising on the run loop would end
    // the program), then posts the did-save notification, with the error when the save failed.
    void finishSaving(const Ref<NSString>& didSaveName, const Ref<NSError>& error);

private:
    Ref<UIActivityIndicatorView> spinnerView_;
    Ref<UILabel> textLabel_;
    Ref<UIView> modalScreen_;
};
