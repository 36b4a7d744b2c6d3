// Stored address-book databases: whatever the file holds, the book opens (moving an unreadable file
// aside), its counts agree with its lists, every person and group writes to its dictionary form, and a
// new person saves.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzDataModel.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/AddressBook/KABAddressBook.h"
#include "Kestrel/AddressBook/KABGroup.h"
#include "Kestrel/AddressBook/KABPerson.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/System/ApplicationHome.h"

#include <filesystem>

namespace {
constexpr const char* kAddressBookStoreName = "address_book_store";
}

int fuzzAddressBookStore(const uint8_t* data, size_t size) {
    const std::string folder = ApplicationHome::libraryPath() + "/AddressBook";
    const std::string path = folder + "/AddressBook.sqlitedb";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    if (!NSData::dataWithBytes(data, size)->writeToFile(ns(path), false)) fuzzFailure(kAddressBookStoreName, "the database cannot be written");

    Ref<KABAddressBook> book = KABAddressBook::addressBook();
    Ref<NSArray> people = book->allPeople();
    Ref<NSArray> groups = book->allGroups();
    FUZZ_CHECK(people->count() == static_cast<NSUInteger>(book->personCount()), kAddressBookStoreName, "the person count disagrees");
    FUZZ_CHECK(groups->count() == static_cast<NSUInteger>(book->groupCount()), kAddressBookStoreName, "the group count disagrees");
    for (const Id& person : *people) {
        auto wrapper = as<KABPerson>(person);
        FUZZ_CHECK(book->personWithRecordID(wrapper->recordID()), kAddressBookStoreName, "a person is not found by its identifier");
        wrapper->encodeToDictionary();
        wrapper->image();
    }
    for (const Id& group : *groups) as<KABGroup>(group)->encodeToDictionary();

    auto person = KABPerson::person();
    person->setFirstName(ns("New"));
    book->addRecord(person);
    try {
        book->save();
    } catch (const KErrorException&) {
        // A database whose tables differ from the book's refuses the save; the error says so.
    }
    return 0;
}
