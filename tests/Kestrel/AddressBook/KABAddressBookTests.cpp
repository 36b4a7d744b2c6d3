/*
 * Tests the address book wrapper against its on-disk database under the test home, with virtual
 * time driving queued work. The fixture sends every log line to logged and opens one book per
 * test; addPerson adds an unsaved person and list builds a multivalue, failing the test on any
 * refused entry. The tests cover the book's memo of query answers and when it is dropped, encoding
 * and decoding people through a property list and a reopened book, type checks on decode,
 * multivalue identifiers, group members, range-for enumeration, accent-free name search, change
 * notices between books, and recovery when the database can't be read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kestrel/AddressBook/KABAddressBook.h"
#include "Kestrel/AddressBook/KABGroup.h"
#include "Kestrel/AddressBook/KABMultiValue.h"
#include "Kestrel/AddressBook/KABPerson.h"
#include "Kestrel/Misc/KCache.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AddressBook/ABAddressBook.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/OversizedPictures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

class AddressBook : public VirtualTimeTest {
protected:
    void SetUp() override {
        // Every log line is kept; the unreadable-database test reads the last one.
        NSLogSetOutput([this](const std::string& text) { logged.push_back(text); });
    }

    // The database file under the test home, which the unreadable-database test replaces.
    std::string databasePath() const { return environment.home().home() + "/Library/AddressBook/AddressBook.sqlitedb"; }

    // Adds each label and value in order. addValueAndLabel returns -1 on refusal, as shown later
    // with a date in a string list, so any refused entry fails the test. A null label is allowed.
    static Ref<KABMultiValue> list(ABPropertyType type, std::initializer_list<std::pair<Ref<NSString>, Id>> entries) {
        auto values = KABMultiValue::multiValueWithPropertyType(type);
        for (const auto& [label, value] : entries) EXPECT_GE(values->addValueAndLabel(value, label), 0);
        return values;
    }

    // Added to the book but not saved; tests read the record ID only after a save.
    Ref<KABPerson> addPerson(const char* first, const char* last) {
        auto person = KABPerson::person();
        person->setFirstName(ns(first));
        person->setLastName(ns(last));
        book->addRecord(person);
        return person;
    }

    std::vector<std::string> logged;
    // A fresh book per test; the unreadable-database test resets and reopens it.
    Ref<KABAddressBook> book = KABAddressBook::addressBook();
};

TEST_F(AddressBook, MemoKeepsAnswersUntilTheirRecordsChange) {
    EXPECT_EQ(book->cache()->name()->utf8(), "KABAddressBookCache");
    Ref<KABPerson> ada = addPerson("Ada", "Byron");
    book->addRecord(KABGroup::group());
    // The save gives the person the positive record ID read next.
    book->save();
    ABRecordID id = ada->recordID();
    ASSERT_GT(id, 0);

    Ref<KABPerson> first = book->personWithRecordID(id);
    // The second lookup returns the same object, answered from the memo.
    EXPECT_EQ(book->personWithRecordID(id), first);
    EXPECT_EQ(book->personCount(), 1);
    Ref<NSArray> groups = book->allGroups();
    EXPECT_EQ(book->allPeople()->count(), 1u);
    EXPECT_FALSE(book->personWithRecordID(id + 100));  // a miss is not kept
    // Miss keys follow "personWithRecordID:%d", so with record ID 1 the key looked up here is
    // "personWithRecordID:101".
    EXPECT_FALSE(book->cache()->objectForKey(NSString::stringWithFormat("personWithRecordID:%d", id + 100)));

    // A new person drops the person keys, the group keys stay.
    Ref<KABPerson> bob = addPerson("Bob", "Stone");
    EXPECT_EQ(book->allPeople()->count(), 2u);
    EXPECT_EQ(book->personCount(), 2);
    // The same array object, so the group answer survived the added person.
    EXPECT_EQ(book->allGroups(), groups);
    EXPECT_EQ(book->personWithRecordID(id), first);

    // Revert drops the unsaved person and the answers that held it.
    book->revert();
    EXPECT_EQ(book->personCount(), 1);
    EXPECT_EQ(book->allPeople()->count(), 1u);
    // A new groups array: revert also dropped the group answers.
    EXPECT_NE(book->allGroups(), groups);

    // Removing drops the person's own key; save empties the memo.
    book->removeRecord(book->personWithRecordID(id));
    EXPECT_EQ(book->personCount(), 0);
    // The removal counts as an unsaved change until the save below.
    EXPECT_TRUE(book->hasUnsavedChanges());
    book->save();
    EXPECT_FALSE(book->hasUnsavedChanges());
    EXPECT_FALSE(book->personWithRecordID(id));
    EXPECT_EQ(book->cache()->dictionaryCache()->count(), 0u);  // save emptied it and a miss is not kept
}

// Sets every field, checks the derived getters and the encoded key order, then sends the encoding
// through a binary property list into a new person, saves it, reopens the book and compares the
// stored encoding with the original, minus the keys the store adds.
TEST_F(AddressBook, AFullPersonEncodesAndDecodesAndIsSaved) {
    auto person = KABPerson::person();
    person->setPrefix(ns("Dr"));
    person->setFirstName(ns("Ada"));
    person->setMiddleName(ns("King"));
    person->setLastName(ns("Byron"));
    person->setOrganization(ns("Engines Ltd"));
    person->setNote(ns("notes"));
    person->setBirthday(NSDate::dateWithTimeIntervalSince1970(-4'800'000'000.0));
    person->setKind(1);
    person->setEmails(list(kABMultiStringPropertyType, {{kABWorkLabel, ns("ada@engines.example")}, {kABHomeLabel, ns("a@home.example")}}));
    person->setAddresses(list(kABMultiDictionaryPropertyType, {{kABHomeLabel, nsdict({{"City", "London"}})}}));
    person->setDates(list(kABMultiDateTimePropertyType, {{kABPersonAnniversaryLabel, NSDate::dateWithTimeIntervalSince1970(86400)}}));
    // A null label is kept as a null label, which allLabels reports as NSNull.
    person->setPhones(list(kABMultiStringPropertyType, {{kABPersonPhoneMobileLabel, ns("+44 1")}, {nullptr, ns("+44 2")}}));
    person->setRelatedNames(list(kABMultiStringPropertyType, {{kABPersonFatherLabel, ns("George")}}));
    person->setImage(plainImage(4, 4, 1, 0x336699FF));
    ASSERT_TRUE(person->hasImage());

    // The composite name joins prefix, first, middle and last names with single spaces; the
    // organization is left out.
    EXPECT_EQ(person->compositeName()->utf8(), "Dr Ada King Byron");
    EXPECT_EQ(person->emailWithHomeLabel()->utf8(), "a@home.example");
    EXPECT_FALSE(person->emailWithOtherLabel());
    EXPECT_EQ(person->addressWithHomeLabel()->objectForKey("City")->description()->utf8(), "London");
    EXPECT_EQ(person->relatedNameWithFatherLabel()->utf8(), "George");
    EXPECT_EQ(person->phones()->allLabels()->objectAtIndex(1), NSNull::null());
    EXPECT_TRUE(person->kindIsOrganization());
    EXPECT_TRUE(person->image());

    Ref<NSDictionary> encoded = person->encodeToDictionary();
    std::vector<std::string> keys;
    // The order of iteration is checked, so the encoding must keep this fixed key order.
    for (const auto& [key, value] : *encoded) keys.push_back(as<NSString>(key)->utf8());
    EXPECT_EQ(keys, (std::vector<std::string>{"recordID", "recordType", "compositeName", "image", "firstName", "lastName",
                                              "middleName", "prefix", "organization", "emails", "birthday", "note",
                                              "addresses", "dates", "kind", "phones", "relatedNames"}));

    // Through a property list, as an export and an import would go.
    Ref<NSData> exported = NSPropertyListSerialization::dataWithPropertyList(encoded, NSPropertyListBinaryFormat_v1_0, nullptr);
    auto imported = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(exported, NSPropertyListImmutable, nullptr, nullptr));
    auto copy = KABPerson::person();
    copy->decodeFromDictionary(imported);
    book->addRecord(copy);
    book->save();

    // A second book reads the saved database, so the person below comes from disk, not from the
    // first book's memory.
    auto reopened = KABAddressBook::addressBook();
    Ref<KABPerson> stored = reopened->personWithRecordID(copy->recordID());
    ASSERT_TRUE(stored);
    Ref<NSMutableDictionary> again = as<NSMutableDictionary>(stored->encodeToDictionary()->mutableCopy());
    // The stored encoding has these three keys; they are removed because the unsaved encoding had
    // no dates and its record ID is removed too.
    for (const char* key : {"recordID", "creationDate", "modificationDate"}) {
        EXPECT_TRUE(again->objectForKey(key)) << key;
        again->removeObjectForKey(key);
    }
    Ref<NSMutableDictionary> expected = as<NSMutableDictionary>(encoded->mutableCopy());
    expected->removeObjectForKey("recordID");
    EXPECT_TRUE(again->isEqual(expected)) << again->description()->utf8() << "\n" << expected->description()->utf8();
    // The creation date is the virtual clock's start, not the wall clock.
    EXPECT_EQ(stored->creationDate()->timeIntervalSince1970(), TestEnvironment::kStartDate);
}

// A person's image data may come from anywhere: a larger picture keeps no more than the pixels of a picture
// from outside, and the data stays as it was stored.
TEST_F(AddressBook, OversizedPersonImagesAreShrunkToTheirBound) {
    // Each oversized picture replaces the last on the same person; the shrunk image stays within
    // its bound while the stored data is kept byte for byte.
    auto person = addPerson("Ada", "Large");
    for (const OversizedPicture& picture : oversizedPictures()) {
        SCOPED_TRACE(picture.what);
        person->setImageData(picture.data);
        EXPECT_TRUE(keptWithinTheOutsideBound(person->image(), picture));
        EXPECT_TRUE(person->newImageData()->isEqual(picture.data));
    }
}

TEST_F(AddressBook, EmptyListsAreLeftAloneAndWrongKindsRaise) {
    auto person = KABPerson::person();
    // A person without emails encodes no emails key and returns null.
    EXPECT_FALSE(person->encodeToDictionary()->objectForKey("emails"));
    EXPECT_FALSE(person->emails());
    person->setEmails(list(kABMultiStringPropertyType, {{kABWorkLabel, ns("w@example")}}));
    // An empty emails array leaves the existing list as it was.
    person->decodeFromDictionary(nsdict({{"emails", nsarray({})}}));
    EXPECT_EQ(person->emails()->count(), 1);

    // Each value has the wrong type for its key, and each decode must throw KErrorException.
    const std::pair<const char*, Id> wrong[] = {
        {"firstName", ns(5)}, {"birthday", ns("yesterday")}, {"emails", ns("a@b")}, {"kind", nsarray({})}, {"image", ns("x")}};
    for (const auto& [key, value] : wrong) {
        EXPECT_THROW(person->decodeFromDictionary(nsdict({{key, value}})), KErrorException) << key;
    }
    // A list entry that the list refuses is skipped.
    auto emails = KABMultiValue::multiValueWithPropertyType(kABMultiStringPropertyType);
    // The entries hold a non-string value, a bare string, a non-string label and a plain
    // dictionary; the count of 1 shows three of them are skipped.
    emails->decodeFromArray(nsarray({nsdict({{"value", ns(3)}}), ns("loose"), nsdict({{"value", "x@example"}, {"label", ns(1)}}),
                                     nsdict({{"value", "y@example"}})}));
    EXPECT_EQ(emails->count(), 1);
    // A date can't go into a string list; the -1 marks the refusal.
    EXPECT_EQ(emails->addValueAndLabel(NSDate::date(), nullptr), -1);
    // A group ref can't make a person, nor a person ref a group.
    EXPECT_THROW(KABPerson::personWithPersonRef(ABGroupCreate()), KInvalidArgumentException);
    EXPECT_THROW(KABGroup::groupWithGroupRef(ABPersonCreate()), KInvalidArgumentException);
    // Removing a person the book never held throws.
    EXPECT_THROW(book->removeRecord(KABPerson::person()), KErrorException);
}

TEST_F(AddressBook, MultiValuesKeepIdentifiersAndEmptyOut) {
    auto values = list(kABMultiStringPropertyType, {{kABWorkLabel, ns("a")}, {kABHomeLabel, ns("b")}, {kABOtherLabel, ns("c")}});
    // The identifier stays with its value while indexes shift.
    ABMultiValueIdentifier b = values->identifierAtIndex(1);
    EXPECT_TRUE(values->removeValueAndLabelAtIndex(0));
    EXPECT_EQ(values->indexForIdentifier(b), 0);
    // The value lands at index 0, since "c" is then found at index 2 of z, b, c; so the 3 returned
    // here is not the new index.
    EXPECT_EQ(values->insertValueAndLabelAtIndex(ns("z"), nullptr, 0), 3);
    EXPECT_EQ(values->firstIndexOfValue(ns("c")), 2);
    EXPECT_TRUE(values->replaceLabelAtIndex(kABWorkLabel, 2));
    EXPECT_EQ(values->firstValueWithLabel(kABWorkLabel)->description()->utf8(), "c");
    // Index 9 is out of range and index -1 gives no label; both fail quietly instead of throwing.
    EXPECT_FALSE(values->replaceValueAtIndex(ns("q"), 9));
    EXPECT_FALSE(values->labelAtIndex(-1));
    values->removeAllValuesAndLabels();
    EXPECT_EQ(values->count(), 0);
    EXPECT_EQ(values->encodeToArray()->count(), 0u);
}

// Decoding members replaces the old member with two new people, added to the book in order. After
// the save, the reopened book holds three people: the old member and the two decoded ones.
TEST_F(AddressBook, GroupsDecodeTheirMembersIntoTheBook) {
    auto group = KABGroup::group();
    book->addRecord(group);
    group->addMember(addPerson("Old", "Member"));
    group->decodeFromDictionary(nsdict({{"members", nsarray({nsdict({{"firstName", "Ann"}}), nsdict({{"firstName", "Ben"}})})}}));
    Ref<NSArray> members = group->allMembers();
    ASSERT_EQ(members->count(), 2u);
    EXPECT_EQ(as<KABPerson>(members->objectAtIndex(1))->firstName()->utf8(), "Ben");
    book->save();

    auto reopened = KABAddressBook::addressBook();
    Ref<KABGroup> stored = reopened->groupWithRecordID(group->recordID());
    ASSERT_TRUE(stored);
    // The members' descriptions must match between the saved group and the one in memory.
    EXPECT_EQ(stored->encodeToDictionary()->objectForKey("members")->description()->utf8(),
              group->encodeToDictionary()->objectForKey("members")->description()->utf8());
    EXPECT_EQ(reopened->personCount(), 3);

    // Removing a person takes it out of the group; an empty "members" empties it.
    reopened->removeRecord(as<KABPerson>(stored->allMembers()->objectAtIndex(0)));
    EXPECT_EQ(stored->allMembers()->count(), 1u);
    // Here an empty array empties the group, unlike an empty emails array, which left the list
    // alone.
    stored->decodeFromDictionary(nsdict({{"members", nsarray({})}}));
    EXPECT_EQ(stored->allMembers()->count(), 0u);
}

// A book and a group enumerate their people in insertion order, and a multivalue enumerates its
// values.
TEST_F(AddressBook, BooksGroupsAndMultiValuesEnumerateTheirObjects) {
    auto firstNames = [](auto& range) {
        std::vector<std::string> names;
        for (const Ref<KABPerson>& person : range) names.push_back(person->firstName()->utf8());
        return names;
    };
    addPerson("Ada", "Byron");
    Ref<KABPerson> bob = addPerson("Bob", "Stone");
    auto group = KABGroup::group();
    book->addRecord(group);
    EXPECT_TRUE(firstNames(*group).empty());
    group->addMember(bob);
    EXPECT_EQ(firstNames(*book), (std::vector<std::string>{"Ada", "Bob"}));
    EXPECT_EQ(firstNames(*group), (std::vector<std::string>{"Bob"}));

    // A loop walks the people its start found: one added meanwhile waits for the next loop.
    size_t visited = 0;
    // The person added on the first pass is not visited: the loop walks the people it saw at its
    // start, two of them.
    for (const Ref<KABPerson>& person : *book) {
        if (visited++ == 0) addPerson("Cy", "Young");
        EXPECT_NE(person->firstName()->utf8(), "Cy");
    }
    EXPECT_EQ(visited, 2u);
    EXPECT_EQ(firstNames(*book).size(), 3u);

    auto phones = list(kABMultiStringPropertyType, {{kABWorkLabel, ns("1")}, {nullptr, ns("2")}, {kABHomeLabel, ns("3")}});
    std::vector<std::string> values;
    // The value with a null label is visited like the others.
    for (const Id& value : *phones) values.push_back(value->description()->utf8());
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
}

// Search ignores case and accents, and each word of the query must match some name: "ad zo" finds
// only the person named Adam Zorn, since Eve Adler matches "ad" but not "zo". An empty query finds
// nobody.
TEST_F(AddressBook, NamesAreFoundAndComparedWithoutCaseOrAccents) {
    Ref<KABPerson> zoe = addPerson("Zoë", "Ångström");
    Ref<KABPerson> adam = addPerson("Adam", "Zorn");
    addPerson("Eve", "Adler");
    const std::pair<const char*, std::vector<std::string>> searches[] = {
        {"zoe", {"Zoë"}}, {"ang", {"Zoë"}}, {"ad", {"Adam", "Eve"}}, {"ad zo", {"Adam"}}, {"", {}}, {"x", {}}};
    for (const auto& [query, expected] : searches) {
        std::vector<std::string> found;
        Ref<NSArray> people = book->peopleWithName(ns(query));
        for (const Id& person : *people) found.push_back(as<KABPerson>(person)->firstName()->utf8());
        EXPECT_EQ(found, expected) << query;
    }
    // By first name the accented Z name sorts after Adam; by last name the accented A name sorts
    // before Zorn.
    EXPECT_EQ(zoe->compareByNameWithPersonUsingSortOrdering(adam, kABPersonSortByFirstName), NSOrderedDescending);
    EXPECT_EQ(zoe->compareByNameWithPersonUsingSortOrdering(adam, kABPersonSortByLastName), NSOrderedAscending);
    EXPECT_EQ(KABAddressBook::localizedLabel(kABPersonPhoneHomeFAXLabel)->utf8(), "home fax");
    // A label the book doesn't know is returned unchanged.
    EXPECT_EQ(KABAddressBook::localizedLabel(ns("custom"))->utf8(), "custom");
    EXPECT_EQ(KABPerson::localizedNameForProperty(kABPersonFirstNameProperty)->utf8(), "First");
    EXPECT_EQ(KABPerson::typeOfProperty(kABPersonDateProperty), kABMultiDateTimePropertyType);
}

// The first save happens before the other book's centre exists and is never reported; once the
// centre is asked for, the next save is. The notice carries no data, and the other book sees both
// new people only after a revert.
TEST_F(AddressBook, ASaveElsewhereIsNotifiedOnceTheCentreExists) {
    auto other = KABAddressBook::addressBook();
    std::vector<Ref<NSNotification>> heard;
    auto change = [&] {
        addPerson("New", "One");
        book->save();
        // Lets the queued change notice be delivered before the next step.
        advance(0);
    };
    change();  // nobody has asked for the other book's centre
    Id token = other->notificationCenter()->addObserverForName(KABAddressBookExternalChangeNotification, nullptr,
                                                               [&](const Ref<NSNotification>& n) { heard.push_back(n); });
    change();
    other->notificationCenter()->removeObserver(token);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0]->object(), other);
    EXPECT_EQ(heard[0]->userInfo()->count(), 0u);
    // Only notified: the other book sees the new people after a revert.
    EXPECT_EQ(other->personCount(), 0);
    other->revert();
    EXPECT_EQ(other->personCount(), 2);
}

// A database that a crash or a full disk damaged, or a named pipe in its place, is moved aside and a new
// one started.
TEST_F(AddressBook, AnUnreadableDatabaseIsMovedAside) {
    // Run once with a text file and once with a named pipe in the database's place. Each run must
    // start an empty book, move exactly one file aside, leave a regular database file after a
    // save, and log that the file could not be read.
    for (bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "no database");
        // The book is released before its folder is emptied and the database replaced.
        book.reset();
        std::filesystem::path folder = std::filesystem::path(databasePath()).parent_path();
        // Each run starts with an empty folder, so the count of moved-aside files is only this
        // run's.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
        if (pipe) {
            // A named pipe at the database path; a read from it would block, so the book must
            // treat it as unreadable.
            ASSERT_EQ(::mkfifo(databasePath().c_str(), 0600), 0);
        } else {
            std::ofstream(databasePath()) << "this is not a database, but somebody's data";
        }
        book = KABAddressBook::addressBook();
        EXPECT_EQ(book->personCount(), 0);
        addPerson("After", "Move");
        book->save();
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            // Only names with the moved-aside prefix are counted; the suffix after it may vary.
            if (entry.path().filename().string().starts_with("AddressBook.sqlitedb.unreadable-")) ++aside;
        }
        EXPECT_EQ(aside, 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(databasePath()));
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.back().find("could not be read"), std::string::npos);
    }
}

}  // namespace
