/*
 * Converts an error to a dictionary of its parts and back; the way back goes through the NSError
 * converter of the dictionary dispatch.
 */
#include "Kestrel/Dictionary/ValueConverter/NSError+KNSErrorEnhancements.h"

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"

Ref<NSDictionary> dictionaryWithError(const Ref<NSError>& error) {
    auto dictionary = NSMutableDictionary::dictionary();
    // A nil error gives an empty dictionary, not nil.
    if (!error) return NSDictionary::dictionaryWithDictionary(dictionary);
    auto put = [&](const char* key, const Id& value) {
        // Nil values are skipped, so a missing part means a missing key.
        if (value) dictionary->setObjectForKey(value, key);
    };
    put("domain", error->domain());
    put("code", NSNumber::numberWithInteger(error->code()));
    put("userInfo", error->userInfo());
    put("localizedDescription", error->localizedDescription());
    put("localizedFailureReason", error->localizedFailureReason());
    put("localizedRecoverySuggestion",
        error->userInfo() ? error->userInfo()->objectForKey("NSLocalizedRecoverySuggestion") : nullptr);
    return NSDictionary::dictionaryWithDictionary(dictionary);
}

Ref<NSError> errorWithNSDictionary(const Ref<NSDictionary>& dictionary) {
    return KDictionaryValueConverter::convertValueToValueOfType<NSError>(dictionary, KDictionaryValueTypeNSError);
}
