#include "Kestrel/View/AlertController/KAlertController.h"

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KAlertController)

Ref<KAlertController> KAlertController::alertControllerWithTitle(const Ref<NSString>& title,
                                                                 const Ref<NSString>& message, int32_t preferredStyle) {
    auto controller = make<KAlertController>();
    controller->initWithTitle(title, message, preferredStyle);
    return controller;
}

void KAlertController::initWithTitle(const Ref<NSString>& title, const Ref<NSString>& message, int32_t preferredStyle) {
    title_ = title;
    message_ = message;
    prefrerredStyle_ = preferredStyle;
    actions_ = NSMutableArray::array();
}

namespace {
bool sameText(const Ref<NSString>& a, const Ref<NSString>& b) { return a ? a->isEqual(b) : !b; }
}  // namespace

void KAlertController::setTitle(const Ref<NSString>& title) {
    if (sameText(title_, title)) return;
    title_ = title;
    if (alertController_) alertController_->setTitle(title);
    if (alertView_) alertView_->setTitle(title);
    if (actionSheet_) actionSheet_->setTitle(title);
}

void KAlertController::setMessage(const Ref<NSString>& message) {
    if (sameText(message_, message)) return;
    message_ = message;
    if (alertController_) alertController_->setMessage(message);
    if (alertView_) alertView_->setMessage(message);
}

void KAlertController::addAction(const Ref<KAlertAction>& action) {
    if (!action) return;
    actions_->addObject(action);
    if (alertController_) addInternalActionToAlertController(action);
    if (actionSheet_) addInternalActionToActionSheet(action);
    if (alertView_) addInternalActionToAlertView(action);
}

Ref<KAlertAction> KAlertController::actionAtIndex(NSInteger index) const {
    if (index < 0 || NSUInteger(index) >= actions_->count()) return nullptr;
    return as<KAlertAction>(actions_->objectAtIndex(NSUInteger(index)));
}

Ref<UIAlertController> KAlertController::alertController() {
    if (!alertController_ && NSClassFromString("UIAlertController")) {
        alertController_ = UIAlertController::alertControllerWithTitle(
            title_, message_, static_cast<UIAlertControllerStyle>(prefrerredStyle_));
        for (const Id& object : *actions_) addInternalActionToAlertController(as<KAlertAction>(object));
    }
    return alertController_;
}

Ref<UIAlertView> KAlertController::alertView() {
    if (!alertView_) {
        alertView_ = UIAlertView::alertViewWithTitle(title_, message_, weakSelf<KAlertController>(), nullptr);
        for (const Id& object : *actions_) addInternalActionToAlertView(as<KAlertAction>(object));
    }
    return alertView_;
}

Ref<UIActionSheet> KAlertController::actionSheet() {
    if (!actionSheet_) {
        actionSheet_ = UIActionSheet::actionSheetWithTitle(title_, weakSelf<KAlertController>(), nullptr, nullptr);
        for (const Id& object : *actions_) addInternalActionToActionSheet(as<KAlertAction>(object));
    }
    return actionSheet_;
}

void KAlertController::addInternalActionToAlertController(const Ref<KAlertAction>& action) {
    // The native action holds neither this controller nor the action: no cycle through its handler.
    Weak<KAlertController> weakController = weakSelf<KAlertController>();
    Weak<KAlertAction> weakAction = action;
    alertController_->addAction(UIAlertAction::actionWithTitle(
        action->title(), static_cast<UIAlertActionStyle>(action->style()), [weakController, weakAction](const Ref<UIAlertAction>&) {
            auto controller = weakController.lock();
            auto chosen = weakAction.lock();
            if (!controller || !chosen) return;
            controller->willDismissWithAction(chosen);
            controller->handleActionThenDidDismiss(chosen);
        }));
}

void KAlertController::addInternalActionToActionSheet(const Ref<KAlertAction>& action) {
    NSInteger index = actionSheet_->addButtonWithTitle(action->title());
    if (action->style() == KAlertActionStyleDestructive) actionSheet_->setDestructiveButtonIndex(index);
    if (action->style() == KAlertActionStyleCancel) actionSheet_->setCancelButtonIndex(index);
}

void KAlertController::addInternalActionToAlertView(const Ref<KAlertAction>& action) {
    NSInteger index = alertView_->addButtonWithTitle(action->title());
    if (action->style() == KAlertActionStyleCancel) alertView_->setCancelButtonIndex(index);
}

bool KAlertController::isVisible() {
    if (auto controller = alertController()) return static_cast<bool>(controller->presentingViewController());
    switch (prefrerredStyle_) {
        case KAlertControllerStyleActionSheet: return actionSheet()->isVisible();
        case KAlertControllerStyleAlert: return alertView()->isVisible();
        default: return false;
    }
}

void KAlertController::checkParent() const {
    K_ASSERT(parentViewController(), NSString::stringWithFormat("Invalid parameter not satisfying: %@",
                                                                ns("_parentViewController != nil"))->utf8());
}

void KAlertController::present(bool animated) {
    K_ASSERT(!isVisible(), "Already visible");
    checkParent();
    auto parent = parentViewController();
    if (auto controller = alertController()) {
        willPresent();
        auto popover = controller->popoverPresentationController();
        popover->setPermittedArrowDirections(arrowDirections_);
        popover->setSourceView(sourceView_.lock());
        popover->setSourceRect(sourceRect_);
        popover->setBarButtonItem(barButtonItem_.lock());
        Weak<KAlertController> weak = weakSelf<KAlertController>();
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
        willDismissWithAction(nullptr);
        Weak<KAlertController> weak = weakSelf<KAlertController>();
        controller->dismissViewControllerAnimated(true, [weak] {
            if (auto me = weak.lock()) me->didDismissWithAction(nullptr);
        });
        return;
    }
    switch (prefrerredStyle_) {
        case KAlertControllerStyleActionSheet: actionSheet()->dismissWithClickedButtonIndex(-1, animated); break;
        case KAlertControllerStyleAlert: alertView()->dismissWithClickedButtonIndex(-1, animated); break;
        default: break;
    }
}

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
