/*
 * Keeps entries in a vector in insertion order, with index_ mapping each key object's pointer to
 * its position. store and eraseAt keep the two aligned. Lookups hash and compare through the keys'
 * own hash and isEqual, and text lookups match string keys directly. Keys are copied on insert,
 * and the immutable copy returns the dictionary itself.
 */
#include "Platform/Foundation/NSDictionary.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSDictionary)

Ref<NSDictionary> NSDictionary::dictionary() { return make<NSDictionary>(); }

Ref<NSDictionary> NSDictionary::dictionaryWithObjectForKey(const Id& object, const Id& key) {
    auto d = make<NSDictionary>();
    d->store(key, object, "dictionaryWithObject:forKey:");
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithEntries(std::initializer_list<Entry> entries) {
    auto d = make<NSDictionary>();
    // An equal later key replaces the value but keeps the first position: a=1, b=2, a=3 gives a=3
    // then b=2.
    for (const Entry& e : entries) d->store(e.first, e.second, "dictionaryWithObjects:forKeys:count:");
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithObjectsForKeys(const Ref<NSArray>& objects, const Ref<NSArray>& keys) {
    // Nil arrays or unequal counts raise before anything is stored.
    if (!objects || !keys || objects->count() != keys->count()) {
        throw NSException(NSInvalidArgumentException,
                          "*** -[NSDictionary initWithObjects:forKeys:]: count of objects differs from count of keys");
    }
    auto d = make<NSDictionary>();
    // Keys and objects are paired by index, so later duplicate keys overwrite values as in store.
    for (NSUInteger i = 0; i < keys->count(); ++i) d->store(keys->objectAtIndex(i), objects->objectAtIndex(i), "");
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(const Ref<NSDictionary>& other) {
    auto d = make<NSDictionary>();
    if (other) {
        // The key objects are shared with other, whose keys were already copied when stored. The
        // index is rebuilt from this dictionary's own positions.
        d->entries_ = other->entries_;
        for (size_t i = 0; i < d->entries_.size(); ++i) d->index_.emplace(d->entries_[i].first.get(), i);
    }
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(const Ref<NSString>& path) {
    return as<NSDictionary>(NSPropertyListSerialization::propertyListWithContentsOfFile(path));
}

Id NSDictionary::objectForKey(const Id& key) const {
    // A nil key finds nothing rather than reaching the hash.
    if (!key) return nullptr;
    auto it = index_.find(key.get());
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

// Matches string keys by their UTF-8 text without making a string object.
Id NSDictionary::objectForKey(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

Ref<NSArray> NSDictionary::allKeys() const {
    std::vector<Id> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.first);
    return NSArray::arrayWithVector(std::move(keys));
}

Ref<NSArray> NSDictionary::allValues() const {
    std::vector<Id> values;
    values.reserve(entries_.size());
    for (const Entry& e : entries_) values.push_back(e.second);
    return NSArray::arrayWithVector(std::move(values));
}

// Keys come out in insertion order, one for each value equal to object.
Ref<NSArray> NSDictionary::allKeysForObject(const Id& object) const {
    std::vector<Id> keys;
    for (const Entry& e : entries_) {
        if (e.second->isEqual(object)) keys.push_back(e.first);
    }
    return NSArray::arrayWithVector(std::move(keys));
}

bool NSDictionary::isEqualToDictionary(const Ref<NSDictionary>& other) const {
    return other && isEqualToObject(*other);
}

// Order does not matter: equal counts plus every key found with an equal value means equal.
bool NSDictionary::isEqualToObject(const NSObject& other) const {
    auto* dictionary = dynamic_cast<const NSDictionary*>(&other);
    if (!dictionary || dictionary->entries_.size() != entries_.size()) return false;
    for (const Entry& e : entries_) {
        auto it = dictionary->index_.find(e.first.get());
        if (it == dictionary->index_.end()) return false;
        if (!e.second->isEqual(dictionary->entries_[it->second].second)) return false;
    }
    return true;
}

void NSDictionary::store(const Id& key, const Id& value, const char* method) {
    // The message names the nil one, and for a nil value adds the key's bounded log description.
    if (!key || !value) {
        throw NSException(NSInvalidArgumentException,
                          std::string("*** -[__NSDictionaryM ") + method + "]: " + (key ? "object" : "key") +
                              " cannot be nil" + (key ? std::string(" (key: ") + NSLogDescription(key)->utf8() + ")"
                                                      : std::string()));
    }
    auto it = index_.find(key.get());
    // The stored key and its position stay; only the value changes.
    if (it != index_.end()) {
        entries_[it->second].second = value;
        return;
    }
    // The index holds a raw pointer to the copied key, kept alive by the Id in entries_.
    Id storedKey = key->copy();
    entries_.emplace_back(storedKey, value);
    index_.emplace(storedKey.get(), entries_.size() - 1);
}

void NSDictionary::eraseAt(size_t position) {
    // The index entry is removed while the key is still held by the vector.
    index_.erase(entries_[position].first.get());
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Later entries shift down one place: erasing position 1 of 4 remaps old positions 2 and 3 to
    // 1 and 2.
    for (size_t i = position; i < entries_.size(); ++i) index_[entries_[i].first.get()] = i;
}

bool NSDictionary::writeToFile(const Ref<NSString>& path, bool atomically) const {
    return NSPropertyListSerialization::writePropertyListToFile(self(), path, NSPropertyListXMLFormat_v1_0,
                                                                atomically);
}

// An immutable dictionary is its own copy.
Id NSDictionary::copy() const { return self(); }

Id NSDictionary::mutableCopy() const { return NSMutableDictionary::dictionaryWithDictionary(self<NSDictionary>()); }
