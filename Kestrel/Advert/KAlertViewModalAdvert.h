#pragma once
// A modal advert shown as the platform's alert view: a title, a message, a cancel button and further
// buttons, each of which may open a link ("buttonActions", by the alert view's button index). Making the
// alert view is its load: prepareToPresent reports the start and the finish at once. The modal events
// follow the alert view's (always animated).
//
// Settings ("advert" then "KAdvertTypeAlertViewModal"): "title", "message", "cancelButtonTitle",
// "otherButtonTitles", "buttonActions".

#include "Kestrel/Advert/KAlertAdvertButtons.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Platform/UIKit/UIAlertView.h"

class KAlertViewModalAdvert : public KModalAdvert, public UIAlertViewDelegate {
    K_CLASS(KAlertViewModalAdvert, KModalAdvert)
    static Ref<NSString> type();

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    ~KAlertViewModalAdvert() override;

    void prepareToPresent() override;
    // Asserts "Not loaded, cannot present" before prepareToPresent.
    void present(bool animated) override;
    // As if the button index -1 had been pressed.
    void dismiss(bool animated) override;
    // Made on first request, which is the advert's load.
    Ref<UIAlertView> alertView();

    const Ref<NSString>& message() const { return message_; }
    const KAlertAdvertButtons& buttons() const { return buttons_; }

    void willPresentAlertView(const Ref<UIAlertView>& alertView) override;
    void didPresentAlertView(const Ref<UIAlertView>& alertView) override;
    void alertViewWillDismissWithButtonIndex(const Ref<UIAlertView>& alertView, NSInteger buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(const Ref<UIAlertView>& alertView, NSInteger buttonIndex) override;

  protected:
    KAlertViewModalAdvert() = default;

  private:
    Ref<UIAlertView> alertView_;
    Ref<NSString> message_;
    KAlertAdvertButtons buttons_;
};
