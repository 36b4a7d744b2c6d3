// The keychain's file, private to the keychain functions: the items as the file keeps them (attributes in the
// clear, the secret sealed with AES-GCM under the key in its own file), read and written whole under one lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/KeptFile.h"
#include "Platform/Security/SecItem.h"

namespace sec_keychain {

using Bytes = std::vector<uint8_t>;

constexpr long long kFileVersion = 1;  // of the file's format
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;  // AES-GCM's nonce
constexpr size_t kTagSize = 16;    // and tag
// The most bytes of the keychain's file: thousands of items, far more than an application keeps.
constexpr size_t kKeychainFileLimit = size_t(16) << 20;

// One item as the file keeps it: the attributes in the clear, the secret sealed.
struct Item {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<Bytes> generic;
    unsigned long long identifier = 0;
    Bytes nonce;
    Bytes sealed;  // the secret's ciphertext followed by the tag
};

struct Store {
    unsigned long long nextIdentifier = 1;
    std::vector<Item> items;
};

// Held around every read-modify-write of the file.
std::mutex& keychainMutex();
// The key, read from its file or made once.
OSStatus keychainKey(Bytes& key);
// Seals the secret into the item (a fresh nonce; the tag covers the item's attributes).
OSStatus seal(Item& item, const Bytes& secret, const Bytes& key);
// Opens the item's sealed secret; a tag that does not verify is errSecDecode.
OSStatus openSealed(const Item& item, const Bytes& key, Bytes& secret);
// The keychain's file, kept in the Library.
KeptFile keychainFile();
// Reads the file; a missing file, or one set aside as no keychain, is an empty keychain.
OSStatus readStore(Store& store);
// Writes the whole file anew, atomically.
OSStatus writeStore(const Store& store);

}  // namespace sec_keychain
