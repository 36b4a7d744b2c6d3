#pragma once
// Notifications and notification centres. Posting is synchronous: every matching observer runs on the
// posting thread before post returns. The default centre carries the platform's notifications; any
// object may make a private centre of its own.

#include <functional>
#include <memory>

#include "Platform/Foundation/NSObject.h"

class NSNotification : public NSObject {
    K_CLASS(NSNotification, NSObject)

    static Ref<NSNotification> notificationWithName(const Ref<NSString>& name, const Id& object,
                                                    const Ref<NSDictionary>& userInfo = nullptr);
    const Ref<NSString>& name() const { return name_; }
    const Id& object() const { return object_; }
    const Ref<NSDictionary>& userInfo() const { return userInfo_; }
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;

protected:
    NSNotification() = default;

private:
    Ref<NSString> name_;
    Id object_;
    Ref<NSDictionary> userInfo_;
};

class NSNotificationCenter : public NSObject {
    K_CLASS(NSNotificationCenter, NSObject)
    using Handler = std::function<void(const Ref<NSNotification>&)>;

    static const Ref<NSNotificationCenter>& defaultCenter();
    // Drops every registration of the default centre, as a new process has it (for tests). A post in
    // progress calls none of them afterwards. Answers how many of them had an observer (or a block's
    // token) that still lived.
    static size_t resetDefaultCenter();
    // A new private centre.
    static Ref<NSNotificationCenter> center();
    ~NSNotificationCenter() override;

    // A target observer, held without being owned: the member function is called while the observer
    // lives. A nil name matches every name; a nil object matches every sender.
    template <class T>
    void addObserver(const Ref<T>& observer, void (T::*method)(const Ref<NSNotification>&),
                     const Ref<NSString>& name, const Id& object) {
        Weak<T> weak = observer;
        addObserver(observer.get(), weak, [weak, method](const Ref<NSNotification>& note) {
            if (auto target = weak.lock()) ((*target).*method)(note);
        }, name, object);
    }
    // The same with a handler in place of a member function; the handler must not own the observer.
    void addObserver(const Id& observer, Handler handler, const Ref<NSString>& name, const Id& object) {
        addObserver(observer.get(), Weak<NSObject>(observer), std::move(handler), name, object);
    }
    // A block observer: the centre keeps the block until the returned token is removed.
    Id addObserverForName(const Ref<NSString>& name, const Id& object, Handler block);

    // Removes every registration of the observer (or of the token), or those matching name and sender.
    // An observer removed while a notification is being posted is not called afterwards.
    void removeObserver(const NSObject* observer);
    void removeObserver(const Id& observer) { removeObserver(observer.get()); }
    void removeObserver(const NSObject* observer, const Ref<NSString>& name, const NSObject* object);
    void removeObserver(const Id& observer, const Ref<NSString>& name, const Id& object) {
        removeObserver(observer.get(), name, object.get());
    }

    void postNotification(const Ref<NSNotification>& notification);
    void postNotificationName(const Ref<NSString>& name, const Id& object, const Ref<NSDictionary>& userInfo = nullptr);

    // The number of registrations the centre holds (for tests and diagnostics). Those of target observers
    // that have gone without being removed count until the next post drops them.
    size_t observerCount() const;

protected:
    NSNotificationCenter();

private:
    struct Registration;
    struct Registry;
    void addObserver(const void* key, Weak<NSObject> weakObserver, Handler handler, const Ref<NSString>& name,
                     const Id& object);
    std::unique_ptr<Registry> registry_;  // the registrations and their lock
};
