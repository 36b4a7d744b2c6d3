/*
 * Turns a value into a number: an existing number passes through, text is read as a double, and
 * anything else sets nothing.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSNumberValueConverter.h"

#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryNSNumberValueConverter)

void KDictionaryNSNumberValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSNumber>()) return setConvertedValue(value);
    // Any text gives a number, so "abc" becomes 0 rather than nil.
    if (auto text = as<NSString>(value)) setConvertedValue(NSNumber::numberWithDouble(text->doubleValue()));
}
