// The keychain file (Library/keychain.plist) as the keychain reads it: whatever the file holds, a copy,
// an add and a delete answer a keychain status and never crash; a keychain of another version of the
// format is refused and left as it is, any other file that is no keychain is set aside (and removed here
// again), and a keychain that reads, or the empty one after the set-aside, takes a new item and gives its
// secret back.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Security/SecItem.h"

namespace {

constexpr const char* kKeychainName = "keychain_file";
// The key that sealed the seeds.
constexpr const char* kKey = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";

// Removes the files that earlier inputs left set aside beside the keychain.
void removeSetAsideKeychains(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path file(path);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ignored)) {
        if (entry.path().filename().string().starts_with(file.filename().string() + ".unreadable-")) {
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

int fuzzKeychainFile(const uint8_t* data, size_t size) {
    ::setenv("KESTREL_KEYCHAIN_KEY", kKey, 1);
    const std::string path = SecKeychainPath()->utf8();
    const std::string input(reinterpret_cast<const char*>(data), size);
    removeSetAsideKeychains(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

    Id result;
    OSStatus copied = SecItemCopyMatching(nsdict({{kSecClass, kSecClassGenericPassword},
                                                  {kSecMatchLimit, kSecMatchLimitAll},
                                                  {kSecReturnData, true},
                                                  {kSecReturnAttributes, true},
                                                  {kSecReturnPersistentRef, true}}),
                                          &result);
    FUZZ_CHECK(copied == errSecSuccess || copied == errSecItemNotFound || copied == errSecDecode ||
                   copied == errSecAuthFailed,
               kKeychainName, "an unexpected status " + std::to_string(copied));
    FUZZ_CHECK((copied == errSecSuccess) == (result != nullptr), kKeychainName, "a result without success, or none with it");

    auto probe = nsdict({{kSecClass, kSecClassGenericPassword}, {kSecAttrService, "fuzz.probe"},
                         {kSecAttrAccount, "probe"}});
    auto added = NSMutableDictionary::dictionaryWithDictionary(probe);
    added->setObjectForKey(NSData::dataWithBytes("probe secret", 12), kSecValueData);
    OSStatus add = SecItemAdd(added, nullptr);
    if (copied == errSecDecode) {
        FUZZ_CHECK(add == errSecDecode, kKeychainName, "an add to a keychain of another version did not fail");
        FUZZ_CHECK(contents(path) == input, kKeychainName, "a keychain of another version was changed");
        return 0;
    }
    FUZZ_CHECK(add == errSecSuccess || add == errSecDuplicateItem, kKeychainName, "a readable keychain refused an item");
    if (add == errSecSuccess) {
        auto query = NSMutableDictionary::dictionaryWithDictionary(probe);
        query->setObjectForKey(ns(true), kSecReturnData);
        FUZZ_CHECK(SecItemCopyMatching(query, &result) == errSecSuccess && result &&
                       result->isEqual(NSData::dataWithBytes("probe secret", 12)),
                   kKeychainName, "a new item's secret does not read back");
        FUZZ_CHECK(SecItemDelete(probe) == errSecSuccess, kKeychainName, "a new item does not delete");
    }
    return 0;
}
