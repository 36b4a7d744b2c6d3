// The configuration file: found in the bundle, deciphered when the bundle gives a key, and the values
// given to the program at launch and the program's server address laid over it.
#include "Kestrel/AppFramework/Config/KAFConfig.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionCryptor.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/ServiceServer.h"

// ---------------------------------------------------------------------------------------------------
// The file.

Ref<NSURL> KAFConfig::fileURL() {
    Ref<KAFContext> ctx = context();
    Ref<NSBundle> bundle = ctx ? ctx->mainBundle() : NSBundle::mainBundle();
    Ref<NSString> baseName = as<NSString>(bundle->objectForInfoDictionaryKey(KAFConfigInfoDictionaryFileName));
    if (!baseName) baseName = ns("configuration");
    if (Ref<NSURL> enciphered = bundle->URLForResourceWithExtension(baseName, ns("png"))) return enciphered;
    return bundle->URLForResourceWithExtension(baseName, ns("plist"));
}

Ref<NSMutableDictionary> KAFConfig::fileDictionary() {
    // Made only when an assertion fails (K_ASSERT evaluates its message then).
    auto missing = [] {
        return NSString::stringWithFormat("No valid config file found- specify a file in Info.plist under '%@' or "
                                          "create '%@.%@' in your bundle",
                                          KAFConfigInfoDictionaryFileName, "configuration", "plist")
            ->utf8();
    };
    Ref<NSURL> url = fileURL();
    K_ASSERT(url, missing());
    Ref<NSString> path = url->path();
    Ref<NSMutableDictionary> root;
    if (path->hasSuffix("png")) {
        Ref<NSError> error;
        Ref<NSData> enciphered = NSData::dataWithContentsOfFile(path, &error);
        Ref<NSData> plain = enciphered ? decipherConfiguration(enciphered, &error) : nullptr;
        K_ASSERT(plain, error ? error->localizedDescription()->utf8() : missing());
        Id list = NSPropertyListSerialization::propertyListWithData(plain, NSPropertyListImmutable, nullptr, &error);
        K_ASSERT(list, error ? error->localizedDescription()->utf8() : missing());
        if (auto dictionary = as<NSDictionary>(list)) root = copyDeepMutable(dictionary);
    } else {
        // Read with mutable containers and leaves: the deep mutable copy that the reader works on.
        root = as<NSMutableDictionary>(
            NSPropertyListSerialization::propertyListWithContentsOfFile(path, NSPropertyListMutableContainersAndLeaves));
    }
    K_ASSERT(root, missing());
    return root;
}

namespace {

// The key text: 32 hexadecimal characters, the 16 bytes of an AES-128 key. nil for any other text.
Ref<NSData> keyBytes(const Ref<NSString>& text) {
    const std::string& hex = text->utf8();
    if (hex.size() != 32 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return nullptr;
    }
    auto bytes = NSMutableData::dataWithLength(16);
    for (size_t i = 0; i < 16; ++i) bytes->mutableBytes()[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

// The vector text's bytes, zero-padded to one AES block. nil for a text longer than a block.
Ref<NSData> vectorBytes(const Ref<NSString>& text) {
    const std::string& letters = text->utf8();
    if (letters.size() > 16) return nullptr;
    auto bytes = NSMutableData::dataWithLength(16);
    std::copy(letters.begin(), letters.end(), bytes->mutableBytes());
    return bytes;
}

}  // namespace

Ref<NSData> KAFConfig::decipherConfiguration(const Ref<NSData>& enciphered, Ref<NSError>* error) {
    // The key and vector are settings: the environment overrides the Info.plist.
    Ref<KAFContext> ctx = context();
    Ref<NSBundle> bundle = ctx ? ctx->mainBundle() : NSBundle::mainBundle();
    auto setting = [&](const char* variable, const Ref<NSString>& infoKey) -> Ref<NSString> {
        if (const char* value = std::getenv(variable); value && *value) return ns(value);
        return as<NSString>(bundle->objectForInfoDictionaryKey(infoKey));
    };
    Ref<NSString> key = setting("KAF_CONFIG_ENCRYPTION_KEY", KAFConfigEncryptionKeyInfoDictionaryKey);
    Ref<NSString> vector =
        setting("KAF_CONFIG_ENCRYPTION_IV", KAFConfigEncryptionInitializationVectorInfoDictionaryKey);
    Ref<NSData> keyData = key ? keyBytes(key) : nullptr;
    Ref<NSData> vectorData = vector ? vectorBytes(vector) : nullptr;
    if (!keyData || !vectorData) {
        if (error) {
            *error = NSError::errorWithDomain(
                NSCocoaErrorDomain, NSFileReadUnknownError,
                NSError::userInfoWithDescription(NSString::stringWithFormat(
                    "The enciphered configuration needs the Info.plist keys %@ (32 hexadecimal characters) and %@ "
                    "(at most 16 characters)",
                    KAFConfigEncryptionKeyInfoDictionaryKey, KAFConfigEncryptionInitializationVectorInfoDictionaryKey)));
        }
        return nullptr;
    }
    // AES-128 in CBC mode with PKCS#7 padding, through the library's symmetric cryptor.
    auto cryptor = make<KEncryptionSymmetricCryptor>();
    cryptor->init();
    cryptor->setValuesForOptions(nsdict({{KEncryptionCryptorOperationOption, KEncryptionCryptorOperationDecrypt},
                                         {KEncryptionSymmetricCryptorAlgorithmOption,
                                          KEncryptionSymmetricCryptorAlgorithmAES128},
                                         {KEncryptionSymmetricCryptorKeyOption, keyData},
                                         {KEncryptionSymmetricCryptorInitializationVectorOption, vectorData}}));
    return cryptor->cryptOngoingInputDataEndCrypt(enciphered, true, error);
}

namespace {
// Where the configuration holds the application's server address, which the program sets on the platform.
const Ref<NSString> kServerURLKeyPath = ns("KAF.application.server.URL");

// The program's option values, by key path, in the order they were given.
std::vector<std::pair<Ref<NSString>, Id>>& launchValues() {
    static std::vector<std::pair<Ref<NSString>, Id>> values;
    return values;
}
}  // namespace

void KAFConfig::setLaunchValueForKeyPath(const Id& value, const Ref<NSString>& keyPath) {
    launchValues().emplace_back(keyPath, value);
}

void KAFConfig::removeLaunchValues() { launchValues().clear(); }

Ref<KDictionaryFastAccessor> KAFConfig::fileDictionaryAccessor() {
    if (!fileDictionaryAccessor_) {
        fileDictionaryAccessor_ = KDictionaryFastAccessor::accessorWithDictionary(fileDictionary());
        for (const auto& [keyPath, value] : launchValues()) fileDictionaryAccessor_->setObjectForKeyPath(value, keyPath);
        // The server address is the platform's one setting, which the store sheet and the advertising
        // networks read too; the file's value stands only while the program has set none.
        if (Ref<NSURL> server = ServiceServer::URL()) {
            fileDictionaryAccessor_->setObjectForKeyPath(server->absoluteString(), kServerURLKeyPath);
        }
        // What a remote configuration is checked against: the configuration as shipped, before any write
        // or merge changes the loaded one in place.
        shippedConfiguration_ = copyDeepMutable(fileDictionaryAccessor_->dictionary());
    }
    return fileDictionaryAccessor_;
}
