/*
 * Alert actions are made by a factory that builds the object and then initializes it. Only the
 * user data is guarded by a mutex, so threads that read and write it see whole values. The other
 * fields are set at initialization and read without a lock.
 */
#include "Kestrel/View/AlertController/KAlertAction.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KAlertAction)

Ref<KAlertAction> KAlertAction::actionWithTitle(const Ref<NSString>& title, int32_t style, Handler handler) {
    auto action = make<KAlertAction>();
    action->initWithTitle(title, style, std::move(handler));
    return action;
}

Ref<KAlertAction> KAlertAction::cancelActionWithTitle(const Ref<NSString>& title) {
    return actionWithTitle(title, KAlertActionStyleCancel, nullptr);
}

void KAlertAction::initWithTitle(const Ref<NSString>& title, int32_t style, Handler handler) {
    title_ = title;
    style_ = style;
    // Initializing again re-enables the action, even after an earlier setEnabled(false).
    enabled_ = true;
    handler_ = std::move(handler);
}

Ref<NSDictionary> KAlertAction::userInfo() const {
    std::lock_guard lock(userInfoMutex_);
    return userInfo_;
}

void KAlertAction::setUserInfo(const Ref<NSDictionary>& userInfo) {
    std::lock_guard lock(userInfoMutex_);
    userInfo_ = userInfo;
}
