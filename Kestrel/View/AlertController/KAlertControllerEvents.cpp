// The alert's events: the native objects' reports passed on to the delegate, and the chosen action handled
// before the dismissal ends.
#include "Kestrel/View/AlertController/KAlertController.h"

#include <utility>

void KAlertController::willPresent() {
    if (auto d = delegate()) d->alertControllerWillPresent(self<KAlertController>());
}

void KAlertController::didPresent() {
    if (auto d = delegate()) d->alertControllerDidPresent(self<KAlertController>());
}

void KAlertController::handleAction(const Ref<KAlertAction>& action) {
    // A dismissal in code has no action: nothing is handled.
    if (!action) return;
    auto me = self<KAlertController>();
    auto d = delegate();
    if (d && d->alertControllerCanHandleAction(me, action)) {
        d->alertControllerHandleAction(me, action);
        return;
    }
    if (action->handler()) action->handler()(action);
}

void KAlertController::willDismissWithAction(const Ref<KAlertAction>& action) {
    if (auto d = delegate()) d->alertControllerWillDismissWithAction(self<KAlertController>(), action);
}

void KAlertController::didDismissWithAction(const Ref<KAlertAction>& action) {
    // Gone: the controller stops keeping itself (after this call, so that it lives through it). A delegate
    // that presents it again here makes it keep itself anew.
    Ref<KAlertController> me = std::move(presentedSelf_);
    if (!me) me = self<KAlertController>();
    if (auto d = delegate()) d->alertControllerDidDismissWithAction(me, action);
}

void KAlertController::willPresentAlertView(const Ref<UIAlertView>&) { willPresent(); }
void KAlertController::didPresentAlertView(const Ref<UIAlertView>&) { didPresent(); }
void KAlertController::willPresentActionSheet(const Ref<UIActionSheet>&) { willPresent(); }
void KAlertController::didPresentActionSheet(const Ref<UIActionSheet>&) { didPresent(); }

void KAlertController::alertViewWillDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger buttonIndex) {
    willDismissWithAction(actionAtIndex(buttonIndex));
}

void KAlertController::actionSheetWillDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger buttonIndex) {
    willDismissWithAction(actionAtIndex(buttonIndex));
}

void KAlertController::alertViewDidDismissWithButtonIndex(const Ref<UIAlertView>&, NSInteger buttonIndex) {
    handleActionThenDidDismiss(actionAtIndex(buttonIndex));
}

void KAlertController::actionSheetDidDismissWithButtonIndex(const Ref<UIActionSheet>&, NSInteger buttonIndex) {
    handleActionThenDidDismiss(actionAtIndex(buttonIndex));
}

void KAlertController::handleActionThenDidDismiss(const Ref<KAlertAction>& action) {
    auto keep = self<KAlertController>();
    // A handler that raises still ends the dismissal, so the alert stops keeping itself; the exception
    // then goes on to the caller.
    try {
        handleAction(action);
    } catch (...) {
        didDismissWithAction(action);
        throw;
    }
    didDismissWithAction(action);
}
