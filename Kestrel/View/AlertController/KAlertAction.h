#pragma once
// A button of a KAlertController: a title, a style, an enabled flag kept for the caller, a handler run
// when the button is chosen, and free data of the caller.

#include <functional>
#include <mutex>

#include "Platform/Foundation/NSObject.h"

// The numbering of the platform's alert action styles.
enum KAlertActionStyle : int32_t {
    KAlertActionStyleDefault = 0,
    KAlertActionStyleCancel = 1,
    KAlertActionStyleDestructive = 2,
};

class KAlertAction : public NSObject {
    K_CLASS(KAlertAction, NSObject)
    using Handler = std::function<void(const Ref<KAlertAction>& action)>;

    static Ref<KAlertAction> actionWithTitle(const Ref<NSString>& title, int32_t style, Handler handler);
    // A cancel action without a handler.
    static Ref<KAlertAction> cancelActionWithTitle(const Ref<NSString>& title);
    void initWithTitle(const Ref<NSString>& title, int32_t style, Handler handler);

    const Ref<NSString>& title() const { return title_; }
    int32_t style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const Handler& handler() const { return handler_; }
    // Read and written under a lock, as the platform's atomic properties are.
    Ref<NSDictionary> userInfo() const;
    void setUserInfo(const Ref<NSDictionary>& userInfo);

protected:
    KAlertAction() = default;

private:
    Ref<NSString> title_;
    int32_t style_ = KAlertActionStyleDefault;
    bool enabled_ = true;
    Handler handler_;
    mutable std::mutex userInfoMutex_;
    Ref<NSDictionary> userInfo_;
};
