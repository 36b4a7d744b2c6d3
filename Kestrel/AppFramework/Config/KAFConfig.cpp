/*
 * Reads settings from the loaded configuration by key path and follows defaults and "${...}"
 * references as the flags allow. Once a remote configuration is merged, the reads fall back to the
 * shipped configuration. Every outermost read counts its nesting depth in referenceDepth_ through
 * DepthGuard, and keeps a per-read cache, a failure flag and an expansion budget that are cleared
 * when that read ends. readShippedConfiguration swaps the shipped reader in for the loaded one and
 * restores the whole read state afterwards. The file also holds key-path arithmetic, lookups of
 * user-defaults keys, and the rewriting of bundle file names as full paths.
 */
#include "Kestrel/AppFramework/Config/KAFConfig.h"

#include <functional>
#include <string>
#include <utility>

#include "Kestrel/AppFramework/Config/KAFConfigSyntax.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUserDefaults.h"

const Ref<NSString> KAFConfigInfoDictionaryFileName = ns("KAFConfigInfoDictionaryFileName");
const Ref<NSString> KAFConfigEncryptionKeyInfoDictionaryKey = ns("KAFConfigEncryptionKey");
const Ref<NSString> KAFConfigEncryptionInitializationVectorInfoDictionaryKey = ns("KAFConfigEncryptionInitializationVector");

K_DEFINE_CLASS(KAFConfig)

using namespace kaf_config;

namespace {

// Counts one level of reference resolution for the lifetime of the guard; the end of the outermost
// read clears what the read kept.
class DepthGuard {
public:
    // The clear runs from the destructor, so it also happens when a raise unwinds the outermost
    // read. Nested reads only decrement the depth.
    DepthGuard(int& depth, std::function<void()> clear) : depth_(depth), clear_(std::move(clear)) { ++depth_; }
    ~DepthGuard() {
        if (--depth_ == 0) clear_();
    }
    // Copies are deleted because a copy would decrement the shared depth a second time.
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
    std::function<void()> clear_;
};

}  // namespace

void KAFConfig::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    // All three flags start off, so until they are set, every read answers the raw value or
    // raises.
    useDefaultsReferences_ = false;
    useInternalReferences_ = false;
    returnNilObjects_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Reading and writing.

bool KAFConfig::hasObjectForKeyPath(const Ref<NSString>& keyPath) {
    // Reads the raw value, no reference followed. fileDictionaryAccessor() loads the file on first
    // use.
    return fileDictionaryAccessor()->objectForKeyPath(keyPath) != nullptr;
}

Id KAFConfig::objectForKeyPath(const Ref<NSString>& keyPath) {
    // Every setting is read here, many times over: the accessor is used without copying its reference.
    if (!fileDictionaryAccessor_) fileDictionaryAccessor();
    // Only the outermost read outside a shipped read takes the merged path. Reads of references
    // nested inside it go straight to resolution, so the fallback is decided once, at the top.
    if (merged_ && referenceDepth_ == 0 && !readingShipped_) return objectForKeyPathAfterMerge(keyPath);
    return resolvedObjectForKeyPath(keyPath);
}

Id KAFConfig::settingForKeyPath(const Ref<NSString>& keyPath) {
    if (isTakenAwayByMerge(keyPath)) {
        logMergedRead(keyPath, "the merged configuration took away the setting at %@; it reads as nothing");
        return nullptr;
    }
    return objectForKeyPath(keyPath);
}

Id KAFConfig::requiredSettingForKeyPath(const Ref<NSString>& keyPath) {
    if (isTakenAwayByMerge(keyPath)) {
        logMergedRead(keyPath,
                      "the merged configuration took away the setting at %@, which the program cannot go without; the "
                      "shipped value is read");
        // The fallback reads the shipped value with references resolved inside the shipped
        // configuration.
        return shippedObjectForKeyPath(keyPath);
    }
    return objectForKeyPath(keyPath);
}

bool KAFConfig::isTakenAwayByMerge(const Ref<NSString>& keyPath) {
    if (!fileDictionaryAccessor_) fileDictionaryAccessor();
    // Taken away means the merged configuration lacks the path and the shipped one has it. Inside
    // a reference read or a shipped read, this is always false.
    return merged_ && referenceDepth_ == 0 && !readingShipped_ && !fileDictionaryAccessor_->objectForKeyPath(keyPath) &&
           shippedAccessor()->objectForKeyPath(keyPath);
}

Id KAFConfig::objectForKeyPathAfterMerge(const Ref<NSString>& keyPath) {
    if (!fileDictionaryAccessor_->objectForKeyPath(keyPath)) {
        // A setting that the merge took away (an empty remote dictionary replaced its section) is not
        // there, as one that nothing shipped: it raises, or reads as nil, as returnNilObjects says.
        if (!shippedAccessor()->objectForKeyPath(keyPath) && isSettingOfComponentSwitchedOnByMerge(keyPath)) {
            logMergedRead(keyPath,
                          "the setting at %@ of a component that the merged configuration switched on is missing; it "
                          "reads as off");
            return nullptr;
        }
        return resolvedObjectForKeyPath(keyPath);  // missing everywhere: raises, or nil, as documented
    }
    try {
        Id value = resolvedObjectForKeyPath(keyPath);
        // A nil value for a path that exists comes only from a failed resolution, and
        // lastReadFailed_ was set by the DepthGuard clear as this outermost read ended. A nil
        // without that flag is returned as it is.
        if (value || !lastReadFailed_) return value;
    } catch (const NSException&) {
        // A reference to a setting that is not there: what the shipped configuration answers decides.
    }
    // Whether the shipped configuration has the path decides between nil and the shipped value;
    // the merged value is not used.
    if (!shippedAccessor()->objectForKeyPath(keyPath)) {
        logMergedRead(keyPath, "the merged value at %@ refers to nothing; it reads as nil, as nothing was shipped there");
        return nullptr;
    }
    logMergedRead(keyPath, "the value at %@ refers to nothing; the shipped value is read");
    return shippedObjectForKeyPath(keyPath);
}

Id KAFConfig::shippedObjectForKeyPath(const Ref<NSString>& keyPath) {
    // Returns nil before any read, so a path that the shipped configuration lacks never raises
    // here.
    if (!shippedAccessor()->objectForKeyPath(keyPath)) return nullptr;
    Id value;
    readShippedConfiguration([&] { value = resolvedObjectForKeyPath(keyPath); });
    return value;
}

void KAFConfig::readShippedConfiguration(const std::function<void()>& reads) {
    // Creates the shipped reader before the swap below, so a null reader is never installed in
    // place of the loaded one.
    shippedAccessor();
    // The reads run over the shipped configuration as reads of their own, whatever read is under way.
    struct ShippedRead {
        KAFConfig& config;
        Ref<KDictionaryFastAccessor> accessor;
        bool readingShipped;
        int depth;
        bool failed;
        NSUInteger expanded;
        std::unordered_map<std::string, ResolvedRead> reads;
        // Each std::exchange saves the current read state and installs a fresh one: the shipped
        // reader, the shipped flag set, depth zero, no failure, no expansion and an empty cache.
        // The block's reads are therefore outermost reads of their own, and their DepthGuard clear
        // touches only this fresh state.
        explicit ShippedRead(KAFConfig& c)
            : config(c),
              accessor(std::exchange(c.fileDictionaryAccessor_, c.shippedAccessor_)),
              readingShipped(std::exchange(c.readingShipped_, true)),
              depth(std::exchange(c.referenceDepth_, 0)),
              failed(std::exchange(c.referenceFailed_, false)),
              expanded(std::exchange(c.expandedLength_, 0)),
              reads(std::exchange(c.resolvedReads_, {})) {}
        // Restores the saved state even when the reads raise, so the read in progress resumes over
        // the loaded configuration with its own cache and budget.
        ~ShippedRead() {
            config.fileDictionaryAccessor_ = accessor;
            config.readingShipped_ = readingShipped;
            config.referenceDepth_ = depth;
            config.referenceFailed_ = failed;
            config.expandedLength_ = expanded;
            config.resolvedReads_ = std::move(reads);
        }
        ShippedRead(const ShippedRead&) = delete;
        ShippedRead& operator=(const ShippedRead&) = delete;
    } scope(*this);
    reads();
}

bool KAFConfig::isChangedFromShippedAtKeyPath(const Ref<NSString>& keyPath) {
    Id current = fileDictionaryAccessor()->objectForKeyPath(keyPath);
    Id shipped = shippedAccessor()->objectForKeyPath(keyPath);
    // Pointer equality covers two nils and the same object. When both are nil the answer is false;
    // when only one is nil it is true; otherwise isEqual decides.
    return current != shipped && !(current && shipped && current->isEqual(shipped));
}

bool KAFConfig::isComponentSwitchedOnByMerge(const Ref<NSString>& componentName) {
    if (!merged_ || !componentName) return false;
    Ref<NSString> keyPath = settingKeyPath(componentName, "enabled");
    // Numbers and strings go by boolValue; a value of any other kind, or none, counts as off.
    auto on = [](const Id& value) {
        if (auto number = as<NSNumber>(value)) return number->boolValue();
        if (auto text = as<NSString>(value)) return text->boolValue();
        return false;
    };
    return on(fileDictionaryAccessor()->objectForKeyPath(keyPath)) && !on(shippedAccessor()->objectForKeyPath(keyPath));
}

bool KAFConfig::isSettingOfComponentSwitchedOnByMerge(const Ref<NSString>& keyPath) {
    // "KAF.context.components.": the setting key path of no component and no key, less its separator.
    static const std::string prefix = [] {
        std::string text = settingKeyPath(ns(""), "")->utf8();
        text.pop_back();
        return text;
    }();
    const std::string& path = keyPath->utf8();
    // The component name is the part between the prefix and the next separator. For example,
    // "KAF.context.components.log.logLevel" yields "log". A path that ends at the component name,
    // with no key after it, answers false.
    if (!path.starts_with(prefix)) return false;
    size_t end = path.find(kSeparator, prefix.size());
    if (end == std::string::npos) return false;
    return isComponentSwitchedOnByMerge(ns(path.substr(prefix.size(), end - prefix.size())));
}

Ref<KDictionaryFastAccessor> KAFConfig::shippedAccessor() {
    if (!shippedAccessor_) {
        // Loads the configuration first so that shippedConfiguration_ is in place.
        fileDictionaryAccessor();
        // Only read through it: the very dictionary that the merge checks against serves.
        auto shipped = as<NSMutableDictionary>(shippedConfiguration_);
        // A mutable shipped dictionary is used as it is; otherwise a deep mutable copy is made for
        // the reader.
        shippedAccessor_ = KDictionaryFastAccessor::accessorWithDictionary(shipped ? shipped : copyDeepMutable(shippedConfiguration_));
    }
    return shippedAccessor_;
}

void KAFConfig::logMergedRead(const Ref<NSString>& keyPath, const char* what) {
    // Once per key path: settings are read again and again. The paths are the program's own reads, so
    // their number is small; past the bound, nothing more is logged.
    constexpr size_t kMaximumLoggedPaths = 256;
    // The size bound is checked before insert. An insert that finds the path already present
    // returns false in .second, so a repeated path is not logged again. After 256 distinct paths,
    // nothing more is logged.
    if (loggedMergedReads_.size() >= kMaximumLoggedPaths || !loggedMergedReads_.insert(keyPath->utf8()).second) return;
    NSLog("Configuration: %s", NSString::stringWithFormat(what, NSLogDescription(keyPath))->utf8().c_str());
}

Id KAFConfig::resolvedObjectForKeyPath(const Ref<NSString>& keyPath) {
    Id value = fileDictionaryAccessor_->objectForKeyPath(keyPath);
    if (!value) {
        // Only the returnNilObjects flag turns a missing value from a raise into nil.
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
    // Values without string storage, such as numbers, dates and data, and strings that contain no
    // opening "${", are returned untouched. Dictionaries and arrays are always walked, since their
    // members may hold references.
    if (!container && (!text || text->find(kReferenceOpening) == std::string::npos)) return value;

    // Reset before the guard increments, so it happens only at the start of an outermost read.
    if (referenceDepth_ == 0) lastReadFailed_ = false;
    DepthGuard guard(referenceDepth_, [this] {
        lastReadFailed_ = referenceFailed_;
        referenceFailed_ = false;
        expandedLength_ = 0;
        resolvedReads_.clear();
    });
    // The guard has already incremented, so an outermost read runs at depth 1 and the report fires
    // at the 65th level of nesting.
    if (referenceDepth_ > kMaximumReferenceDepth) {
        reportConfigurationError(NSString::stringWithFormat(
            "The configuration's references at %@ loop or nest deeper than %d levels", NSLogDescription(keyPath),
            kMaximumReferenceDepth));
        return nullptr;
    }
    // Once a reference has failed, every further read inside the same outermost read answers nil.
    if (referenceFailed_) return nullptr;
    // Within one read a path resolves to the same value every time: it is resolved once, and each
    // further use counts what resolving it expanded.
    if (auto resolved = resolvedReads_.find(keyPath->utf8()); resolved != resolvedReads_.end()) {
        // A cached path charges its recorded expansion again, so reusing a value still counts
        // toward kMaximumExpandedLength.
        return expand(resolved->second.expanded, keyPath) ? resolved->second.value : nullptr;
    }
    const NSUInteger expandedBefore = expandedLength_;
    // Defaults apply only to dictionaries and run before internal references, so references
    // inherited from defaults are replaced too.
    if (useDefaultsReferences_ && value->isKindOf<NSDictionary>()) {
        value = objectByReferencingDefaultsInObjectAtKeyPath(value, keyPath);
    }
    if (useInternalReferences_ && value) value = objectByReplacingInternalReferencesInObjectAtKeyPath(value, keyPath);
    // A failed resolution is not cached, and the read answers nil.
    if (referenceFailed_) return nullptr;
    // The expansion recorded is only what resolving this path added: the length after resolution
    // less the length before.
    resolvedReads_[keyPath->utf8()] = {value, expandedLength_ - expandedBefore};
    return value;
}

Id KAFConfig::objectForKeyPathRelativeToPath(const Ref<NSString>& keyPath, const Ref<NSString>& basePath) {
    // The base applies only when keyPath begins with the separator.
    return objectForKeyPath(resolvedKeyPathForKeyPathRelativeToKeyPath(keyPath, basePath));
}

void KAFConfig::setObjectForKeyPath(const Id& value, const Ref<NSString>& keyPath) {
    // Writes into the loaded configuration; fileDictionaryAccessor() loads the file first if
    // needed.
    fileDictionaryAccessor()->setObjectForKeyPath(value, keyPath);
}

// ---------------------------------------------------------------------------------------------------
// User defaults.

Id KAFConfig::userDefaultsObjectForKeyAtKeyPath(const Ref<NSString>& keyPath) {
    auto key = as<NSString>(objectForKeyPath(keyPath));
    // A value that is not a string gives nil without consulting the user defaults. A missing value
    // may still raise, through objectForKeyPath.
    return key ? NSUserDefaults::standardUserDefaults()->objectForKey(key) : nullptr;
}

void KAFConfig::setUserDefaultsObjectForKeyAtKeyPath(const Id& object, const Ref<NSString>& keyPath) {
    auto key = as<NSString>(objectForKeyPath(keyPath));
    // When the value at the path is not a string, nothing is written.
    if (key) NSUserDefaults::standardUserDefaults()->setObjectForKey(object, key);
}

// ---------------------------------------------------------------------------------------------------
// Key paths.

Ref<NSString> KAFConfig::resolvedKeyPathForKeyPathRelativeToKeyPath(const Ref<NSString>& keyPath,
                                                                    const Ref<NSString>& basePath) {
    Ref<NSString> path = keyPath;
    // For example, "..w" relative to "x.y" becomes "x.y..w", which the next step turns into "x.w".
    if (basePath && path && path->hasPrefix(kSeparator)) path = basePath->stringByAppendingString(path);
    return resolvedKeyPathForKeyPath(path);
}

Ref<NSString> KAFConfig::resolvedKeyPathForKeyPath(const Ref<NSString>& keyPath) {
    // Returns the same object when there is nothing to collapse.
    if (!keyPath || !keyPath->containsString(kDoubleSeparator)) return keyPath;
    std::string path = keyPath->utf8();
    for (size_t i; (i = path.find(kDoubleSeparator)) != std::string::npos;) {
        // A ".." at the very start would make i - 1 wrap around in the rfind below.
        K_ASSERT(i != 0, "Keypath cannot begin with a double separator (..)");
        size_t j = path.rfind(kSeparator, i - 1);
        std::string rest = path.substr(i + kDoubleSeparator.size());
        // Each pass removes one "..", together with the component before it. For example,
        // "a.b..c..d" becomes "a.c..d" and then "a.d". When no separator precedes the "..", only
        // the rest is kept.
        path = (j == std::string::npos ? std::string() : path.substr(0, j + kSeparator.size())) + rest;
    }
    return ns(path);
}

Ref<NSString> KAFConfig::keyPathForParentObjectOfKeyPath(const Ref<NSString>& keyPath) {
    if (!keyPath) return ns("");
    size_t last = keyPath->utf8().rfind(kSeparator);
    // For example, "a.b.c" gives "a.b".
    return last == std::string::npos ? ns("") : ns(keyPath->utf8().substr(0, last));
}

// ---------------------------------------------------------------------------------------------------

void KAFConfig::NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(const Ref<NSString>& keyPath,
                                                                         const Ref<NSBundle>& bundle) {
    Id value = settingForKeyPath(keyPath);
    // A nil value after settingForKeyPath means either that a merge took the name away, which
    // returns quietly, or that returnNilObjects let a missing value through, which the type check
    // below then raises on.
    if (!value && isTakenAwayByMerge(keyPath)) return;  // no file is named: nothing is made of it
    auto name = as<NSString>(value);
    // The last argument is the condition: the exception is raised only when it is false, that is,
    // when the value is not a string.
    KInvalidArgumentException::throwExceptionWithArgumentName("keyPath", keyPath, this,
                                                              "NSBundle_convertBundleFileNameAtKeyPath:toFilePathInBundle:",
                                                              nullptr, name != nullptr);
    // A nil bundle leaves the path nil, which is reported like a missing file.
    Ref<NSString> path = bundle ? bundle->pathForResourceOfType(name, nullptr) : nullptr;
    if (!path) {
        NSLog("Configuration error: the file %@ named at %@ is not in the bundle", NSLogDescription(name),
              NSLogDescription(keyPath));
        return;
    }
    // The name in the loaded configuration is replaced by the full path; the shipped configuration
    // keeps the name.
    setObjectForKeyPath(path, keyPath);
}
