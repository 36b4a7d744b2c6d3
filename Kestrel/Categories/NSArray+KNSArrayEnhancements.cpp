/*
 * Array helpers for a deep mutable copy, a sorted copy, a nil-tolerant first element and HTTP
 * query text. The deep copy and the query text hand each element to the dictionary file's helpers,
 * so nested containers recurse between the two files.
 */
#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"

#include <string>

#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"

Ref<NSMutableArray> copyDeepMutable(const Ref<NSArray>& array) {
    // A nil array gives an empty mutable array, not nil.
    auto copy = NSMutableArray::arrayWithCapacity(array ? array->count() : 0);
    if (!array) return copy;
    for (const Id& value : *array) copy->addObject(copyDeepMutableValue(value));
    return copy;
}

Ref<NSArray> sortedArray(const Ref<NSArray>& array) {
    return array ? array->sortedArrayUsingComparator(NSCompareObjects) : nullptr;
}

Id firstObject(const Ref<NSArray>& array) { return array ? array->firstObject() : nullptr; }

Ref<NSString> HTTPQueryString(const Ref<NSArray>& array, const Ref<NSString>& prefix) {
    if (!array) return nullptr;
    std::string query;
    for (NSUInteger i = 0; i < array->count(); ++i) {
        // With prefix "p", ["u","v"] gives "p[0]=u&p[1]=v"; the prefix is used as passed in, not
        // encoded again.
        Ref<NSString> name = ns((prefix ? prefix->utf8() + "[" + std::to_string(i) + "]" : std::to_string(i)));
        if (i > 0) query += '&';
        // Passing false writes NSNull with its text, unlike a value inside a dictionary.
        query += kestrel_detail::HTTPQueryPairText(name, array->objectAtIndex(i), false)->utf8();
    }
    return ns(std::move(query));
}
