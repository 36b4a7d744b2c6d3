/*
 * Delivers notifications to handlers registered by observer, name and sender. Each Registration
 * records the observer's address for removal, a weak reference to tell whether the observer still
 * lives, an optional name and the sender's address. Posting copies the matching registrations
 * under the mutex and calls their handlers after releasing it, so handlers may post, add or remove
 * observers. A removed flag stops a handler removed mid-post from running later in that post.
 * Block registrations are keyed by a token returned to the caller.
 */
#include "Platform/Foundation/NSNotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringFormat.h"

K_DEFINE_CLASS(NSNotification)
K_DEFINE_CLASS(NSNotificationCenter)

Ref<NSNotification> NSNotification::notificationWithName(const Ref<NSString>& name, const Id& object,
                                                         const Ref<NSDictionary>& userInfo) {
    // The name, object and userInfo are kept as given, without copies.
    auto n = make<NSNotification>();
    n->name_ = name;
    n->object_ = object;
    n->userInfo_ = userInfo;
    return n;
}

Ref<NSString> NSNotification::description() const { return NSDescription::describe(*this); }

void NSNotification::appendDescription(NSDescription::Text& out, int) const {
    NSFormatAppend(out, "NSNotification %p {name = %@; object = %@; userInfo = %@}", static_cast<const void*>(this), name_,
                   object_, userInfo_);
}

namespace {
// The token of a block observer: removing it removes the block.
class NSNotificationObserverToken : public NSObject {
    K_CLASS(NSNotificationObserverToken, NSObject)

protected:
    // Protected, so tokens are made only through make.
    NSNotificationObserverToken() = default;
};
K_DEFINE_CLASS(NSNotificationObserverToken)
}  // namespace

// Sender and observer are kept as addresses, compared by identity and not retained. The handler
// lives as long as the last shared_ptr to the registration.
struct NSNotificationCenter::Registration {
    const void* observer;
    Weak<NSObject> weakObserver;
    bool ownedBlock;
    Handler handler;
    Ref<NSString> name;
    const void* object;
    // Written under the mutex but read by postNotification after releasing it, hence atomic.
    std::atomic<bool> removed{false};
};

struct NSNotificationCenter::Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Registration>> registrations;
};

NSNotificationCenter::NSNotificationCenter() : registry_(std::make_unique<Registry>()) {}

NSNotificationCenter::~NSNotificationCenter() = default;

Ref<NSNotificationCenter> NSNotificationCenter::center() { return make<NSNotificationCenter>(); }

const Ref<NSNotificationCenter>& NSNotificationCenter::defaultCenter() {
    // Never destroyed, so the default center stays usable during exit.
    static const Ref<NSNotificationCenter>* center = new Ref<NSNotificationCenter>(make<NSNotificationCenter>());
    return *center;
}

// Marks every registration removed, so a post already under way skips them. It returns how many
// still had a live observer or token: three registrations, one of whose observers has gone, give
// 2.
size_t NSNotificationCenter::resetDefaultCenter() {
    Registry& registry = *defaultCenter()->registry_;
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard lock(registry.mutex);
        removed.swap(registry.registrations);
        for (const auto& r : removed) r->removed = true;
    }
    // The handlers are released here, outside the lock, as removeObserver releases them.
    return static_cast<size_t>(std::ranges::count_if(
        removed, [](const std::shared_ptr<Registration>& r) { return !r->weakObserver.expired(); }));
}

void NSNotificationCenter::addObserver(const void* key, Weak<NSObject> weakObserver, Handler handler,
                                       const Ref<NSString>& name, const Id& object) {
    // A null key or an empty handler registers nothing.
    if (!key || !handler) return;
    auto registration = std::make_shared<Registration>();
    registration->observer = key;
    registration->weakObserver = std::move(weakObserver);
    registration->ownedBlock = false;
    registration->handler = std::move(handler);
    // The name is copied, so later changes to a mutable name do not change what matches.
    registration->name = name ? as<NSString>(name->copy()) : nullptr;
    registration->object = object.get();
    std::lock_guard lock(registry_->mutex);
    registry_->registrations.push_back(std::move(registration));
}

Id NSNotificationCenter::addObserverForName(const Ref<NSString>& name, const Id& object, Handler block) {
    Id token = make<NSNotificationObserverToken>();
    auto registration = std::make_shared<Registration>();
    registration->observer = token.get();
    registration->weakObserver = token;  // only to tell whether the token still lives
    // Block registrations are never pruned when the token dies. They stay until removeObserver is
    // called with the token.
    registration->ownedBlock = true;
    registration->handler = std::move(block);
    registration->name = name ? as<NSString>(name->copy()) : nullptr;
    registration->object = object.get();
    std::lock_guard lock(registry_->mutex);
    registry_->registrations.push_back(std::move(registration));
    // The caller passes this token to removeObserver to drop the block.
    return token;
}

void NSNotificationCenter::removeObserver(const NSObject* observer) { removeObserver(observer, nullptr, nullptr); }

void NSNotificationCenter::removeObserver(const NSObject* observer, const Ref<NSString>& name, const NSObject* object) {
    if (!observer) return;
    std::vector<std::shared_ptr<Registration>> removed;
    {
        std::lock_guard lock(registry_->mutex);
        std::erase_if(registry_->registrations, [&](const std::shared_ptr<Registration>& r) {
            // A nil name or object in the call matches anything. A given name removes only
            // registrations with an equal name, so removeObserver(o, "A", nullptr) keeps o's
            // registration for every name.
            bool matches = r->observer == observer && (!name || (r->name && r->name->isEqual(name))) &&
                           (!object || r->object == object);
            if (matches) {
                r->removed = true;
                removed.push_back(r);
            }
            return matches;
        });
    }
    // The handlers are released here, outside the lock: releasing one may destroy objects that
    // themselves remove observers.
}

void NSNotificationCenter::postNotification(const Ref<NSNotification>& notification) {
    if (!notification) return;
    const Ref<NSString>& name = notification->name();
    const void* sender = notification->object().get();
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(registry_->mutex);
        // Registrations whose observer has gone are dropped on the way.
        std::erase_if(registry_->registrations, [](const std::shared_ptr<Registration>& r) {
            // Only non-block registrations whose weak observer has expired are dropped.
            if (r->ownedBlock || !r->weakObserver.expired()) return false;
            r->removed = true;
            return true;
        });
        for (const auto& r : registry_->registrations) {
            // A registration without a name receives every notification, and a named one needs an
            // equal posted name. A registration without an object accepts any sender.
            if (r->name && !(name && r->name->isEqual(name))) continue;
            if (r->object && r->object != sender) continue;
            matching.push_back(r);
        }
    }
    for (const auto& r : matching) {
        // Set when an earlier handler in this loop removed the registration.
        if (r->removed.load()) continue;
        // The shared_ptr in matching keeps the handler alive through the call, even if it is
        // removed meanwhile.
        r->handler(notification);
    }
}

void NSNotificationCenter::postNotificationName(const Ref<NSString>& name, const Id& object,
                                                const Ref<NSDictionary>& userInfo) {
    postNotification(NSNotification::notificationWithName(name, object, userInfo));
}

size_t NSNotificationCenter::observerCount() const {
    // Also counts registrations whose observers have gone but which no post has dropped yet.
    std::lock_guard lock(registry_->mutex);
    return registry_->registrations.size();
}
