#include "Platform/Foundation/NSDictionary.h"

#include <algorithm>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSSet.h"

K_DEFINE_CLASS(NSDictionary)
K_DEFINE_CLASS(NSMutableDictionary)

Ref<NSDictionary> NSDictionary::dictionary() { return make<NSDictionary>(); }

Ref<NSDictionary> NSDictionary::dictionaryWithObjectForKey(const Id& object, const Id& key) {
    auto d = make<NSDictionary>();
    d->store(key, object, "dictionaryWithObject:forKey:");
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithEntries(std::initializer_list<Entry> entries) {
    auto d = make<NSDictionary>();
    for (const Entry& e : entries) d->store(e.first, e.second, "dictionaryWithObjects:forKeys:count:");
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithObjectsForKeys(const Ref<NSArray>& objects, const Ref<NSArray>& keys) {
    if (!objects || !keys || objects->count() != keys->count()) {
        throw NSException(NSInvalidArgumentException,
                          "*** -[NSDictionary initWithObjects:forKeys:]: count of objects differs from count of keys");
    }
    auto d = make<NSDictionary>();
    for (NSUInteger i = 0; i < keys->count(); ++i) d->store(keys->objectAtIndex(i), objects->objectAtIndex(i), "");
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(const Ref<NSDictionary>& other) {
    auto d = make<NSDictionary>();
    if (other) {
        d->entries_ = other->entries_;
        for (size_t i = 0; i < d->entries_.size(); ++i) d->index_.emplace(d->entries_[i].first.get(), i);
    }
    return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(const Ref<NSString>& path) {
    return as<NSDictionary>(NSPropertyListSerialization::propertyListWithContentsOfFile(path));
}

Id NSDictionary::objectForKey(const Id& key) const {
    if (!key) return nullptr;
    auto it = index_.find(key.get());
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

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
    if (!key || !value) {
        throw NSException(NSInvalidArgumentException,
                          std::string("*** -[__NSDictionaryM ") + method + "]: " + (key ? "object" : "key") +
                              " cannot be nil" + (key ? std::string(" (key: ") + key->description()->utf8() + ")"
                                                      : std::string()));
    }
    auto it = index_.find(key.get());
    if (it != index_.end()) {
        entries_[it->second].second = value;
        return;
    }
    Id storedKey = key->copy();
    entries_.emplace_back(storedKey, value);
    index_.emplace(storedKey.get(), entries_.size() - 1);
}

void NSDictionary::eraseAt(size_t position) {
    index_.erase(entries_[position].first.get());
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    for (size_t i = position; i < entries_.size(); ++i) index_[entries_[i].first.get()] = i;
}

bool NSDictionary::writeToFile(const Ref<NSString>& path, bool atomically) const {
    return NSPropertyListSerialization::writePropertyListToFile(self(), path, NSPropertyListXMLFormat_v1_0,
                                                                atomically);
}

void NSDictionary::appendDescription(std::string& out, int level) const {
    std::vector<const Entry*> ordered;
    ordered.reserve(entries_.size());
    bool allStrings = true;
    for (const Entry& e : entries_) {
        ordered.push_back(&e);
        allStrings = allStrings && e.first->stringStorage();
    }
    if (allStrings) {
        std::stable_sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
            return *a->first->stringStorage() < *b->first->stringStorage();
        });
    }
    out += "{\n";
    for (const Entry* e : ordered) {
        NSDescription::appendIndent(out, level + 1);
        NSDescription::appendElement(out, e->first, 0, false);
        out += " = ";
        bool collection = e->second->isKindOf<NSArray>() || e->second->isKindOf<NSDictionary>() ||
                          e->second->isKindOf<NSSet>();
        NSDescription::appendElement(out, e->second, level + 1, collection);
        out += ";\n";
    }
    NSDescription::appendIndent(out, level);
    out += '}';
}

Ref<NSString> NSDictionary::description() const {
    std::string out;
    appendDescription(out, 0);
    return NSString::fromUTF8(std::move(out));
}

Id NSDictionary::copy() const { return self(); }

Id NSDictionary::mutableCopy() const { return NSMutableDictionary::dictionaryWithDictionary(self<NSDictionary>()); }

// ---------------------------------------------------------------------------------------------------
// NSMutableDictionary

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

void NSMutableDictionary::setObjectForKey(const Id& value, std::string_view key) {
    auto it = index_.find(key);
    if (it != index_.end() && value) {
        entries_[it->second].second = value;
        return;
    }
    store(NSString::fromUTF8(std::string(key)), value, "setObject:forKey:");
}

void NSMutableDictionary::setValueForKey(const Id& value, const Ref<NSString>& key) {
    if (value) {
        setObjectForKey(value, key);
    } else {
        removeObjectForKey(key);
    }
}

void NSMutableDictionary::removeObjectForKey(const Id& key) {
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
    for (const Id& key : *keys) removeObjectForKey(key);
}

void NSMutableDictionary::removeAllObjects() {
    entries_.clear();
    index_.clear();
}

void NSMutableDictionary::addEntriesFromDictionary(const Ref<NSDictionary>& other) {
    if (!other || other.get() == this) return;
    for (const Entry& e : *other) store(e.first, e.second, "setObject:forKey:");
}

void NSMutableDictionary::setDictionary(const Ref<NSDictionary>& other) {
    if (other.get() == this) return;
    auto entries = other ? other->entries() : std::vector<Entry>();
    removeAllObjects();
    entries_ = std::move(entries);
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first.get(), i);
}

Id NSMutableDictionary::copy() const { return NSDictionary::dictionaryWithDictionary(self<NSDictionary>()); }
