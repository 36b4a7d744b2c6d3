/*
 * Builds a platform alert view from the kind's title, message and buttons on first request, which
 * counts as the advert's load. The alert view's delegate calls are relayed as modal advert events.
 * After the alert has gone, the pressed button's link is opened before the dismissal is posted.
 */
#include "Kestrel/Advert/KAlertViewModalAdvert.h"

#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KAlertViewModalAdvert)

Ref<NSString> KAlertViewModalAdvert::type() {
    return ns("KAdvertTypeAlertViewModal");
}

void KAlertViewModalAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KModalAdvert::initWithDictionary(dictionary);
    Ref<NSDictionary> own = KAdvertKindDictionary(dictionary, type());
    // The shared title, cancel and button fields are read first; the message is the only text this
    // kind reads itself.
    buttons_.readFromDictionary(own, *this);
    message_ = KCappedOutsideText(own ? as<NSString>(own->objectForKey("message")) : nullptr);
}

KAlertViewModalAdvert::~KAlertViewModalAdvert() {
    // The delegate is held weakly, but it is cleared so that an alert view still on screen calls
    // back into nothing.
    if (alertView_) alertView_->setDelegate({});
}

Ref<UIAlertView> KAlertViewModalAdvert::alertView() {
    if (alertView_) return alertView_;
    didStartLoading();
    // Stored at once, before the buttons are added and the finish is reported. A present that
    // didFinishLoading triggers then finds this alert view rather than making a new one.
    alertView_ = UIAlertView::alertViewWithTitle(buttons_.title, message_, weakSelf<KAlertViewModalAdvert>(),
                                                 buttons_.cancelButtonTitle);
    for (const Ref<NSString>& title : buttons_.otherTitles()) alertView_->addButtonWithTitle(title);
    Ref<UIAlertView> made = alertView_;
    didFinishLoading();
    return made;
}

void KAlertViewModalAdvert::prepareToPresent() {
    alertView();
}

void KAlertViewModalAdvert::present(bool) {
    K_ASSERT(didFinishLoadingFirstTime(), "Not loaded, cannot present");
    alertView()->show();
}

void KAlertViewModalAdvert::dismiss(bool animated) {
    // Index -1 is no button, so runActionAtIndex opens nothing. The dismissal callbacks still post
    // willDismiss and didDismiss.
    if (alertView_) alertView_->dismissWithClickedButtonIndex(-1, animated);
}

void KAlertViewModalAdvert::willPresentAlertView(const Ref<UIAlertView>&) {
    willPresent(true);
}

void KAlertViewModalAdvert::didPresentAlertView(const Ref<UIAlertView>&) {
    didPresent(true);
}

void KAlertViewModalAdvert::alertViewWillDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger) {
    willDismiss(true);
}

void KAlertViewModalAdvert::alertViewDidDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger buttonIndex) {
    // The link is opened before didDismiss, so screens that move on at the dismissal do so after
    // the link has run.
    buttons_.runActionAtIndex(*this, buttonIndex);
    didDismiss(true);
}
