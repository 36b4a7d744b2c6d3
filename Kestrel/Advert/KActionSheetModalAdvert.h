#pragma once
// A modal advert shown as the platform's action sheet: a title, a cancel button, a destructive button
// and further buttons, each of which may open a link ("buttonActions", by the sheet's button index).
// Making the sheet is its load: prepareToPresent reports the start and the finish at once. It shows
// from the best place of the containing controller: a visible toolbar of its navigation controller,
// else its tab bar controller's tab bar, else the containing view ("showFromBestUIElement" NO: always
// the view). The modal events follow the sheet's (always animated).
//
// Settings (directly in "advert"): "title", "cancelButtonTitle", "destructiveButtonTitle",
// "otherButtonTitles", "buttonActions", "actionSheetStyle" (read as a boolean: NO the default style, YES
// black opaque), "showFromBestUIElement" (YES).

#include "Kestrel/Advert/KAlertAdvertButtons.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Platform/UIKit/UIActionSheet.h"

class KActionSheetModalAdvert : public KModalAdvert, public UIActionSheetDelegate {
    K_CLASS(KActionSheetModalAdvert, KModalAdvert)
    static Ref<NSString> type();

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    ~KActionSheetModalAdvert() override;

    void prepareToPresent() override;
    // Asserts "Not loaded, cannot present" before prepareToPresent.
    void present(bool animated) override;
    // As if the button index -1 had been pressed.
    void dismiss(bool animated) override;
    // Made on first request, which is the advert's load.
    Ref<UIActionSheet> actionSheet();

    int actionSheetStyle() const { return actionSheetStyle_; }
    const Ref<NSString>& destructiveButtonTitle() const { return destructiveButtonTitle_; }
    bool showFromBestUIElement() const { return showFromBestUIElement_; }
    const KAlertAdvertButtons& buttons() const { return buttons_; }

    void willPresentActionSheet(const Ref<UIActionSheet>& actionSheet) override;
    void didPresentActionSheet(const Ref<UIActionSheet>& actionSheet) override;
    void actionSheetWillDismissWithButtonIndex(const Ref<UIActionSheet>& actionSheet, NSInteger buttonIndex) override;
    void actionSheetDidDismissWithButtonIndex(const Ref<UIActionSheet>& actionSheet, NSInteger buttonIndex) override;

  protected:
    KActionSheetModalAdvert() = default;

  private:
    Ref<UIActionSheet> actionSheet_;
    int actionSheetStyle_ = 0;
    Ref<NSString> destructiveButtonTitle_;
    KAlertAdvertButtons buttons_;
    bool showFromBestUIElement_ = true;
};
