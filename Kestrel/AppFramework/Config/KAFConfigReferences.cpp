// The configuration's references: defaults inherited through "$_defaultsKeyPath" and "${key.path}" /
// "$${InfoKey}" texts replaced by the values they name.
#include "Kestrel/AppFramework/Config/KAFConfig.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfigSyntax.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

using namespace kaf_config;

namespace {

// The value at this key is a key path, read relative to the dictionary's parent, to a dictionary
// whose entries are merged with this one's. The key itself is removed from the result.
const Ref<NSString> kDefaultsKey = ns("$_defaultsKeyPath");
// More replacements than this in one text can only come from a value that refers to itself.
constexpr int kMaximumReplacements = 1000;

// Whether the description of a container, the text that a reference to it puts in a text, would be
// longer than the limit: its keys, indentation and leaves are counted, stopping as soon as the count
// passes the limit. A container that other values share is counted each time, as the description writes
// it each time, so the count never needs the text itself, which could be far longer than the container.
bool descriptionExceeds(const Id& value, size_t limit, size_t depth, size_t& length) {
    if (auto dictionary = as<NSDictionary>(value)) {
        for (const auto& [key, element] : *dictionary) {
            auto name = as<NSString>(key);
            // Each entry counts 4 per level of indentation, 4 more, and its key's bytes (8 for a
            // key that is no text). At depth 0 the key "ab" adds 4 + 4 + 2 = 10.
            length += 4 * (depth + 1) + 4 + (name ? name->utf8().size() : 8);
            // The count is tested before descending so that a long container stops early. Length
            // is passed by reference, so the whole tree adds to one total.
            if (length > limit || descriptionExceeds(element, limit, depth + 1, length)) return true;
        }
    } else if (auto array = as<NSArray>(value)) {
        for (const Id& element : *array) {
            // Each array element counts 4 per level plus 2: at depth 1 that is 10 before the
            // element itself.
            length += 4 * (depth + 1) + 2;
            if (length > limit || descriptionExceeds(element, limit, depth + 1, length)) return true;
        }
    } else if (auto text = as<NSString>(value)) {
        length += text->utf8().size();
    } else {
        // Numbers, nulls and any other leaf each count 8.
        length += 8;
    }
    // This final test covers a leaf or an empty container passed in directly.
    return length > limit;
}

// Joins the path and the key with the separator: "a.b" and "c" give "a.b.c".
Ref<NSString> childPath(const Ref<NSString>& path, const Ref<NSString>& key) {
    return ns(NSTextOfValue(path)->utf8() + std::string(kSeparator) + NSTextOfValue(key)->utf8());
}

// Array elements are addressed by index: "a" and 2 give "a.2".
Ref<NSString> childPath(const Ref<NSString>& path, NSUInteger index) {
    return ns(NSTextOfValue(path)->utf8() + std::string(kSeparator) + std::to_string(index));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Defaults inheritance.

Id KAFConfig::objectByReferencingDefaultsInObjectAtKeyPath(const Id& object, const Ref<NSString>& keyPath) {
    // Only containers are walked; every other value comes back unchanged.
    if (object && object->isKindOf<NSDictionary>()) return dictionaryByReferencingDefaultsInDictionaryAtKeyPath(object, keyPath);
    if (object && object->isKindOf<NSArray>()) return arrayByReferencingDefaultsInArrayAtKeyPath(object, keyPath);
    return object;
}

Ref<NSDictionary> KAFConfig::dictionaryByReferencingDefaultsInDictionaryAtKeyPath(const Id& object,
                                                                                  const Ref<NSString>& keyPath) {
    auto dictionary = as<NSDictionary>(object);
    K_ASSERT(dictionary, "Not a dictionary");
    Ref<NSDictionary> merged = dictionary;
    // The defaults path is resolved relative to the parent of this dictionary's key path, as a
    // sibling reference would be.
    if (Id reference = dictionary->objectForKey(kDefaultsKey)) {
        auto defaults = as<NSDictionary>(objectForKeyPathRelativeToPath(as<NSString>(reference),
                                                                        keyPathForParentObjectOfKeyPath(keyPath)));
        // When the lookup has already failed within a read, the dictionary is dropped with nil
        // instead of reaching the assertion.
        if (!defaults && referenceFailed_) return nullptr;
        K_ASSERT(defaults, "defaultsDictionary not a dictionary");
        auto combined = NSMutableDictionary::dictionaryWithDictionary(dictionaryAfterMergingWithDictionary(defaults, dictionary));
        // The reference is removed so it does not stay in the result as an ordinary entry.
        combined->removeObjectForKey(kDefaultsKey);
        merged = combined;
    }
    // Each entry is charged to the read's expansion budget; nil once the total goes past the
    // bound.
    if (!expand(merged->count(), keyPath)) return nullptr;
    auto result = NSMutableDictionary::dictionaryWithCapacity(merged->count());
    for (const auto& [key, value] : *merged) {
        // Children are resolved with their own key paths, so nested defaults references are
        // relative to their own parents.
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
        // A nil element becomes NSNull so the elements after it keep their indexes.
        elements.push_back(resolved ? resolved : NSNull::null());
    }
    return NSArray::arrayWithVector(std::move(elements));
}

// Unlike the key-path variant, this resolves the defaults reference by an absolute key path, only
// at the top level, and charges nothing to the expansion budget.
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
    // The context's bundle is preferred, and the process's main bundle is used when there is no
    // context.
    Ref<NSBundle> bundle = ctx ? ctx->mainBundle() : NSBundle::mainBundle();
    return NSTextOfValue(bundle->objectForInfoDictionaryKey(key));
}

Id KAFConfig::objectByReplacingInternalReferencesInObjectAtKeyPath(const Id& object, const Ref<NSString>& keyPath) {
    if (auto string = as<NSString>(object)) {
        const std::string& text = string->utf8();
        bool closed = text.ends_with(kReferenceClosing);
        // A text that is exactly one info reference, "$${Key}" with no second opening, becomes the
        // Info dictionary value's text. The substring drops the opening and the one-character
        // closing.
        if (closed && text.starts_with(kInfoReferenceOpening) &&
            text.find(kInfoReferenceOpening, kInfoReferenceOpening.size()) == std::string::npos) {
            return infoDictionaryText(ns(text.substr(kInfoReferenceOpening.size(),
                                                     text.size() - kInfoReferenceOpening.size() - 1)));
        }
        // A text that is exactly one reference, such as "${a.b}", returns the referenced object
        // itself, of whatever kind. "${a}${b}" holds a second opening and so is replaced as text
        // below.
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
    // Info references contain "${" too, so this test lets them through as well.
    if (text.find(kReferenceOpening) == std::string::npos) return string;

    // Replaces every occurrence of opening + name + closing by the text that value() gives for the name,
    // searching again from the start after each name; false when a reference is unclosed or keeps coming back.
    auto pass = [&](std::string_view opening, const std::function<Ref<NSString>(const Ref<NSString>&)>& value) {
        // Each pass starts the search again from the start of the text, so a replacement that
        // contains a reference is replaced in turn. A value that refers to itself would never end,
        // so the count caps it.
        for (int replacements = 0;; ++replacements) {
            size_t start = text.find(opening);
            if (start == std::string::npos) return true;
            if (replacements == kMaximumReplacements) {
                reportConfigurationError(NSString::stringWithFormat(
                    "The references in the configuration's text at %@ do not come to an end", NSLogDescription(keyPath)));
                return false;
            }
            // The closing is the first one after the opening, so a name cannot contain "}".
            size_t end = text.find(kReferenceClosing, start);
            if (end == std::string::npos) {
                reportConfigurationError(NSString::stringWithFormat(
                    "The configuration's text at %@ opens a reference with \"%s\" that is not closed", NSLogDescription(keyPath),
                    opening));
                return false;
            }
            std::string reference = text.substr(start, end + kReferenceClosing.size() - start);
            Ref<NSString> name = ns(text.substr(start + opening.size(), end - start - opening.size()));
            Ref<NSString> replacement = value(name);
            // value() can fail the read (an unresolved path or an over-long description); the pass
            // stops there.
            if (referenceFailed_) return false;
            const std::string& with = replacement->utf8();
            // Every copy of the same reference is replaced from one lookup, skipping past each
            // inserted text, and each insertion is charged. With x = "1", "${x}-${x}" becomes
            // "1-1".
            for (size_t at = 0; (at = text.find(reference, at)) != std::string::npos; at += with.size()) {
                if (!expand(with.size(), keyPath)) return false;
                text.replace(at, reference.size(), with);
            }
        }
    };
    // Info references go first. "$${K}" contains "${", so the plain pass would otherwise read "K"
    // as a key path and leave a stray "$".
    bool ok = pass(kInfoReferenceOpening, [&](const Ref<NSString>& key) { return infoDictionaryText(key); }) &&
              pass(kReferenceOpening, [&](const Ref<NSString>& path) -> Ref<NSString> {
                  Id value = objectForKeyPathRelativeToPath(path, keyPathForParentObjectOfKeyPath(keyPath));
                  // A container's text is its description: what the read may still expand bounds it before
                  // it is written.
                  size_t remaining = kMaximumExpandedLength - std::min(expandedLength_, kMaximumExpandedLength);
                  size_t length = 0;
                  // During a read, a container whose description would not fit is never written.
                  // expand(remaining + 1) pushes the total past the bound, which reports the error
                  // and marks the read failed, so the pass stops at the referenceFailed_ test.
                  if (referenceDepth_ > 0 && (as<NSDictionary>(value) || as<NSArray>(value)) &&
                      descriptionExceeds(value, remaining, 0, length)) {
                      expand(remaining + 1, keyPath);
                      return ns("");
                  }
                  return NSTextOfValue(value);
              });
    // A failed pass gives nil, so the dictionary or array holding this text drops or nulls it.
    return ok ? ns(text) : nullptr;
}

Ref<NSDictionary> KAFConfig::dictionaryByReplacingInternalReferencesInDictionaryAtKeyPath(
    const Ref<NSDictionary>& dictionary, const Ref<NSString>& keyPath) {
    // The entry count is charged before any entry is walked, so a wide dictionary fails early.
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
    // Once a read has failed, later errors in it are not logged.
    if (referenceFailed_) return;
    // Only errors inside a read mark it failed; outside a read every error is logged, and the
    // calling step returns its own failure.
    referenceFailed_ = referenceDepth_ > 0;
    NSLog("Configuration error: %@", text);
}

bool KAFConfig::expand(NSUInteger length, const Ref<NSString>& keyPath) {
    // Only reads are bounded: they are what takes values from outside (a merged remote configuration).
    if (referenceDepth_ == 0) return true;
    // Charges add up over the whole read, across every text, dictionary and array it expands, so
    // the bound is on their total.
    expandedLength_ += length;
    if (expandedLength_ <= kMaximumExpandedLength) return true;
    reportConfigurationError(NSString::stringWithFormat(
        "The configuration's references at %@ expand beyond %lu characters", NSLogDescription(keyPath),
        kMaximumExpandedLength));
    return false;
}
