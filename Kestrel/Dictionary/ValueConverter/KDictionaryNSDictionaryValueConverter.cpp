/*
 * Turns a value into a dictionary. An existing dictionary passes through, an array becomes a
 * dictionary keyed by index, and JSON text in braces is parsed. Anything else sets no converted
 * value.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSDictionaryValueConverter.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryNSDictionaryValueConverter)

void KDictionaryNSDictionaryValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSDictionary>()) return setConvertedValue(value);
    if (auto array = as<NSArray>(value)) {
        auto dictionary = NSMutableDictionary::dictionaryWithCapacity(array->count());
        for (NSUInteger i = 0; i < array->count(); ++i) {
            // Example: ["x", "y"] becomes {0: "x", 1: "y"}, with NSNumber keys.
            dictionary->setObjectForKey(array->objectAtIndex(i), NSNumber::numberWithUnsignedInteger(i));
        }
        // An immutable copy is returned, not the mutable builder.
        return setConvertedValue(NSDictionary::dictionaryWithDictionary(dictionary));
    }
    auto text = as<NSString>(value);
    // JSON that is not a dictionary is dropped by the cast and gives nil.
    if (text && isJSONDictionaryText(text)) setConvertedValue(as<NSDictionary>(JSONObjectWithText(text)));
}
