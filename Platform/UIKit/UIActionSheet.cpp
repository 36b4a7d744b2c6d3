/*
 * Builds the older action sheet on UIAlertContentView in sheet style with the alert life turned
 * on. The factory and initializer lay out the buttons, every show method ends in presentOver, and
 * the base class calls the five alert hooks during present, tap and dismiss. Each hook passes the
 * call on to the delegate. The delegate is held weakly, so each hook locks it first and does
 * nothing once it is gone.
 */
#include "Platform/UIKit/UIActionSheet.h"

K_DEFINE_CLASS(UIActionSheet)

void UIActionSheetDelegate::actionSheetClickedButtonAtIndex(const Ref<UIActionSheet>&, NSInteger) {}
// Like the clicked-button method above, these bodies are empty, so a delegate overrides only the
// calls it wants.
void UIActionSheetDelegate::actionSheetCancel(const Ref<UIActionSheet>&) {}
void UIActionSheetDelegate::willPresentActionSheet(const Ref<UIActionSheet>&) {}
void UIActionSheetDelegate::didPresentActionSheet(const Ref<UIActionSheet>&) {}
void UIActionSheetDelegate::actionSheetWillDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger) {}
void UIActionSheetDelegate::actionSheetDidDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger) {}

Ref<UIActionSheet> UIActionSheet::actionSheetWithTitle(const Ref<NSString>& title,
                                                       const Weak<UIActionSheetDelegate>& delegate,
                                                       const Ref<NSString>& cancelButtonTitle,
                                                       const Ref<NSString>& destructiveButtonTitle,
                                                       const std::vector<Ref<NSString>>& otherButtonTitles) {
    auto sheet = make<UIActionSheet>();
    sheet->initWithTitle(title, delegate, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
    return sheet;
}

void UIActionSheet::initWithTitle(const Ref<NSString>& title, const Weak<UIActionSheetDelegate>& delegate,
                                  const Ref<NSString>& cancelButtonTitle, const Ref<NSString>& destructiveButtonTitle,
                                  const std::vector<Ref<NSString>>& otherButtonTitles) {
    initWithFrame(CGRectZero);
    // With this set and no tap handler, the base buttonTapped reports the tap through
    // alertClickedButton and then dismisses with that index.
    usesAlertLife_ = true;
    setStyle(Style::Sheet);
    setTitle(title);
    delegate_ = delegate;
    // Indices follow the order of adding. Destructive "Delete", others "A" and "B", and cancel
    // "Cancel" get 0, 1, 2 and 3, so the destructive index is 0 and the cancel index is 3. A null
    // title adds no button and leaves that index at -1.
    if (destructiveButtonTitle) setDestructiveButtonIndex(addButtonWithTitle(destructiveButtonTitle));
    for (const auto& other : otherButtonTitles) addButtonWithTitle(other);
    if (cancelButtonTitle) setCancelButtonIndex(addButtonWithTitle(cancelButtonTitle));
}

// Answers the lowest index that is neither cancel nor destructive: 1 in the example above. It
// answers -1 when there are no buttons or every button is cancel or destructive.
NSInteger UIActionSheet::firstOtherButtonIndex() const {
    for (NSInteger i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelButtonIndex() && i != destructiveButtonIndex()) return i;
    }
    return -1;
}

void UIActionSheet::showInView(const Ref<UIView>& view) { presentOver(view); }
// A null view makes showOver fall back to the key window. The rect, item and animated arguments
// are not used.
void UIActionSheet::showFromBarButtonItem(const Ref<UIBarButtonItem>&, bool) { presentOver(nullptr); }
void UIActionSheet::showFromRect(CGRect, const Ref<UIView>& view, bool) { presentOver(view); }

void UIActionSheet::dismissWithClickedButtonIndex(NSInteger buttonIndex, bool) {
    // Goes straight to dismissal and skips alertClickedButton, so the delegate hears will-dismiss
    // and did-dismiss but no click. Nothing happens if the sheet is not visible.
    dismissWithButtonIndex(buttonIndex);
}

void UIActionSheet::alertWillPresent() {
    if (auto d = delegate()) d->willPresentActionSheet(self<UIActionSheet>());
}
void UIActionSheet::alertDidPresent() {
    if (auto d = delegate()) d->didPresentActionSheet(self<UIActionSheet>());
}
void UIActionSheet::alertClickedButton(NSInteger index) {
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(self<UIActionSheet>(), index);
}
void UIActionSheet::alertWillDismiss(NSInteger index) {
    if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(self<UIActionSheet>(), index);
}
void UIActionSheet::alertDidDismiss(NSInteger index) {
    if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(self<UIActionSheet>(), index);
}
