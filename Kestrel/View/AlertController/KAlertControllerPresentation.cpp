// The alert's presentation: whether it shows, and showing or dismissing it with the native object that
// this platform has.
#include "Kestrel/View/AlertController/KAlertController.h"

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSString.h"

bool KAlertController::isVisible() {
    // alertController() makes the controller when its class exists, and then visibility means
    // having a presenting view controller. The older alerts are asked only when no controller
    // exists.
    if (auto controller = alertController()) return static_cast<bool>(controller->presentingViewController());
    switch (prefrerredStyle_) {
        case KAlertControllerStyleActionSheet: return actionSheet()->isVisible();
        case KAlertControllerStyleAlert: return alertView()->isVisible();
        // An unknown style never counts as visible. present's assertion then passes and shows
        // nothing, while dismiss's assertion fails.
        default: return false;
    }
}

void KAlertController::checkParent() const {
    K_ASSERT(parentViewController(), NSString::stringWithFormat("Invalid parameter not satisfying: %@",
                                                                ns("_parentViewController != nil"))->utf8());
}

void KAlertController::present(bool animated) {
    // Visibility is checked first, then the parent; either failure stops the call before anything
    // is shown.
    K_ASSERT(!isVisible(), "Already visible");
    checkParent();
    auto parent = parentViewController();
    if (auto controller = alertController()) {
        // The delegate hears will-present before the popover is configured. did-present comes
        // later from the completion, and only if the controller still exists.
        willPresent();
        auto popover = controller->popoverPresentationController();
        popover->setPermittedArrowDirections(arrowDirections_);
        popover->setSourceView(sourceView_.lock());
        popover->setSourceRect(sourceRect_);
        popover->setBarButtonItem(barButtonItem_.lock());
        Weak<KAlertController> weak = weakSelf<KAlertController>();
        // The self-reference is set before presenting, so the controller outlives its maker's
        // references until did-dismiss clears it.
        presentedSelf_ = self<KAlertController>();
        parent->presentViewController(controller, animated, [weak] {
            if (auto me = weak.lock()) me->didPresent();
        });
        // A parent that is already presenting refuses: nothing is shown, nothing will be dismissed.
        if (!controller->presentingViewController()) presentedSelf_ = nullptr;
        return;
    }
    // The older alerts report their own presentation through their delegate methods. Any other style
    // shows nothing.
    switch (prefrerredStyle_) {
        case KAlertControllerStyleActionSheet:
            presentedSelf_ = self<KAlertController>();
            // The sheet shows in the parent's view. will-present and did-present come through the
            // sheet's own delegate methods.
            actionSheet()->showInView(parent->view());
            break;
        case KAlertControllerStyleAlert:
            presentedSelf_ = self<KAlertController>();
            alertView()->show();
            break;
        default: break;
    }
}

void KAlertController::dismiss(bool animated) {
    K_ASSERT(isVisible(), "Not currently visible");
    checkParent();
    if (auto controller = alertController()) {
        // The action is nil here, which marks a dismissal in code, so handleAction handles
        // nothing.
        willDismissWithAction(nullptr);
        Weak<KAlertController> weak = weakSelf<KAlertController>();
        // The completion sends did-dismiss, which releases the self-reference taken in present().
        controller->dismissViewControllerAnimated(true, [weak] {
            if (auto me = weak.lock()) me->didDismissWithAction(nullptr);
        });
        return;
    }
    switch (prefrerredStyle_) {
        // Index -1 becomes nil through actionAtIndex, so the delegate reports carry no action and
        // no handler runs.
        case KAlertControllerStyleActionSheet: actionSheet()->dismissWithClickedButtonIndex(-1, animated); break;
        case KAlertControllerStyleAlert: alertView()->dismissWithClickedButtonIndex(-1, animated); break;
        default: break;
    }
}
