// The description converters' shared readers of entries and their registration, in order.
#include "Kestrel/Value/Converter/KValueConvertersFromDictionaryPrivate.h"

#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Platform/Foundation/NSDictionary.h"

// A missing key gives fallback. A present key goes through KValueEntryNumber whatever its type, so
// fallback is used only when the key is absent.
CGFloat kvalue_dictionary::floatEntry(const Ref<NSDictionary>& d, const char* key, CGFloat fallback) {
    Id entry = d->objectForKey(key);
    return entry ? CGFloat(KValueEntryNumber(entry)) : fallback;
}

// A presence test only: a key holding any value, of any type, counts.
bool kvalue_dictionary::has(const Ref<NSDictionary>& d, const char* key) { return d->objectForKey(key) != nullptr; }

// Adds the ten description converters to KValueConverter, in the order the header gives.
void registerDictionaryValueConverters() {
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGPoint>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGSize>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGRect>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGAffineTransform>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIColor>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIFont>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIImage>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToNSArray>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToKAnimation>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCALayer>();
}
