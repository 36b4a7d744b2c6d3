/*
 * Turns a value into an error. An existing error passes through; a dictionary or an array supplies
 * domain, code and user info. Each shape needs a text domain, and without one nothing is
 * converted.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSErrorValueConverter.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryNSErrorValueConverter)

namespace {
Ref<NSDictionary> userInfoOf(const Id& value) {
    // Goes through the dictionary converter, so user info may also be an array or JSON text;
    // unconvertible input gives nil user info.
    return KDictionaryValueConverter::convertValueToValueOfType<NSDictionary>(value, KDictionaryValueTypeNSDictionary);
}
}  // namespace

void KDictionaryNSErrorValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSError>()) return setConvertedValue(value);
    // An error needs a domain: without a text one there is no error to make.
    if (auto dictionary = as<NSDictionary>(value)) {
        auto domain = as<NSString>(dictionary->objectForKey("domain"));
        if (!domain) return;
        // The code is read with integerValueOf whether or not "code" is present.
        return setConvertedValue(NSError::errorWithDomain(domain, integerValueOf(dictionary->objectForKey("code")),
                                                          userInfoOf(dictionary->objectForKey("userInfo"))));
    }
    if (auto array = as<NSArray>(value)) {
        // At least domain and code must be present: ["d"] gives nothing, ["d", 5] gives an error
        // with nil user info, and a non-text first element gives nothing.
        auto domain = array->count() >= 2 ? as<NSString>(array->objectAtIndex(0)) : nullptr;
        if (!domain) return;
        setConvertedValue(NSError::errorWithDomain(domain, integerValueOf(array->objectAtIndex(1)),
                                                   array->count() >= 3 ? userInfoOf(array->objectAtIndex(2)) : nullptr));
    }
}
