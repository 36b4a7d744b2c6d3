#pragma once
// Dictionaries from keys to objects. Entries keep their insertion order, so every enumeration, copy
// and file written from a dictionary comes out in the same order each time.

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSString.h"

namespace NSHashing {
// Hashing and equality of keys through the objects' own hash and isEqual, with lookups by plain text
// that match string keys without making a string object.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(const NSObject* key) const { return key->hash(); }
    size_t operator()(std::string_view text) const { return NSString::hashOfText(text); }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(const NSObject* a, const NSObject* b) const { return a->isEqual(b); }
    bool operator()(const NSObject* a, std::string_view b) const {
        const std::string* text = a->stringStorage();
        return text && *text == b;
    }
    bool operator()(std::string_view a, const NSObject* b) const { return (*this)(b, a); }
};
using Index = std::unordered_map<const NSObject*, size_t, KeyHash, KeyEqual>;
}  // namespace NSHashing

class NSDictionary : public NSObject {
    K_CLASS(NSDictionary, NSObject)
    using Entry = std::pair<Id, Id>;
    using const_iterator = std::vector<Entry>::const_iterator;

    static Ref<NSDictionary> dictionary();
    static Ref<NSDictionary> dictionaryWithObjectForKey(const Id& object, const Id& key);
    // Later entries replace earlier ones with an equal key. Raises for nil keys or values.
    static Ref<NSDictionary> dictionaryWithEntries(std::initializer_list<Entry> entries);
    static Ref<NSDictionary> dictionaryWithObjectsForKeys(const Ref<NSArray>& objects, const Ref<NSArray>& keys);
    static Ref<NSDictionary> dictionaryWithDictionary(const Ref<NSDictionary>& other);
    // A property list file whose root is a dictionary; nil otherwise.
    static Ref<NSDictionary> dictionaryWithContentsOfFile(const Ref<NSString>& path);

    NSUInteger count() const { return entries_.size(); }
    Id objectForKey(const Id& key) const;
    Id objectForKey(std::string_view key) const;
    Id objectForKey(const char* key) const { return objectForKey(std::string_view(key)); }
    // Key-value coding's read of a dictionary: the object for the key.
    Id valueForKey(const Ref<NSString>& key) const override { return objectForKey(key); }
    Ref<NSArray> allKeys() const;
    Ref<NSArray> allValues() const;
    Ref<NSArray> allKeysForObject(const Id& object) const;
    const std::vector<Entry>& entries() const { return entries_; }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool isEqualToDictionary(const Ref<NSDictionary>& other) const;

    bool writeToFile(const Ref<NSString>& path, bool atomically) const;

    // The old-style property-list text: "{\n    key = value;\n}", string keys sorted.
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;
    NSUInteger hash() const override { return entries_.size(); }
    Id copy() const override;
    Id mutableCopy() const override;

protected:
    NSDictionary() = default;
    bool isEqualToObject(const NSObject& other) const override;
    // Stores the value under a copy of the key, replacing the value of an equal key in place.
    void store(const Id& key, const Id& value, const char* method);
    void eraseAt(size_t position);
    std::vector<Entry> entries_;
    NSHashing::Index index_;
};

class NSMutableDictionary : public NSDictionary {
    K_CLASS(NSMutableDictionary, NSDictionary)

    static Ref<NSMutableDictionary> dictionary();
    static Ref<NSMutableDictionary> dictionaryWithCapacity(NSUInteger capacity);
    static Ref<NSMutableDictionary> dictionaryWithDictionary(const Ref<NSDictionary>& other);
    static Ref<NSMutableDictionary> dictionaryWithEntries(std::initializer_list<Entry> entries);

    // Raises for a nil value or key, as the platform does.
    void setObjectForKey(const Id& value, const Id& key);
    void setObjectForKey(const Id& value, std::string_view key);
    // Key-value coding's write: a nil value removes the key.
    void setValueForKey(const Id& value, const Ref<NSString>& key);
    void removeObjectForKey(const Id& key);
    void removeObjectForKey(std::string_view key);
    void removeObjectsForKeys(const Ref<NSArray>& keys);
    void removeAllObjects();
    void addEntriesFromDictionary(const Ref<NSDictionary>& other);
    void setDictionary(const Ref<NSDictionary>& other);

    Id copy() const override;

protected:
    NSMutableDictionary() = default;
};
