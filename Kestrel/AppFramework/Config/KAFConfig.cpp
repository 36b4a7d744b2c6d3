#include "Kestrel/AppFramework/Config/KAFConfig.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionCryptor.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserDefaults.h"

const Ref<NSString> KAFConfigInfoDictionaryFileName = ns("KAFConfigInfoDictionaryFileName");
const Ref<NSString> KAFConfigEncryptionKeyInfoDictionaryKey = ns("KAFConfigEncryptionKey");
const Ref<NSString> KAFConfigEncryptionInitializationVectorInfoDictionaryKey = ns("KAFConfigEncryptionInitializationVector");

K_DEFINE_CLASS(KAFConfig)

namespace {

const Ref<NSString> kDefaultsKey = ns("$_defaultsKeyPath");
constexpr std::string_view kSeparator = ".";
constexpr std::string_view kDoubleSeparator = "..";
constexpr std::string_view kInfoReferenceOpening = "$${";
constexpr std::string_view kReferenceOpening = "${";
constexpr std::string_view kReferenceClosing = "}";
// More replacements than this in one text can only come from a value that refers to itself.
constexpr int kMaximumReplacements = 1000;

// Counts one level of reference resolution for the lifetime of the guard; the end of the outermost
// read clears what the read kept.
class DepthGuard {
public:
    DepthGuard(int& depth, std::function<void()> clear) : depth_(depth), clear_(std::move(clear)) { ++depth_; }
    ~DepthGuard() {
        if (--depth_ == 0) clear_();
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
    std::function<void()> clear_;
};

Ref<NSString> childPath(const Ref<NSString>& path, const Ref<NSString>& key) {
    return NSString::stringWithFormat("%@%s%@", path, kSeparator, key);
}

Ref<NSString> childPath(const Ref<NSString>& path, NSUInteger index) {
    return NSString::stringWithFormat("%@%s%lu", path, kSeparator, index);
}

}  // namespace

void KAFConfig::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    useDefaultsReferences_ = false;
    useInternalReferences_ = false;
    returnNilObjects_ = false;
}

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
    }
    return fileDictionaryAccessor_;
}

// ---------------------------------------------------------------------------------------------------
// Reading and writing.

bool KAFConfig::hasObjectForKeyPath(const Ref<NSString>& keyPath) {
    return fileDictionaryAccessor()->objectForKeyPath(keyPath) != nullptr;
}

Id KAFConfig::objectForKeyPath(const Ref<NSString>& keyPath) {
    // Every setting is read here, many times over: the accessor is used without copying its reference.
    if (!fileDictionaryAccessor_) fileDictionaryAccessor();
    Id value = fileDictionaryAccessor_->objectForKeyPath(keyPath);
    if (!value) {
        if (!returnNilObjects_) {
            KInvalidArgumentException::exceptionWithArgumentName("keyPath", keyPath, this, "objectForKeyPath:", nullptr)
                .raise();
        }
        return nullptr;
    }
    if (!useDefaultsReferences_ && !useInternalReferences_) return value;
    // Plain numbers, dates and data carry no reference; a string without "${" carries none either.
    auto* text = value->stringStorage();
    bool container = value->isKindOf<NSDictionary>() || value->isKindOf<NSArray>();
    if (!container && (!text || text->find(kReferenceOpening) == std::string::npos)) return value;

    DepthGuard guard(referenceDepth_, [this] {
        referenceFailed_ = false;
        expandedLength_ = 0;
        resolvedReads_.clear();
    });
    if (referenceDepth_ > kMaximumReferenceDepth) {
        reportConfigurationError(NSString::stringWithFormat(
            "The configuration's references at %@ loop or nest deeper than %d levels", keyPath,
            kMaximumReferenceDepth));
        return nullptr;
    }
    if (referenceFailed_) return nullptr;
    // Within one read a path resolves to the same value every time: it is resolved once, and each
    // further use counts what resolving it expanded.
    if (auto resolved = resolvedReads_.find(keyPath->utf8()); resolved != resolvedReads_.end()) {
        return expand(resolved->second.expanded, keyPath) ? resolved->second.value : nullptr;
    }
    const NSUInteger expandedBefore = expandedLength_;
    if (useDefaultsReferences_ && value->isKindOf<NSDictionary>()) {
        value = objectByReferencingDefaultsInObjectAtKeyPath(value, keyPath);
    }
    if (useInternalReferences_ && value) value = objectByReplacingInternalReferencesInObjectAtKeyPath(value, keyPath);
    if (referenceFailed_) return nullptr;
    resolvedReads_[keyPath->utf8()] = {value, expandedLength_ - expandedBefore};
    return value;
}

Id KAFConfig::objectForKeyPathRelativeToPath(const Ref<NSString>& keyPath, const Ref<NSString>& basePath) {
    return objectForKeyPath(resolvedKeyPathForKeyPathRelativeToKeyPath(keyPath, basePath));
}

void KAFConfig::setObjectForKeyPath(const Id& value, const Ref<NSString>& keyPath) {
    fileDictionaryAccessor()->setObjectForKeyPath(value, keyPath);
}

// ---------------------------------------------------------------------------------------------------
// User defaults and merging.

Id KAFConfig::userDefaultsObjectForKeyAtKeyPath(const Ref<NSString>& keyPath) {
    auto key = as<NSString>(objectForKeyPath(keyPath));
    return key ? NSUserDefaults::standardUserDefaults()->objectForKey(key) : nullptr;
}

void KAFConfig::setUserDefaultsObjectForKeyAtKeyPath(const Id& object, const Ref<NSString>& keyPath) {
    auto key = as<NSString>(objectForKeyPath(keyPath));
    if (key) NSUserDefaults::standardUserDefaults()->setObjectForKey(object, key);
}

void KAFConfig::mergeWithConfigInDictionary(const Ref<NSDictionary>& dictionary) {
    Ref<KDictionaryFastAccessor> accessor = fileDictionaryAccessor();
    auto merged = as<NSMutableDictionary>(dictionaryAfterMergingWithDictionary(accessor->dictionary(),
                                                                              copyDeepMutable(dictionary)));
    if (merged) accessor->setDictionary(merged);
}

// ---------------------------------------------------------------------------------------------------
// Key paths.

Ref<NSString> KAFConfig::resolvedKeyPathForKeyPathRelativeToKeyPath(const Ref<NSString>& keyPath,
                                                                    const Ref<NSString>& basePath) {
    Ref<NSString> path = keyPath;
    if (basePath && path && path->hasPrefix(kSeparator)) path = basePath->stringByAppendingString(path);
    return resolvedKeyPathForKeyPath(path);
}

Ref<NSString> KAFConfig::resolvedKeyPathForKeyPath(const Ref<NSString>& keyPath) {
    if (!keyPath || !keyPath->containsString(kDoubleSeparator)) return keyPath;
    std::string path = keyPath->utf8();
    for (size_t i; (i = path.find(kDoubleSeparator)) != std::string::npos;) {
        K_ASSERT(i != 0, "Keypath cannot begin with a double separator (..)");
        size_t j = path.rfind(kSeparator, i - 1);
        std::string rest = path.substr(i + kDoubleSeparator.size());
        path = (j == std::string::npos ? std::string() : path.substr(0, j + kSeparator.size())) + rest;
    }
    return ns(path);
}

Ref<NSString> KAFConfig::keyPathForParentObjectOfKeyPath(const Ref<NSString>& keyPath) {
    if (!keyPath) return ns("");
    size_t last = keyPath->utf8().rfind(kSeparator);
    return last == std::string::npos ? ns("") : ns(keyPath->utf8().substr(0, last));
}

// ---------------------------------------------------------------------------------------------------
// Defaults inheritance.

Id KAFConfig::objectByReferencingDefaultsInObjectAtKeyPath(const Id& object, const Ref<NSString>& keyPath) {
    if (object && object->isKindOf<NSDictionary>()) return dictionaryByReferencingDefaultsInDictionaryAtKeyPath(object, keyPath);
    if (object && object->isKindOf<NSArray>()) return arrayByReferencingDefaultsInArrayAtKeyPath(object, keyPath);
    return object;
}

Ref<NSDictionary> KAFConfig::dictionaryByReferencingDefaultsInDictionaryAtKeyPath(const Id& object,
                                                                                  const Ref<NSString>& keyPath) {
    auto dictionary = as<NSDictionary>(object);
    K_ASSERT(dictionary, "Not a dictionary");
    Ref<NSDictionary> merged = dictionary;
    if (Id reference = dictionary->objectForKey(kDefaultsKey)) {
        auto defaults = as<NSDictionary>(objectForKeyPathRelativeToPath(as<NSString>(reference),
                                                                        keyPathForParentObjectOfKeyPath(keyPath)));
        if (!defaults && referenceFailed_) return nullptr;
        K_ASSERT(defaults, "defaultsDictionary not a dictionary");
        auto combined = NSMutableDictionary::dictionaryWithDictionary(dictionaryAfterMergingWithDictionary(defaults, dictionary));
        combined->removeObjectForKey(kDefaultsKey);
        merged = combined;
    }
    if (!expand(merged->count(), keyPath)) return nullptr;
    auto result = NSMutableDictionary::dictionaryWithCapacity(merged->count());
    for (const auto& [key, value] : *merged) {
        Id resolved = objectByReferencingDefaultsInObjectAtKeyPath(value, childPath(keyPath, as<NSString>(key)));
        if (resolved) result->setObjectForKey(resolved, key);
    }
    return NSDictionary::dictionaryWithDictionary(result);
}

Ref<NSArray> KAFConfig::arrayByReferencingDefaultsInArrayAtKeyPath(const Id& object, const Ref<NSString>& keyPath) {
    auto array = as<NSArray>(object);
    K_ASSERT(array, "Not an array");
    if (!expand(array->count(), keyPath)) return nullptr;
    std::vector<Id> elements;
    elements.reserve(array->count());
    for (NSUInteger i = 0; i < array->count(); ++i) {
        Id resolved = objectByReferencingDefaultsInObjectAtKeyPath(array->objectAtIndex(i), childPath(keyPath, i));
        elements.push_back(resolved ? resolved : NSNull::null());
    }
    return NSArray::arrayWithVector(std::move(elements));
}

Ref<NSDictionary> KAFConfig::dictionaryByReferencingDefaults(const Id& object) {
    auto dictionary = as<NSDictionary>(object);
    K_ASSERT(dictionary, "Not a dictionary");
    Id reference = dictionary->objectForKey(kDefaultsKey);
    if (!reference) return dictionary;
    auto defaults = NSDictionaryForKeyPath(as<NSString>(reference));
    K_ASSERT(defaults, "defaultsDictionary not a dictionary");
    auto combined = NSMutableDictionary::dictionaryWithDictionary(dictionaryAfterMergingWithDictionary(defaults, dictionary));
    combined->removeObjectForKey(kDefaultsKey);
    return NSDictionary::dictionaryWithDictionary(combined);
}

// ---------------------------------------------------------------------------------------------------
// Internal references.

Ref<NSString> KAFConfig::infoDictionaryText(const Ref<NSString>& key) {
    Ref<KAFContext> ctx = context();
    Ref<NSBundle> bundle = ctx ? ctx->mainBundle() : NSBundle::mainBundle();
    return NSString::stringWithFormat("%@", bundle->objectForInfoDictionaryKey(key));
}

Id KAFConfig::objectByReplacingInternalReferencesInObjectAtKeyPath(const Id& object, const Ref<NSString>& keyPath) {
    if (auto string = as<NSString>(object)) {
        const std::string& text = string->utf8();
        bool closed = text.ends_with(kReferenceClosing);
        if (closed && text.starts_with(kInfoReferenceOpening) &&
            text.find(kInfoReferenceOpening, kInfoReferenceOpening.size()) == std::string::npos) {
            return infoDictionaryText(ns(text.substr(kInfoReferenceOpening.size(),
                                                     text.size() - kInfoReferenceOpening.size() - 1)));
        }
        if (closed && text.starts_with(kReferenceOpening) &&
            text.find(kReferenceOpening, kReferenceOpening.size()) == std::string::npos) {
            Ref<NSString> path = ns(text.substr(kReferenceOpening.size(), text.size() - kReferenceOpening.size() - 1));
            return objectForKeyPathRelativeToPath(path, keyPathForParentObjectOfKeyPath(keyPath));
        }
        return stringByReplacingInternalReferencesInStringAtKeyPath(string, keyPath);
    }
    if (auto dictionary = as<NSDictionary>(object)) {
        return dictionaryByReplacingInternalReferencesInDictionaryAtKeyPath(dictionary, keyPath);
    }
    if (auto array = as<NSArray>(object)) return arrayByReplacingInternalReferencesInArrayAtKeyPath(array, keyPath);
    return object;
}

Ref<NSString> KAFConfig::stringByReplacingInternalReferencesInStringAtKeyPath(const Ref<NSString>& string,
                                                                              const Ref<NSString>& keyPath) {
    if (!string) return nullptr;
    std::string text = string->utf8();
    if (text.find(kReferenceOpening) == std::string::npos) return string;

    // Replaces every occurrence of opening + name + closing by the text that value() gives for the name,
    // searching again from the start after each name; false when a reference is unclosed or keeps coming back.
    auto pass = [&](std::string_view opening, const std::function<Ref<NSString>(const Ref<NSString>&)>& value) {
        for (int replacements = 0;; ++replacements) {
            size_t start = text.find(opening);
            if (start == std::string::npos) return true;
            if (replacements == kMaximumReplacements) {
                reportConfigurationError(NSString::stringWithFormat(
                    "The references in the configuration's text at %@ do not come to an end", keyPath));
                return false;
            }
            size_t end = text.find(kReferenceClosing, start);
            if (end == std::string::npos) {
                reportConfigurationError(NSString::stringWithFormat(
                    "The configuration's text at %@ opens a reference with \"%s\" that is not closed", keyPath,
                    opening));
                return false;
            }
            std::string reference = text.substr(start, end + kReferenceClosing.size() - start);
            Ref<NSString> name = ns(text.substr(start + opening.size(), end - start - opening.size()));
            Ref<NSString> replacement = value(name);
            if (referenceFailed_) return false;
            const std::string& with = replacement->utf8();
            for (size_t at = 0; (at = text.find(reference, at)) != std::string::npos; at += with.size()) {
                if (!expand(with.size(), keyPath)) return false;
                text.replace(at, reference.size(), with);
            }
        }
    };
    bool ok = pass(kInfoReferenceOpening, [&](const Ref<NSString>& key) { return infoDictionaryText(key); }) &&
              pass(kReferenceOpening, [&](const Ref<NSString>& path) {
                  return NSString::stringWithFormat(
                      "%@", objectForKeyPathRelativeToPath(path, keyPathForParentObjectOfKeyPath(keyPath)));
              });
    return ok ? ns(text) : nullptr;
}

Ref<NSDictionary> KAFConfig::dictionaryByReplacingInternalReferencesInDictionaryAtKeyPath(
    const Ref<NSDictionary>& dictionary, const Ref<NSString>& keyPath) {
    if (!expand(dictionary->count(), keyPath)) return nullptr;
    auto result = NSMutableDictionary::dictionaryWithCapacity(dictionary->count());
    for (const auto& [key, value] : *dictionary) {
        // A reference that answers nil leaves its key out.
        Id replaced = objectByReplacingInternalReferencesInObjectAtKeyPath(value, childPath(keyPath, as<NSString>(key)));
        if (replaced) result->setObjectForKey(replaced, key);
    }
    return NSDictionary::dictionaryWithDictionary(result);
}

Ref<NSArray> KAFConfig::arrayByReplacingInternalReferencesInArrayAtKeyPath(const Ref<NSArray>& array,
                                                                          const Ref<NSString>& keyPath) {
    if (!expand(array->count(), keyPath)) return nullptr;
    std::vector<Id> elements;
    elements.reserve(array->count());
    for (NSUInteger i = 0; i < array->count(); ++i) {
        // A reference that answers nil keeps its place as a null object.
        Id replaced = objectByReplacingInternalReferencesInObjectAtKeyPath(array->objectAtIndex(i), childPath(keyPath, i));
        elements.push_back(replaced ? replaced : NSNull::null());
    }
    return NSArray::arrayWithVector(std::move(elements));
}

void KAFConfig::reportConfigurationError(const Ref<NSString>& text) {
    if (referenceFailed_) return;
    referenceFailed_ = referenceDepth_ > 0;
    NSLog("Configuration error: %@", text);
}

bool KAFConfig::expand(NSUInteger length, const Ref<NSString>& keyPath) {
    // Only reads are bounded: they are what takes values from outside (a merged remote configuration).
    if (referenceDepth_ == 0) return true;
    expandedLength_ += length;
    if (expandedLength_ <= kMaximumExpandedLength) return true;
    reportConfigurationError(NSString::stringWithFormat(
        "The configuration's references at %@ expand beyond %lu characters", keyPath, kMaximumExpandedLength));
    return false;
}

// ---------------------------------------------------------------------------------------------------

void KAFConfig::NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(const Ref<NSString>& keyPath,
                                                                         const Ref<NSBundle>& bundle) {
    auto name = as<NSString>(objectForKeyPath(keyPath));
    KInvalidArgumentException::throwExceptionWithArgumentName("keyPath", keyPath, this,
                                                              "NSBundle_convertBundleFileNameAtKeyPath:toFilePathInBundle:",
                                                              nullptr, name != nullptr);
    Ref<NSString> path = bundle ? bundle->pathForResourceOfType(name, nullptr) : nullptr;
    if (!path) {
        NSLog("Configuration error: the file %@ named at %@ is not in the bundle", name, keyPath);
        return;
    }
    setObjectForKeyPath(path, keyPath);
}
