// Persons and groups imported from property lists: a dictionary either decodes or raises the book's
// error, and a decoded person written out and read into a new person writes out the same again.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/AddressBook/KABGroup.h"
#include "Kestrel/AddressBook/KABPerson.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"

namespace {
constexpr const char* kPersonImportName = "person_import";
}

int fuzzPersonImport(const uint8_t* data, size_t size) {
    auto dictionary = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        NSData::dataWithBytes(data, size), NSPropertyListImmutable, nullptr, nullptr));
    if (!dictionary) return 0;
    auto person = KABPerson::person();
    try {
        person->decodeFromDictionary(dictionary);
    } catch (const KErrorException&) {
        return 0;
    }
    Ref<NSDictionary> encoded = person->encodeToDictionary();
    auto copy = KABPerson::person();
    copy->decodeFromDictionary(encoded);
    FUZZ_CHECK(fuzzEqualValues(copy->encodeToDictionary(), encoded, 0), kPersonImportName,
               "a person written and read back changed: " + fuzzText(encoded));
    person->image();

    if (dictionary->objectForKey("members")) {
        auto group = KABGroup::group();
        try {
            group->decodeFromDictionary(dictionary);
        } catch (const KErrorException&) {
            return 0;
        }
        group->encodeToDictionary();
    }
    return 0;
}
