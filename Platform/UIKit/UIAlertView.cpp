/*
 * Builds the older alert on the alert content view it derives from. Construction sets the alert
 * style, title, message and buttons. Each presentation, tap and dismissal hook that the content
 * view calls is forwarded to the delegate, but only while the weak delegate is still alive. The
 * delegate's default methods do nothing, except that the first other button is enabled.
 */
#include "Platform/UIKit/UIAlertView.h"

K_DEFINE_CLASS(UIAlertView)

void UIAlertViewDelegate::alertViewClickedButtonAtIndex(const Ref<UIAlertView>&, NSInteger) {}
void UIAlertViewDelegate::alertViewCancel(const Ref<UIAlertView>&) {}
void UIAlertViewDelegate::willPresentAlertView(const Ref<UIAlertView>&) {}
void UIAlertViewDelegate::didPresentAlertView(const Ref<UIAlertView>&) {}
void UIAlertViewDelegate::alertViewWillDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger) {}
void UIAlertViewDelegate::alertViewDidDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger) {}
bool UIAlertViewDelegate::alertViewShouldEnableFirstOtherButton(const Ref<UIAlertView>&) { return true; }

Ref<UIAlertView> UIAlertView::alertViewWithTitle(const Ref<NSString>& title, const Ref<NSString>& message,
                                                 const Weak<UIAlertViewDelegate>& delegate,
                                                 const Ref<NSString>& cancelButtonTitle,
                                                 const std::vector<Ref<NSString>>& otherButtonTitles) {
    auto alert = make<UIAlertView>();
    alert->initWithTitle(title, message, delegate, cancelButtonTitle, otherButtonTitles);
    return alert;
}

void UIAlertView::initWithTitle(const Ref<NSString>& title, const Ref<NSString>& message,
                                const Weak<UIAlertViewDelegate>& delegate, const Ref<NSString>& cancelButtonTitle,
                                const std::vector<Ref<NSString>>& otherButtonTitles) {
    initWithFrame(CGRectZero);
    usesAlertLife_ = true;
    setStyle(Style::Alert);
    setTitle(title);
    setMessage(message);
    delegate_ = delegate;
    // The cancel button is added before the other titles, and its index is whatever
    // addButtonWithTitle answers. The other titles follow in the order given.
    if (cancelButtonTitle) setCancelButtonIndex(addButtonWithTitle(cancelButtonTitle));
    for (const auto& other : otherButtonTitles) addButtonWithTitle(other);
}

// Scans from index 0 for the first button that is not the cancel button. With the cancel button at
// 0 and three buttons it answers 1. With only the cancel button, or no buttons at all, it answers
// -1.
NSInteger UIAlertView::firstOtherButtonIndex() const {
    for (NSInteger i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelButtonIndex()) return i;
    }
    return -1;
}

void UIAlertView::show() { presentOver(nullptr); }

// The animated flag is ignored, and the index goes straight to the content view's dismissal.
void UIAlertView::dismissWithClickedButtonIndex(NSInteger buttonIndex, bool) { dismissWithButtonIndex(buttonIndex); }

// Each hook locks the weak delegate first, so a delegate that has already been destroyed gets no
// call.
void UIAlertView::alertWillPresent() {
    if (auto d = delegate()) d->willPresentAlertView(self<UIAlertView>());
}
void UIAlertView::alertDidPresent() {
    if (auto d = delegate()) d->didPresentAlertView(self<UIAlertView>());
}
void UIAlertView::alertClickedButton(NSInteger index) {
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(self<UIAlertView>(), index);
}
void UIAlertView::alertWillDismiss(NSInteger index) {
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(self<UIAlertView>(), index);
}
void UIAlertView::alertDidDismiss(NSInteger index) {
    if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(self<UIAlertView>(), index);
}
