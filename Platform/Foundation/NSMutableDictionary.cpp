/*
 * Implements the mutable dictionary on two structures kept in step. entries_ holds the key/value
 * pairs in insertion order. index_ maps each key to its position in entries_ and can also be
 * searched by plain text. Keys are added through store or by rebuilding index_ from entries_
 * position by position, and keys are removed through eraseAt. copy returns an immutable
 * NSDictionary.
 */
#include "Platform/Foundation/NSDictionary.h"

#include <string>
#include <utility>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"

K_DEFINE_CLASS(NSMutableDictionary)

Ref<NSMutableDictionary> NSMutableDictionary::dictionary() { return make<NSMutableDictionary>(); }

Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithCapacity(NSUInteger capacity) {
    auto d = make<NSMutableDictionary>();
    d->entries_.reserve(capacity);
    d->index_.reserve(capacity);
    return d;
}

Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithDictionary(const Ref<NSDictionary>& other) {
    auto d = make<NSMutableDictionary>();
    if (other) {
        d->entries_ = other->entries();
        d->index_.reserve(d->entries_.size());
        // Positions come from the copied order, so entry i is indexed as i.
        for (size_t i = 0; i < d->entries_.size(); ++i) d->index_.emplace(d->entries_[i].first.get(), i);
    }
    return d;
}

Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithEntries(std::initializer_list<Entry> entries) {
    auto d = make<NSMutableDictionary>();
    for (const Entry& e : entries) d->store(e.first, e.second, "setObject:forKey:");
    return d;
}

void NSMutableDictionary::setObjectForKey(const Id& value, const Id& key) { store(key, value, "setObject:forKey:"); }

// Fast path for text keys: an existing key with a non-nil value is overwritten in place without
// making an NSString. A new key or a nil value builds an NSString key and goes through store.
void NSMutableDictionary::setObjectForKey(const Id& value, std::string_view key) {
    auto it = index_.find(key);
    if (it != index_.end() && value) {
        entries_[it->second].second = value;
        return;
    }
    store(NSString::fromUTF8(std::string(key)), value, "setObject:forKey:");
}

void NSMutableDictionary::setValueForKey(const Id& value, const Ref<NSString>& key) {
    // A nil value removes the key rather than being passed to setObjectForKey.
    if (value) {
        setObjectForKey(value, key);
    } else {
        removeObjectForKey(key);
    }
}

void NSMutableDictionary::removeObjectForKey(const Id& key) {
    // Only the object-key variant rejects nil. The text-key variant below does nothing for an
    // absent key.
    if (!key) throw NSException(NSInvalidArgumentException, "*** -[__NSDictionaryM removeObjectForKey:]: key cannot be nil");
    auto it = index_.find(key.get());
    if (it != index_.end()) eraseAt(it->second);
}

void NSMutableDictionary::removeObjectForKey(std::string_view key) {
    auto it = index_.find(key);
    if (it != index_.end()) eraseAt(it->second);
}

void NSMutableDictionary::removeObjectsForKeys(const Ref<NSArray>& keys) {
    if (!keys) return;
    // Each key goes through the nil check above, so a key missing from the dictionary is simply
    // skipped.
    for (const Id& key : *keys) removeObjectForKey(key);
}

void NSMutableDictionary::removeAllObjects() {
    entries_.clear();
    index_.clear();
}

void NSMutableDictionary::addEntriesFromDictionary(const Ref<NSDictionary>& other) {
    // Adding a dictionary to itself returns at once.
    if (!other || other.get() == this) return;
    for (const Entry& e : *other) store(e.first, e.second, "setObject:forKey:");
}

void NSMutableDictionary::setDictionary(const Ref<NSDictionary>& other) {
    if (other.get() == this) return;
    // The new entries are copied out first. Then the old contents and index are cleared, and the
    // index is rebuilt for the new order.
    auto entries = other ? other->entries() : std::vector<Entry>();
    removeAllObjects();
    entries_ = std::move(entries);
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first.get(), i);
}

Id NSMutableDictionary::copy() const { return NSDictionary::dictionaryWithDictionary(self<NSDictionary>()); }
