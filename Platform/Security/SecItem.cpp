#include "Platform/Security/SecItem.h"

#include <fcntl.h>
#include <nettle/gcm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CommonCrypto/CommonRandom.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"

const Ref<NSString> kSecClass = ns("kSecClass");
const Ref<NSString> kSecClassGenericPassword = ns("kSecClassGenericPassword");
const Ref<NSString> kSecAttrService = ns("kSecAttrService");
const Ref<NSString> kSecAttrAccount = ns("kSecAttrAccount");
const Ref<NSString> kSecAttrGeneric = ns("kSecAttrGeneric");
const Ref<NSString> kSecValueData = ns("kSecValueData");
const Ref<NSString> kSecValuePersistentRef = ns("kSecValuePersistentRef");
const Ref<NSString> kSecReturnData = ns("kSecReturnData");
const Ref<NSString> kSecReturnAttributes = ns("kSecReturnAttributes");
const Ref<NSString> kSecReturnRef = ns("kSecReturnRef");
const Ref<NSString> kSecReturnPersistentRef = ns("kSecReturnPersistentRef");
const Ref<NSString> kSecMatchLimit = ns("kSecMatchLimit");
const Ref<NSString> kSecMatchLimitOne = ns("kSecMatchLimitOne");
const Ref<NSString> kSecMatchLimitAll = ns("kSecMatchLimitAll");

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = GCM_IV_SIZE;
constexpr size_t kTagSize = GCM_DIGEST_SIZE;
constexpr long long kFileVersion = 1;

using Bytes = std::vector<uint8_t>;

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

// The attributes that a query names; each must be equal for an item to match.
struct Match {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<Bytes> generic;

    bool matches(const Item& item) const {
        return (!service || item.service == service) && (!account || item.account == account) &&
               (!generic || item.generic == generic);
    }
};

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

bool readExactly(int fd, uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The key file: read when it exists (exactly the key's size, nothing more), else made once.
OSStatus keyFromFile(Bytes& key) {
    const std::string path = SecKeychainKeyPath()->utf8();
    key.assign(kKeySize, 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            uint8_t extra = 0;
            bool good = readExactly(fd, key.data(), kKeySize) && ::read(fd, &extra, 1) == 0;
            ::close(fd);
            if (good) return errSecSuccess;
            NSLog("The keychain key file %s is not a key of 32 bytes", path.c_str());
            return errSecNotAvailable;
        }
        if (errno != ENOENT) return errSecIO;
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // made meanwhile: read that one
            return errSecIO;
        }
        bool good = CCRandomGenerateBytes(key.data(), kKeySize) == kCCSuccess &&
                    writeAll(fd, key.data(), kKeySize) && ::fsync(fd) == 0;
        ::close(fd);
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

Bytes bytesOf(const Ref<NSData>& data) { return data->vector(); }

std::optional<unsigned long long> counter(const Id& value) {
    auto number = as<NSNumber>(value);
    if (!number || number->isBoolean() || number->doubleValue() < 0 ||
        number->doubleValue() != static_cast<double>(number->unsignedLongLongValue())) {
        return std::nullopt;
    }
    return number->unsignedLongLongValue();
}

// The file's property list: {"version": 1, "nextID": n, "items": [{"service", "account", "generic",
// "ID", "nonce", "sealed"}, ...]}. Anything else is errSecDecode.
OSStatus decodeStore(const Ref<NSData>& data, Store& store) {
    Ref<NSError> error;
    auto root = as<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &error));
    if (!root) return errSecDecode;
    std::optional<unsigned long long> version = counter(root->objectForKey("version"));
    std::optional<unsigned long long> next = counter(root->objectForKey("nextID"));
    auto items = as<NSArray>(root->objectForKey("items"));
    if (!version || *version != kFileVersion || !next || !items) return errSecDecode;
    store.nextIdentifier = *next;
    store.items.clear();
    for (NSUInteger i = 0; i < items->count(); ++i) {
        auto entry = as<NSDictionary>(items->objectAtIndex(i));
        if (!entry) return errSecDecode;
        Item item;
        Id service = entry->objectForKey("service"), account = entry->objectForKey("account"),
           generic = entry->objectForKey("generic");
        if (service && !as<NSString>(service)) return errSecDecode;
        if (account && !as<NSString>(account)) return errSecDecode;
        if (generic && !as<NSData>(generic)) return errSecDecode;
        if (service) item.service = as<NSString>(service)->utf8();
        if (account) item.account = as<NSString>(account)->utf8();
        if (generic) item.generic = bytesOf(as<NSData>(generic));
        std::optional<unsigned long long> identifier = counter(entry->objectForKey("ID"));
        auto nonce = as<NSData>(entry->objectForKey("nonce"));
        auto sealed = as<NSData>(entry->objectForKey("sealed"));
        if (!identifier || *identifier >= store.nextIdentifier || !nonce || nonce->length() != kNonceSize ||
            !sealed || sealed->length() < kTagSize) {
            return errSecDecode;
        }
        item.identifier = *identifier;
        item.nonce = bytesOf(nonce);
        item.sealed = bytesOf(sealed);
        store.items.push_back(std::move(item));
    }
    return errSecSuccess;
}

// Reads the file; a missing file is an empty keychain. A file that is not a keychain file stays as it is.
OSStatus readStore(Store& store) {
    const std::string path = SecKeychainPath()->utf8();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? errSecSuccess : errSecIO;
    Ref<NSData> data = NSData::dataWithContentsOfFile(ns(path));
    if (!data) return errSecIO;
    OSStatus status = decodeStore(data, store);
    if (status != errSecSuccess) NSLog("The keychain file %s is not a keychain; it is left as it is", path.c_str());
    return status;
}

// Writes the whole file anew: a new file of mode 0600 beside the old one, then renamed over it.
OSStatus writeStore(const Store& store) {
    auto items = NSMutableArray::array();
    for (const Item& item : store.items) {
        auto entry = NSMutableDictionary::dictionary();
        if (item.service) entry->setObjectForKey(ns(*item.service), ns("service"));
        if (item.account) entry->setObjectForKey(ns(*item.account), ns("account"));
        if (item.generic) entry->setObjectForKey(NSData::dataWithVector(*item.generic), ns("generic"));
        entry->setObjectForKey(NSNumber::numberWithUnsignedLongLong(item.identifier), ns("ID"));
        entry->setObjectForKey(NSData::dataWithVector(item.nonce), ns("nonce"));
        entry->setObjectForKey(NSData::dataWithVector(item.sealed), ns("sealed"));
        items->addObject(entry);
    }
    auto root = NSMutableDictionary::dictionary();
    root->setObjectForKey(NSNumber::numberWithLongLong(kFileVersion), ns("version"));
    root->setObjectForKey(NSNumber::numberWithUnsignedLongLong(store.nextIdentifier), ns("nextID"));
    root->setObjectForKey(items, ns("items"));
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList(root, NSPropertyListBinaryFormat_v1_0, &error);
    if (!data) return errSecIO;

    const std::string path = SecKeychainPath()->utf8();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());  // mode 0600
    if (fd < 0) return errSecIO;
    bool good = writeAll(fd, data->bytes(), data->length()) && ::fsync(fd) == 0;
    good = ::close(fd) == 0 && good;
    if (!good || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return errSecIO;
    }
    return errSecSuccess;
}

// The class (which must be the generic password) and the attributes of a query or of a new item.
OSStatus readMatch(const Ref<NSDictionary>& query, Match& match) {
    if (!query) return errSecParam;
    auto itemClass = as<NSString>(query->objectForKey(kSecClass));
    if (!itemClass || !itemClass->isEqualToString(kSecClassGenericPassword)) return errSecParam;
    Id service = query->objectForKey(kSecAttrService), account = query->objectForKey(kSecAttrAccount),
       generic = query->objectForKey(kSecAttrGeneric);
    if ((service && !as<NSString>(service)) || (account && !as<NSString>(account)) ||
        (generic && !as<NSData>(generic))) {
        return errSecParam;
    }
    if (service) match.service = as<NSString>(service)->utf8();
    if (account) match.account = as<NSString>(account)->utf8();
    if (generic) match.generic = bytesOf(as<NSData>(generic));
    return errSecSuccess;
}

bool flag(const Ref<NSDictionary>& query, const Ref<NSString>& key) {
    auto number = as<NSNumber>(query->objectForKey(key));
    return number && number->boolValue();
}

Ref<NSData> persistentReference(const Item& item) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(item.identifier >> (56 - 8 * i));
    return NSData::dataWithBytes(bytes, sizeof bytes);
}

}  // namespace

Ref<NSString> SecKeychainPath() { return ns(ApplicationHome::libraryPath() + "/keychain.plist"); }

Ref<NSString> SecKeychainKeyPath() { return ns(ApplicationHome::libraryPath() + "/keychain.key"); }

OSStatus SecItemAdd(const Ref<NSDictionary>& attributes, Id* result) {
    if (result) *result = nullptr;
    Match match;
    if (OSStatus status = readMatch(attributes, match); status != errSecSuccess) return status;
    auto secret = as<NSData>(attributes->objectForKey(kSecValueData));
    if (!secret) return errSecParam;
    std::lock_guard lock(keychainMutex());
    Store store;
    if (OSStatus status = readStore(store); status != errSecSuccess) return status;
    for (const Item& item : store.items) {
        if (item.service == match.service && item.account == match.account) return errSecDuplicateItem;
    }
    Bytes key;
    if (OSStatus status = keychainKey(key); status != errSecSuccess) return status;
    Item item;
    item.service = match.service;
    item.account = match.account;
    item.generic = match.generic;
    item.identifier = store.nextIdentifier++;
    OSStatus status = seal(item, bytesOf(secret), key);
    std::fill(key.begin(), key.end(), 0);
    if (status != errSecSuccess) return status;
    store.items.push_back(std::move(item));
    return writeStore(store);
}

OSStatus SecItemCopyMatching(const Ref<NSDictionary>& query, Id* result) {
    if (result) *result = nullptr;
    Match match;
    if (OSStatus status = readMatch(query, match); status != errSecSuccess) return status;
    Id limit = query->objectForKey(kSecMatchLimit);
    if (limit && !limit->isEqual(kSecMatchLimitOne) && !limit->isEqual(kSecMatchLimitAll)) return errSecParam;
    bool all = limit && limit->isEqual(kSecMatchLimitAll);
    bool wantData = flag(query, kSecReturnData), wantAttributes = flag(query, kSecReturnAttributes),
         wantPersistent = flag(query, kSecReturnPersistentRef);

    std::lock_guard lock(keychainMutex());
    Store store;
    if (OSStatus status = readStore(store); status != errSecSuccess) return status;
    std::vector<const Item*> found;
    for (const Item& item : store.items) {
        if (!match.matches(item)) continue;
        found.push_back(&item);
        if (!all) break;
    }
    if (found.empty()) return errSecItemNotFound;

    Bytes key;
    if (wantData) {
        if (OSStatus status = keychainKey(key); status != errSecSuccess) return status;
    }
    auto answers = NSMutableArray::array();
    for (const Item* item : found) {
        Ref<NSData> data;
        if (wantData) {
            Bytes secret;
            if (OSStatus status = openSealed(*item, key, secret); status != errSecSuccess) {
                std::fill(key.begin(), key.end(), 0);
                return status;
            }
            data = NSData::dataWithVector(std::move(secret));
        }
        if (!wantAttributes && !wantPersistent) {
            if (data) answers->addObject(data);
            continue;
        }
        auto entry = NSMutableDictionary::dictionary();
        if (wantAttributes) {
            entry->setObjectForKey(kSecClassGenericPassword, kSecClass);
            if (item->service) entry->setObjectForKey(ns(*item->service), kSecAttrService);
            if (item->account) entry->setObjectForKey(ns(*item->account), kSecAttrAccount);
            if (item->generic) entry->setObjectForKey(NSData::dataWithVector(*item->generic), kSecAttrGeneric);
        }
        if (data) entry->setObjectForKey(data, kSecValueData);
        if (wantPersistent) entry->setObjectForKey(persistentReference(*item), kSecValuePersistentRef);
        answers->addObject(entry);
    }
    std::fill(key.begin(), key.end(), 0);
    if (result && answers->count() > 0) *result = all ? Id(answers) : answers->objectAtIndex(0);
    return errSecSuccess;
}

OSStatus SecItemDelete(const Ref<NSDictionary>& query) {
    Match match;
    if (OSStatus status = readMatch(query, match); status != errSecSuccess) return status;
    std::lock_guard lock(keychainMutex());
    Store store;
    if (OSStatus status = readStore(store); status != errSecSuccess) return status;
    size_t before = store.items.size();
    std::erase_if(store.items, [&match](const Item& item) { return match.matches(item); });
    if (store.items.size() == before) return errSecItemNotFound;
    return writeStore(store);
}
