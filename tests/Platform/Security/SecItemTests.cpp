/*
 * Tests the keychain calls against the files they keep under each test's temporary home. It covers
 * adding, matching, updating and deleting generic passwords and the status each call answers, and
 * the modes and contents of the keychain and key files. It also covers sealing under a key given
 * by an environment variable, and how a damaged or foreign-version file is handled. Several tests
 * edit the stored property list by hand to see what the calls then refuse.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Security/SecItem.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

const char* kKey = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";

// Takes exactly the string's bytes, with no terminator, so expected secrets compare equal to the
// data the keychain returns.
Ref<NSData> keychainBytes(const std::string& text) { return NSData::dataWithBytes(text.data(), text.size()); }

Ref<NSDictionary> item(const char* service, const char* account, const std::string& secret) {
    return nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrService, service}, {kSecAttrAccount, account},
                   {kSecValueData, keychainBytes(secret)}});
}

// Asks for the secret's data. With no account the query matches every account of the service,
// which lets one delete remove all of a service's items.
Ref<NSDictionary> query(const char* service, const char* account = nullptr) {
    auto q = nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrService, service}, {kSecReturnData, true}});
    if (account) q->setObjectForKey(ns(account), kSecAttrAccount);
    return q;
}

// Reads the whole file as raw bytes. A missing file gives an empty string, because the stream
// fails and the two iterators meet at once.
std::string fileText(const Ref<NSString>& path) {
    std::ifstream file(path->utf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Only the permission bits are kept. The result is 0 when stat fails, which the key-setting test
// reads as no key file.
unsigned mode(const Ref<NSString>& path) {
    struct stat info {};
    return ::stat(path->utf8().c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Sets the key setting's environment variable for one test, and removes it afterwards.
struct KeySetting {
    // Overwrites any existing value. The destructor removes it, so the key file is used again once
    // the scope ends.
    explicit KeySetting(const char* key) { ::setenv("KESTREL_KEYCHAIN_KEY", key, 1); }
    ~KeySetting() { ::unsetenv("KESTREL_KEYCHAIN_KEY"); }
};

TEST(SecItem, AddCopyDeleteAnswerTheStatusCodes) {
    TestEnvironment environment;
    Id result;
    EXPECT_EQ(SecItemCopyMatching(query("mail"), &result), errSecItemNotFound);
    EXPECT_EQ(SecItemDelete(query("mail")), errSecItemNotFound);
    ASSERT_EQ(SecItemAdd(item("mail", "ann", "first secret"), nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd(item("mail", "bob", "second secret"), nullptr), errSecSuccess);
    ASSERT_EQ(SecItemAdd(item("web", "ann", "third secret"), nullptr), errSecSuccess);
    // Service and account together identify an item: the same pair with a different secret is a
    // duplicate.
    EXPECT_EQ(SecItemAdd(item("mail", "ann", "again"), nullptr), errSecDuplicateItem);

    EXPECT_EQ(SecItemCopyMatching(query("mail", "bob"), &result), errSecSuccess);
    EXPECT_TRUE(result->isEqual(keychainBytes("second secret")));

    // Every match, with its attributes and a persistent reference of its own.
    auto all = NSMutableDictionary::dictionaryWithDictionary(query("mail"));
    all->setObjectForKey(kSecMatchLimitAll, kSecMatchLimit);
    all->setObjectForKey(ns(true), kSecReturnAttributes);
    all->setObjectForKey(ns(true), kSecReturnPersistentRef);
    ASSERT_EQ(SecItemCopyMatching(all, &result), errSecSuccess);
    auto found = as<NSArray>(result);
    ASSERT_EQ(found->count(), 2u);
    auto second = as<NSDictionary>(found->objectAtIndex(1));
    EXPECT_TRUE(second->objectForKey(kSecAttrAccount)->isEqual(ns("bob")));
    EXPECT_TRUE(second->objectForKey(kSecValueData)->isEqual(keychainBytes("second secret")));
    EXPECT_FALSE(second->objectForKey(kSecValuePersistentRef)->isEqual(
        as<NSDictionary>(found->objectAtIndex(0))->objectForKey(kSecValuePersistentRef)));

    EXPECT_EQ(SecItemDelete(query("mail")), errSecSuccess);
    EXPECT_EQ(SecItemCopyMatching(query("mail"), &result), errSecItemNotFound);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(SecItemCopyMatching(query("web"), &result), errSecSuccess);

    // Queries the keychain does not take.
    EXPECT_EQ(SecItemAdd(nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrAccount, "x"}}), nullptr), errSecParam);
    EXPECT_EQ(SecItemCopyMatching(nsdict({{kSecClass, "kSecClassInternetPassword"}}), &result), errSecParam);
    EXPECT_EQ(SecItemCopyMatching(nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrAccount, 5}}), &result),
              errSecParam);
}

TEST(SecItem, AnUpdateReplacesTheSecretInPlaceOrKeepsTheOldOne) {
    TestEnvironment environment;
    auto update = [](const std::string& secret) { return nsdict({{kSecValueData, keychainBytes(secret)}}); };
    // Returns the item's persistent reference, or null when nothing matches. The status is not
    // checked, because a missing entry already shows as null.
    auto reference = [](const char* account) {
        auto q = NSMutableDictionary::dictionaryWithDictionary(query("mail", account));
        q->setObjectForKey(ns(true), kSecReturnPersistentRef);
        Id result;
        SecItemCopyMatching(q, &result);
        auto entry = as<NSDictionary>(result);
        return entry ? entry->objectForKey(kSecValuePersistentRef) : nullptr;
    };
    EXPECT_EQ(SecItemUpdate(query("mail", "ann"), update("x")), errSecItemNotFound);
    ASSERT_EQ(SecItemUpdateOrAdd(query("mail", "ann"), keychainBytes("first")), errSecSuccess);  // added
    Id before = reference("ann");
    ASSERT_EQ(SecItemUpdateOrAdd(query("mail", "ann"), keychainBytes("second")), errSecSuccess);
    Id result;
    ASSERT_EQ(SecItemCopyMatching(query("mail", "ann"), &result), errSecSuccess);
    EXPECT_TRUE(result->isEqual(keychainBytes("second")));
    // An equal persistent reference after the second call shows the secret was replaced in the
    // existing item rather than a new item being added.
    EXPECT_TRUE(reference("ann")->isEqual(before));  // the same item

    // Only the secret is updated; a key that cannot seal leaves the item as it was.
    EXPECT_EQ(SecItemUpdate(query("mail", "ann"), nsdict({{kSecValueData, keychainBytes("x")}, {kSecAttrAccount, "bob"}})),
              errSecParam);
    EXPECT_EQ(SecItemUpdate(query("mail", "ann"), nsdict({})), errSecParam);
    {
        // A setting that is not a key makes the call answer errSecNotAvailable and leaves the item
        // untouched: once the scope ends, the key file opens it again and still gives the second
        // secret.
        KeySetting setting("not a key");
        EXPECT_EQ(SecItemUpdateOrAdd(query("mail", "ann"), keychainBytes("third")), errSecNotAvailable);
    }
    ASSERT_EQ(SecItemCopyMatching(query("mail", "ann"), &result), errSecSuccess);
    EXPECT_TRUE(result->isEqual(keychainBytes("second")));
}

TEST(SecItem, TheFilesAreTheOwnersOnlyAndTheSecretIsSealed) {
    TestEnvironment environment;
    const std::string secret = "correct horse battery staple";
    ASSERT_EQ(SecItemAdd(item("mail", "ann", secret), nullptr), errSecSuccess);
    EXPECT_EQ(mode(SecKeychainPath()), 0600u);
    EXPECT_EQ(mode(SecKeychainKeyPath()), 0600u);
    std::string file = fileText(SecKeychainPath());
    EXPECT_NE(file.find("ann"), std::string::npos);  // attributes stay readable
    EXPECT_EQ(file.find(secret), std::string::npos);
    EXPECT_EQ(file.find("horse"), std::string::npos);

    // The key file is made once and kept: a second item and the first both read back under it.
    std::string key = fileText(SecKeychainKeyPath());
    EXPECT_EQ(key.size(), 32u);
    ASSERT_EQ(SecItemAdd(item("mail", "bob", "other"), nullptr), errSecSuccess);
    EXPECT_EQ(fileText(SecKeychainKeyPath()), key);
    Id result;
    EXPECT_EQ(SecItemCopyMatching(query("mail", "ann"), &result), errSecSuccess);
    EXPECT_TRUE(result->isEqual(keychainBytes(secret)));
}

TEST(SecItem, TheKeySettingSealsAndAnotherKeyOrAMovedSecretDoesNotOpen) {
    TestEnvironment environment;
    {
        KeySetting setting(kKey);
        ASSERT_EQ(SecItemAdd(item("mail", "ann", "ann's"), nullptr), errSecSuccess);
        ASSERT_EQ(SecItemAdd(item("mail", "bob", "bob's"), nullptr), errSecSuccess);
        EXPECT_EQ(mode(SecKeychainKeyPath()), 0u);  // no key file with a key setting
    }
    Id result;
    // Without the setting, the key file's new key opens nothing; the attributes still match.
    EXPECT_EQ(SecItemCopyMatching(query("mail", "ann"), &result), errSecAuthFailed);
    // This query asks for no data and names no service, yet it still succeeds: matching on
    // attributes works while the secrets cannot be opened.
    EXPECT_EQ(SecItemCopyMatching(nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrAccount, "ann"}}), &result),
              errSecSuccess);
    {
        KeySetting setting("not a key");
        // A setting that is not a key answers errSecNotAvailable, which is distinct from
        // errSecAuthFailed for a valid key that does not open the item.
        EXPECT_EQ(SecItemCopyMatching(query("mail", "ann"), &result), errSecNotAvailable);
    }

    // Bob's sealed secret copied into Ann's item fails its tag: the attributes are sealed with it.
    auto root = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        NSData::dataWithContentsOfFile(SecKeychainPath()), NSPropertyListMutableContainersAndLeaves, nullptr, nullptr));
    auto items = as<NSArray>(root->objectForKey("items"));
    auto ann = as<NSMutableDictionary>(items->objectAtIndex(0));
    auto bob = as<NSDictionary>(items->objectAtIndex(1));
    // Only Ann's nonce and sealed data are replaced. Her attributes stay, and Bob's entry is left
    // whole, so his item still opens.
    ann->setObjectForKey(bob->objectForKey("nonce"), ns("nonce"));
    ann->setObjectForKey(bob->objectForKey("sealed"), ns("sealed"));
    ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFile(root, SecKeychainPath(),
                                                                     NSPropertyListBinaryFormat_v1_0, true));
    KeySetting setting(kKey);
    EXPECT_EQ(SecItemCopyMatching(query("mail", "bob"), &result), errSecSuccess);
    EXPECT_EQ(SecItemCopyMatching(query("mail", "ann"), &result), errSecAuthFailed);
}

// A keychain of another version of the format is not this one's to replace: it is refused and kept. A
// file that is no keychain at all (a crash, a full disk, anything standing at its name) is set aside, and
// the keychain starts empty.
TEST(SecItem, AFileOfAnotherVersionIsKeptAndADamagedOneSetAside) {
    TestEnvironment environment;
    const std::string path = SecKeychainPath()->utf8();
    // Same layout as a keychain but marked version 2. Every call refuses it with errSecDecode, and
    // the file stays byte for byte as written.
    const std::string otherVersion =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>version</key><integer>2</integer>"
        "<key>nextID</key><integer>1</integer><key>items</key><array/></dict></plist>";
    std::ofstream(path, std::ios::binary) << otherVersion;
    Id result;
    EXPECT_EQ(SecItemCopyMatching(query("mail"), &result), errSecDecode);
    EXPECT_EQ(SecItemAdd(item("mail", "ann", "secret"), nullptr), errSecDecode);
    EXPECT_EQ(SecItemDelete(query("mail")), errSecDecode);
    EXPECT_EQ(fileText(SecKeychainPath()), otherVersion);

    // Three cases: text that is no property list, a property list whose root is an array, and a
    // version 1 keychain whose only item carries nothing but an ID, a nonce and sealed data.
    const std::vector<std::string> damaged = {
        "not a property list",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>version</key><integer>1</integer>"
        "<key>nextID</key><integer>1</integer><key>items</key><array><dict><key>ID</key><integer>0</integer>"
        "<key>nonce</key><data>AAAA</data><key>sealed</key><data>AAAA</data></dict></array></dict></plist>",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        // Library is emptied and made again each round, so the only set-aside file found is this
        // round's and the new keychain starts afresh.
        std::filesystem::remove_all(environment.home().home() + "/Library");
        std::filesystem::create_directories(environment.home().home() + "/Library");
        std::ofstream(path, std::ios::binary) << text;
        // A damaged file reads as an empty keychain: nothing is found, and an add then succeeds
        // with a new keychain.
        EXPECT_EQ(SecItemCopyMatching(query("mail"), &result), errSecItemNotFound);
        ASSERT_EQ(SecItemAdd(item("mail", "ann", "secret"), nullptr), errSecSuccess);
        EXPECT_EQ(SecItemCopyMatching(query("mail", "ann"), &result), errSecSuccess);
        // The damaged file lies beside the new keychain as it was.
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(environment.home().home() + "/Library")) {
            // Set-aside files are those whose name starts with this prefix. Exactly one must be
            // found, and it must hold the damaged text unchanged.
            if (entry.path().filename().string().starts_with("keychain.plist.unreadable-")) {
                aside.push_back(fileText(ns(entry.path().string())));
            }
        }
        EXPECT_EQ(aside, std::vector<std::string>{text});
    }
}

}  // namespace
