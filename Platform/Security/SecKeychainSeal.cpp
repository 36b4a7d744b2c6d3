// The keychain's key (from its own file, or from the setting) and the sealing of secrets with AES-GCM.
#include "Platform/Security/SecKeychainFile.h"

#include <fcntl.h>
#include <nettle/gcm.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Platform/CommonCrypto/CommonRandom.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/DescriptorWrite.h"

namespace sec_keychain {

static_assert(kNonceSize == GCM_IV_SIZE && kTagSize == GCM_DIGEST_SIZE);

std::mutex& keychainMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Bytes> hexBytes(const std::string& text) {
    if (text.size() != 2 * kKeySize) return std::nullopt;
    Bytes bytes(kKeySize);
    for (size_t i = 0; i < kKeySize; ++i) {
        unsigned value = 0;
        for (char c : {text[2 * i], text[2 * i + 1]}) {
            int digit = (c >= '0' && c <= '9') ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
    return bytes;
}

// The key file: read when it holds a key (exactly the key's size), else made once. A file that holds no
// key is set aside and a new key made: the items sealed under the old one no longer open
// (errSecAuthFailed) until they are written anew.
OSStatus keyFromFile(Bytes& key) {
    const std::string path = SecKeychainKeyPath()->utf8();
    KeptFile file(path, kKeySize, "The keychain's key");
    key.assign(kKeySize, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool unavailable = false;
        if (Ref<NSData> kept = file.read(&unavailable)) {
            if (kept->length() == kKeySize) {
                std::memcpy(key.data(), kept->bytes(), kKeySize);
                return errSecSuccess;
            }
            file.setAside("it is not a key of " + std::to_string(kKeySize) + " bytes");
        } else if (unavailable) {
            return errSecIO;  // a key that cannot be read now is not replaced: its items would no longer open
        }
        ApplicationHome::makeFolder(std::filesystem::path(path).parent_path().string());
        // Made only where nothing stands: a file that could not be set aside is never opened.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // made meanwhile: read that one
            return errSecIO;
        }
        bool good = CCRandomGenerateBytes(key.data(), kKeySize) == kCCSuccess &&
                    writeAllBytes(fd, key.data(), kKeySize) == 0 && ::fsync(fd) == 0;
        good = ::close(fd) == 0 && good;
        if (good) return errSecSuccess;
        ::unlink(path.c_str());
        return errSecIO;
    }
    return errSecIO;
}

OSStatus keychainKey(Bytes& key) {
    Ref<NSString> setting;
    if (const char* value = std::getenv("KESTREL_KEYCHAIN_KEY"); value && *value) {
        setting = ns(value);
    } else if (Ref<NSBundle> bundle = NSBundle::mainBundle()) {
        setting = as<NSString>(bundle->objectForInfoDictionaryKey(ns("KeychainEncryptionKey")));
    }
    if (!setting) return keyFromFile(key);
    std::optional<Bytes> bytes = hexBytes(setting->utf8());
    if (!bytes) {
        NSLog("The keychain key setting is not 64 hexadecimal characters");
        return errSecNotAvailable;
    }
    key = std::move(*bytes);
    return errSecSuccess;
}

// What the tag authenticates beside the secret: the item's class, attributes and identifier, each field
// marked present or absent and length-prefixed.
Bytes associatedData(const Item& item) {
    Bytes out = {'g', 'e', 'n', 'p'};
    auto field = [&out](const uint8_t* bytes, size_t length, bool present) {
        out.push_back(present ? 1 : 0);
        for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(uint64_t(length) >> shift));
        out.insert(out.end(), bytes, bytes + length);
    };
    auto text = [&field](const std::optional<std::string>& value) {
        field(value ? reinterpret_cast<const uint8_t*>(value->data()) : nullptr, value ? value->size() : 0,
              value.has_value());
    };
    text(item.service);
    text(item.account);
    field(item.generic ? item.generic->data() : nullptr, item.generic ? item.generic->size() : 0,
          item.generic.has_value());
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(item.identifier >> shift));
    return out;
}

OSStatus seal(Item& item, const Bytes& secret, const Bytes& key) {
    item.nonce.assign(kNonceSize, 0);
    if (CCRandomGenerateBytes(item.nonce.data(), kNonceSize) != kCCSuccess) return errSecIO;
    Bytes aad = associatedData(item);
    gcm_aes256_ctx context;
    gcm_aes256_set_key(&context, key.data());
    gcm_aes256_set_iv(&context, kNonceSize, item.nonce.data());
    gcm_aes256_update(&context, aad.size(), aad.data());
    item.sealed.assign(secret.size() + kTagSize, 0);
    gcm_aes256_encrypt(&context, secret.size(), item.sealed.data(), secret.data());
    gcm_aes256_digest(&context, kTagSize, item.sealed.data() + secret.size());
    std::memset(&context, 0, sizeof context);
    return errSecSuccess;
}

OSStatus openSealed(const Item& item, const Bytes& key, Bytes& secret) {
    size_t length = item.sealed.size() - kTagSize;
    Bytes aad = associatedData(item);
    gcm_aes256_ctx context;
    gcm_aes256_set_key(&context, key.data());
    gcm_aes256_set_iv(&context, kNonceSize, item.nonce.data());
    gcm_aes256_update(&context, aad.size(), aad.data());
    secret.assign(length, 0);
    gcm_aes256_decrypt(&context, length, secret.data(), item.sealed.data());
    uint8_t tag[kTagSize];
    gcm_aes256_digest(&context, kTagSize, tag);
    std::memset(&context, 0, sizeof context);
    uint8_t difference = 0;
    for (size_t i = 0; i < kTagSize; ++i) difference |= tag[i] ^ item.sealed[length + i];
    if (difference) {
        std::fill(secret.begin(), secret.end(), 0);
        secret.clear();
        return errSecAuthFailed;
    }
    return errSecSuccess;
}

}  // namespace sec_keychain
