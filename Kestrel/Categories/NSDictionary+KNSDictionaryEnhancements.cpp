/*
 * Dictionary helpers for a deep mutable copy, key-path lookup, recursive merging and HTTP query
 * text. copyDeepMutableValue and the array helpers call each other, so nested arrays and
 * dictionaries are copied at every level. HTTPQueryPairText is shared with the array's query
 * string, so nesting of either kind extends the bracketed name of each pair.
 */
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"

#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

Id copyDeepMutableValue(const Id& value) {
    if (auto dictionary = as<NSDictionary>(value)) return copyDeepMutable(dictionary);
    if (auto array = as<NSArray>(value)) return copyDeepMutable(array);
    // Numbers, nulls and dates are copied, not made mutable; other objects get their mutable copy,
    // so strings become mutable strings.
    if (value->isKindOf<NSNumber>() || value->isKindOf<NSNull>() || value->isKindOf<NSDate>()) return value->copy();
    try {
        return value->mutableCopy();
    } catch (const NSException&) {
        // An object without a mutable copy (a class, a boxed value, a library object) is kept as it is
        // rather than bringing the program down.
        return value;
    }
}

Id objectForKeyPath(const Ref<NSDictionary>& dictionary, const Ref<NSString>& keyPath) {
    if (!dictionary) return nullptr;
    // A mutable dictionary is searched in place; any other is deep-copied first, and that happens
    // on every call.
    Ref<NSMutableDictionary> root = as<NSMutableDictionary>(dictionary);
    if (!root) root = copyDeepMutable(dictionary);
    return KDictionaryFastAccessor::accessorWithDictionary(root)->objectForKeyPath(keyPath);
}

Ref<NSDictionary> dictionaryAfterMergingWithDictionary(const Ref<NSDictionary>& receiver,
                                                       const Ref<NSDictionary>& dictionary) {
    if (!receiver) return nullptr;
    // The merge works on a shallow copy, so the receiver itself is left unchanged.
    auto merged = NSMutableDictionary::dictionaryWithDictionary(receiver);
    if (dictionary) {
        for (const auto& [key, value] : *dictionary) {
            auto mine = as<NSDictionary>(receiver->objectForKey(key));
            auto theirs = as<NSDictionary>(value);
            // Only two dictionaries under the same key, with the incoming one not empty, merge
            // recursively: {a:{x:1,y:2}} with {a:{y:3}} gives {a:{x:1,y:3}}, but with {a:{}} gives
            // {a:{}}.
            if (mine && theirs && theirs->count() > 0) {
                merged->setObjectForKey(dictionaryAfterMergingWithDictionary(mine, theirs), key);
            } else {
                merged->setObjectForKey(value, key);
            }
        }
    }
    // The result keeps the receiver's mutability.
    if (receiver->isKindOf<NSMutableDictionary>()) return merged;
    return NSDictionary::dictionaryWithDictionary(merged);
}

Ref<NSDictionary> dictionaryByMergingDictionaries(const Ref<NSArray>& dictionaries) {
    // A nil or empty array gives an empty dictionary.
    Ref<NSDictionary> result = NSDictionary::dictionary();
    if (!dictionaries) return result;
    for (const Id& element : *dictionaries) {
        // An element that is not a dictionary becomes nil and leaves the result as it was; later
        // dictionaries win on clashing keys.
        result = dictionaryAfterMergingWithDictionary(result, as<NSDictionary>(element));
    }
    return result;
}

Ref<NSMutableDictionary> copyDeepMutable(const Ref<NSDictionary>& dictionary) {
    // A nil dictionary gives an empty mutable dictionary.
    auto copy = NSMutableDictionary::dictionaryWithCapacity(dictionary ? dictionary->count() : 0);
    if (!dictionary) return copy;
    for (const auto& [key, value] : *dictionary) copy->setObjectForKey(copyDeepMutableValue(value), key);
    return copy;
}

Ref<NSString> kestrel_detail::HTTPQueryPairText(const Ref<NSString>& name, const Id& value, bool nullWithoutText) {
    // Nested containers recurse with name as their prefix: {k:[u,v]} gives "k[0]=u&k[1]=v", and
    // {a:{b:"c"}} gives "a[b]=c".
    if (auto dictionary = as<NSDictionary>(value)) return HTTPQueryString(dictionary, name);
    if (auto array = as<NSArray>(value)) return HTTPQueryString(array, name);
    // Put together from the texts themselves: a formatted text would cut a long one.
    if (nullWithoutText && value && value->isKindOf<NSNull>()) return ns(name->utf8() + "=");
    // Only the value is URL-encoded here; the name is used exactly as the caller built it.
    return ns(name->utf8() + "=" + URLEncodedString(NSTextOfValue(value))->utf8());
}

Ref<NSString> HTTPQueryString(const Ref<NSDictionary>& dictionary, const Ref<NSString>& prefix) {
    if (!dictionary) return nullptr;
    std::string query;
    bool first = true;
    for (const auto& [key, value] : *dictionary) {
        // The key is encoded before it is put in brackets, so the brackets themselves stay
        // literal.
        Ref<NSString> encodedKey = URLEncodedString(NSTextOfValue(key));
        Ref<NSString> name = prefix ? ns(prefix->utf8() + "[" + encodedKey->utf8() + "]") : encodedKey;
        // The flag puts "&" between pairs and never before the first one.
        if (!first) query += '&';
        first = false;
        query += kestrel_detail::HTTPQueryPairText(name, value, true)->utf8();
    }
    return ns(std::move(query));
}
