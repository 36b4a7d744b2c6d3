// Key-value observing of NSObject: a side table from observed objects to their observers, so objects
// that nobody observes carry only a flag.

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"

namespace {

// One registration. The table holds it through a shared_ptr, so a notification loop that copied it
// stays valid even if the registration is removed during the loop.
struct Observation {
    // Compared by address in removeObserverForKeyPath. The weak reference beside it lets the
    // observer be destroyed without this table keeping it alive.
    const NSObject* observerKey;
    Weak<NSObject> observer;
    std::string keyPath;
    NSKeyValueObservingOptions options;
    void* context;
    // Cleared by didChangeValueForKey once sent, so an old value from one change pair never shows
    // up in the next.
    Id oldValue;  // taken at willChange when the options ask for it
};

// Keyed by the observed object's address. Each vector keeps registrations in the order they were
// added, which is the order notifications go out.
struct Table {
    std::mutex mutex;
    std::unordered_map<const NSObject*, std::vector<std::shared_ptr<Observation>>> observations;
};

Table& table() {
    // Allocated once and never deleted, so objects destroyed during exit can still reach it from
    // ~NSObject.
    static Table* instance = new Table;
    return *instance;
}

// Copies the matches under the lock and returns them, so callers notify without holding the
// non-recursive mutex. An observer that adds or removes observations while notified would
// otherwise deadlock. The key must equal the stored path text exactly.
std::vector<std::shared_ptr<Observation>> matching(const NSObject* object, const std::string& key) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    std::vector<std::shared_ptr<Observation>> found;
    auto it = t.observations.find(object);
    if (it == t.observations.end()) return found;
    for (const auto& o : it->second) {
        if (o->keyPath == key) found.push_back(o);
    }
    return found;
}

}  // namespace

// Only objects that were ever observed touch the shared table. Erasing drops every registration on
// this address before a later object can reuse it.
NSObject::~NSObject() {
    if (!observedByKeyValue_) return;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    t.observations.erase(this);
}

Id NSObject::valueForKey(const Ref<NSString>& key) const {
    if (!key) return nullptr;
    // The key text is looked up as a selector and the getter is called with a null argument. An
    // unknown key gives nil.
    NSClass::Method getter = getClass()->methodForSelector(SEL(key->utf8()));
    return getter ? getter(const_cast<NSObject&>(*this), nullptr) : nullptr;
}

void NSObject::addObserverForKeyPath(const Id& observer, const Ref<NSString>& keyPath,
                                     NSKeyValueObservingOptions options, void* context) {
    if (!observer || !keyPath) return;
    auto observation = std::make_shared<Observation>(
        Observation{observer.get(), observer, keyPath->utf8(), options, context, nullptr});
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        t.observations[this].push_back(observation);
        // Set under the lock and never cleared when observers are removed. Later change calls then
        // just find no entry.
        observedByKeyValue_ = true;
    }
    // Sent after the lock is released, with "kind" and, when New is asked for, the current value.
    // A nil value leaves "new" out.
    if (options & NSKeyValueObservingOptionInitial) {
        auto change = NSMutableDictionary::dictionary();
        change->setObjectForKey(NSNumber::numberWithInt(1), "kind");
        if (options & NSKeyValueObservingOptionNew) {
            if (Id value = valueForKey(keyPath)) change->setObjectForKey(value, "new");
        }
        observer->observeValueForKeyPathOfObjectChangeContext(keyPath, self(), change, context);
    }
}

void NSObject::removeObserverForKeyPath(const NSObject* observer, const Ref<NSString>& keyPath) {
    if (!observer || !keyPath) return;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.observations.find(this);
    if (it == t.observations.end()) return;
    auto& list = it->second;
    // Removes one registration, as the platform does for each add.
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& o) {
        return o->observerKey == observer && o->keyPath == keyPath->utf8();
    });
    if (found != list.end()) list.erase(found);
    // An object with no registrations left loses its table entry.
    if (list.empty()) t.observations.erase(it);
}

// Stores the old value on every matching registration that asks for Old, Prior or not. Only Prior
// registrations are notified here.
void NSObject::willChangeValueForKey(const Ref<NSString>& key) {
    if (!observedByKeyValue_ || !key) return;
    for (const auto& o : matching(this, key->utf8())) {
        if (o->options & NSKeyValueObservingOptionOld) o->oldValue = valueForKey(key);
        if (!(o->options & NSKeyValueObservingOptionPrior)) continue;
        auto observer = o->observer.lock();
        if (!observer) continue;
        auto change = NSMutableDictionary::dictionary();
        change->setObjectForKey(NSNumber::numberWithInt(1), "kind");
        change->setObjectForKey(NSNumber::numberWithBool(true), "notificationIsPrior");
        if (o->oldValue) change->setObjectForKey(o->oldValue, "old");
        observer->observeValueForKeyPathOfObjectChangeContext(key, self(), change, o->context);
    }
}

// Sends each live observer the current value (with New) and the value stored by willChange (with
// Old). With New|Old and a value going from 3 to 4, the dictionary holds kind 1, new 4 and old 3.
// Expired observers are skipped but stay registered.
void NSObject::didChangeValueForKey(const Ref<NSString>& key) {
    if (!observedByKeyValue_ || !key) return;
    for (const auto& o : matching(this, key->utf8())) {
        auto observer = o->observer.lock();
        if (!observer) continue;
        auto change = NSMutableDictionary::dictionary();
        change->setObjectForKey(NSNumber::numberWithInt(1), "kind");
        if (o->options & NSKeyValueObservingOptionNew) {
            if (Id value = valueForKey(key)) change->setObjectForKey(value, "new");
        }
        if (o->oldValue) change->setObjectForKey(o->oldValue, "old");
        o->oldValue = nullptr;
        observer->observeValueForKeyPathOfObjectChangeContext(key, self(), change, o->context);
    }
}

// The default reaction ignores every notification.
void NSObject::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>&, const Id&, const Ref<NSDictionary>&,
                                                           void*) {}
