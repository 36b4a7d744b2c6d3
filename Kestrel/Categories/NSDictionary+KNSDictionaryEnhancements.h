#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Key-path reads on any dictionary, recursive merging, deep mutable copies and HTTP query strings.


// The value at the key path ("a.b.0.c"), read by a temporary accessor with the separator ".": over the
// dictionary itself when it is mutable, else over a deep mutable copy made for this one call.
Id objectForKeyPath(const Ref<NSDictionary>& dictionary, const Ref<NSString>& keyPath);

// The receiver's entries with the argument's merged in: where both values are dictionaries they merge
// recursively, except that an empty dictionary in the argument replaces the receiver's; any other value
// of the argument replaces the receiver's. The result is mutable exactly when the receiver is.
Ref<NSDictionary> dictionaryAfterMergingWithDictionary(const Ref<NSDictionary>& receiver,
                                                       const Ref<NSDictionary>& dictionary);

// The dictionaries merged in order from an empty immutable one, later ones winning.
Ref<NSDictionary> dictionaryByMergingDictionaries(const Ref<NSArray>& dictionaries);

// A new mutable dictionary whose nested dictionaries and arrays are deep mutable copies too; numbers,
// nulls and dates are copied, strings and data become mutable, and other objects are kept as they are.
Ref<NSMutableDictionary> copyDeepMutable(const Ref<NSDictionary>& dictionary);
// The deep copy of one value under those rules.
Id copyDeepMutableValue(const Id& value);

// The query string of the entries, in the dictionary's order: "name=value" pairs joined by "&", no
// leading "?". A name is the URL-encoded key, or "prefix[key]" inside a prefix (the brackets as they
// are); a nested dictionary or array contributes its own pairs under its name; NSNull gives "name=";
// any other value its description, URL-encoded. An empty dictionary gives the empty string, and an
// empty nested container an empty piece between two "&".
Ref<NSString> HTTPQueryString(const Ref<NSDictionary>& dictionary, const Ref<NSString>& prefix = nullptr);

namespace kestrel_detail {
// The pair text of one value under a name (shared by the dictionary's and the array's query strings);
// NSNull is written as "name=" only when nullWithoutText is set.
Ref<NSString> HTTPQueryPairText(const Ref<NSString>& name, const Id& value, bool nullWithoutText);
}  // namespace kestrel_detail
