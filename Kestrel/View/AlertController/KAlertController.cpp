// The alert: its title, message and actions, and the native alert objects made from them with their buttons.
#include "Kestrel/View/AlertController/KAlertController.h"

#include "Platform/Foundation/NSArray.h"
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
    // Replaces the array from the member initializer, so a second initialization drops every
    // action added before.
    actions_ = NSMutableArray::array();
}

namespace {
// With a nil a, the two count as the same only when b is nil too. Otherwise a's isEqual decides,
// so a nil b against a non-nil a counts as a change.
bool sameText(const Ref<NSString>& a, const Ref<NSString>& b) { return a ? a->isEqual(b) : !b; }
}  // namespace

void KAlertController::setTitle(const Ref<NSString>& title) {
    // Unchanged text returns early, so native objects that already exist are not touched.
    if (sameText(title_, title)) return;
    title_ = title;
    // Each native object made so far gets the new title at once. Objects made later read title_
    // when they are created.
    if (alertController_) alertController_->setTitle(title);
    if (alertView_) alertView_->setTitle(title);
    if (actionSheet_) actionSheet_->setTitle(title);
}

void KAlertController::setMessage(const Ref<NSString>& message) {
    if (sameText(message_, message)) return;
    message_ = message;
    // The action sheet is built from the title alone, so the message goes only to the other two
    // objects.
    if (alertController_) alertController_->setMessage(message);
    if (alertView_) alertView_->setMessage(message);
}

void KAlertController::addAction(const Ref<KAlertAction>& action) {
    if (!action) return;
    // Each native object made so far gets a button, in the same order as actions_. The dismissal
    // reports turn a button index back into an action through actionAtIndex.
    actions_->addObject(action);
    if (alertController_) addInternalActionToAlertController(action);
    if (actionSheet_) addInternalActionToActionSheet(action);
    if (alertView_) addInternalActionToAlertView(action);
}

Ref<KAlertAction> KAlertController::actionAtIndex(NSInteger index) const {
    // Negative indices give nil, such as the -1 that a dismissal in code reports. The sign is
    // checked before the unsigned cast, so -1 never wraps to a huge index.
    if (index < 0 || NSUInteger(index) >= actions_->count()) return nullptr;
    return as<KAlertAction>(actions_->objectAtIndex(NSUInteger(index)));
}

Ref<UIAlertController> KAlertController::alertController() {
    // The controller is made only when the class exists at run time. Otherwise it stays nil, and
    // callers fall back on the action sheet or the alert view.
    if (!alertController_ && NSClassFromString("UIAlertController")) {
        alertController_ = UIAlertController::alertControllerWithTitle(
            title_, message_, static_cast<UIAlertControllerStyle>(prefrerredStyle_));
        // Actions added before the object existed are replayed in order.
        for (const Id& object : *actions_) addInternalActionToAlertController(as<KAlertAction>(object));
    }
    return alertController_;
}

Ref<UIAlertView> KAlertController::alertView() {
    if (!alertView_) {
        // The controller is passed as its own delegate through a weak reference, so the view does
        // not keep it alive.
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
            // If either the controller or the action is gone, nothing is reported and nothing is
            // handled.
            auto controller = weakController.lock();
            auto chosen = weakAction.lock();
            if (!controller || !chosen) return;
            // The order is will-dismiss, then handling, then did-dismiss, which is the order the
            // older alerts' delegate reports also produce.
            controller->willDismissWithAction(chosen);
            controller->handleActionThenDidDismiss(chosen);
        }));
}

void KAlertController::addInternalActionToActionSheet(const Ref<KAlertAction>& action) {
    NSInteger index = actionSheet_->addButtonWithTitle(action->title());
    // With several cancel actions, the last one added marks the cancel button.
    if (action->style() == KAlertActionStyleDestructive) actionSheet_->setDestructiveButtonIndex(index);
    if (action->style() == KAlertActionStyleCancel) actionSheet_->setCancelButtonIndex(index);
}

void KAlertController::addInternalActionToAlertView(const Ref<KAlertAction>& action) {
    NSInteger index = alertView_->addButtonWithTitle(action->title());
    // The alert view has no destructive marking, so a destructive action is a plain button there.
    if (action->style() == KAlertActionStyleCancel) alertView_->setCancelButtonIndex(index);
}
