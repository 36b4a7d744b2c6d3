/*
 * Reads and writes a mutable dictionary tree by paths of keys joined by a separator, which is "."
 * after init, and remembers each non-nil read under its full path text. A read steps through
 * dictionaries by key and through arrays by numeric index. A write steps only through
 * dictionaries, making any that are missing, and then forgets the cached paths it may have
 * changed. setDictionary and memory warnings empty the cache.
 */
#include "Kestrel/Misc/KDictionaryFastAccessor.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNotificationCenter.h"

K_DEFINE_CLASS(KDictionaryFastAccessor)

namespace {

// The components of a path, as views into its text.
std::vector<std::string_view> splitPath(std::string_view path, std::string_view separator) {
    std::vector<std::string_view> parts;
    // An empty separator leaves the whole path as a single component. Otherwise "a..b" with "."
    // gives "a", "", "b", and a trailing separator gives an empty last component.
    if (separator.empty()) {
        parts.push_back(path);
        return parts;
    }
    size_t start = 0;
    while (true) {
        size_t at = path.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.push_back(path.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(path.substr(start));
    return parts;
}

}  // namespace

Ref<KDictionaryFastAccessor> KDictionaryFastAccessor::accessorWithDictionary(
    const Ref<NSMutableDictionary>& dictionary) {
    auto accessor = make<KDictionaryFastAccessor>();
    accessor->initWithDictionary(dictionary);
    return accessor;
}

void KDictionaryFastAccessor::init() {
    lookupCache_ = NSMutableDictionary::dictionary();
    separator_ = ns(".");
    dictionary_ = nullptr;
}

void KDictionaryFastAccessor::initWithDictionary(const Ref<NSMutableDictionary>& dictionary) {
    init();
    dictionary_ = dictionary;
}

KDictionaryFastAccessor::~KDictionaryFastAccessor() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

Ref<NSString> KDictionaryFastAccessor::description() const {
    return NSString::stringWithFormat("%@: [%@]", NSObject::description(), dictionary_);
}

Id KDictionaryFastAccessor::objectForKeyPath(const Ref<NSString>& keyPath) {
    if (!keyPath) return nullptr;
    // A hit returns at once, without checking that the dictionary still holds that value. Only
    // writes through setObjectForKeyPath, setDictionary and memory warnings make the cache forget.
    if (Id cached = lookupCache_->objectForKey(keyPath)) return cached;

    Id current = dictionary_;
    for (std::string_view component : splitPath(keyPath->utf8(), separator_ ? separator_->utf8() : "")) {
        // A nil step, whether from a missing key or an index past the end, ends the walk with nil.
        // Nil results are never cached, so they are looked up again on every read.
        if (!current) return nullptr;
        if (auto* array = as<NSArray>(current.get())) {
            // The platform's intValue of the component ("abc" reads as 0), compared as an unsigned index,
            // so a negative index is out of range.
            auto index = static_cast<NSUInteger>(static_cast<long>(NSString::intValueOf(component)));
            current = index < array->count() ? array->objectAtIndex(index) : nullptr;
        } else if (auto* dictionary = as<NSDictionary>(current.get())) {
            current = dictionary->objectForKey(component);
        } else {
            // A step through a value that is neither a dictionary nor an array finds nothing.
            return nullptr;
        }
    }
    if (current) lookupCache_->setObjectForKey(current, keyPath);
    return current;
}

void KDictionaryFastAccessor::setObjectForKeyPath(const Id& value, const Ref<NSString>& keyPath) {
    if (!keyPath) return;
    std::string_view separator = separator_ ? std::string_view(separator_->utf8()) : std::string_view();
    std::vector<std::string_view> components = splitPath(keyPath->utf8(), separator);

    // With no dictionary, nothing is written, but the cache is still invalidated below.
    if (dictionary_) {
        Ref<NSMutableDictionary> container = dictionary_;
        // Every component except the last names a container. For "a.b.c" the loop visits "a" and
        // "b", and the value is stored under "c".
        for (size_t i = 0; i + 1 < components.size(); ++i) {
            Id next = container->objectForKey(components[i]);
            // A missing container is made as an empty mutable dictionary and stored, so one write
            // can create the whole path.
            if (!next) {
                auto created = NSMutableDictionary::dictionary();
                container->setObjectForKey(created, components[i]);
                container = created;
                continue;
            }
            container = as<NSMutableDictionary>(next);
            // An existing value that is not a mutable dictionary, such as an immutable dictionary,
            // an array or a number, raises the same exception that sending setObject:forKey: to it
            // would.
            if (!container) {
                throw NSException(NSInvalidArgumentException,
                                  "-[" + next->getClass()->name() +
                                      " setObject:forKey:]: unrecognized selector sent to instance");
            }
        }
        container->setObjectForKey(value, components.back());
    }

    // Invalidate over a snapshot of the cached paths: the leading sub-paths of this path (the path
    // itself included), and every path that begins with this path's text.
    std::vector<std::string> leading;
    std::string prefix;
    for (size_t i = 0; i < components.size(); ++i) {
        if (i) prefix += separator;
        prefix += components[i];
        leading.push_back(prefix);
    }
    const std::string& path = keyPath->utf8();
    Ref<NSArray> cachedPaths = lookupCache_->allKeys();
    for (const Id& cachedKey : *cachedPaths) {
        const std::string& cached = as<NSString>(cachedKey)->utf8();
        bool isLeading = std::find(leading.begin(), leading.end(), cached) != leading.end();
        // isBelow compares raw text, so setting "a.b" drops both "a.b.c" and "a.bc". "a" goes as a
        // leading sub-path, while "a.x" stays.
        bool isBelow = cached.size() >= path.size() && std::string_view(cached).starts_with(path);
        if (isLeading || isBelow) lookupCache_->removeObjectForKey(cachedKey);
    }
}

void KDictionaryFastAccessor::setDictionary(const Ref<NSMutableDictionary>& dictionary) {
    if (dictionary == dictionary_) {
        // The owner changed this very dictionary directly and hands it in again: forget what was read.
        lookupCache_->removeAllObjects();
        return;
    }
    // An equal but distinct dictionary is not taken, so the old object and its cache stay. Only
    // different contents replace it and empty the cache.
    if (dictionary_ && dictionary_->isEqual(dictionary)) return;
    dictionary_ = dictionary;
    lookupCache_->removeAllObjects();
}

void KDictionaryFastAccessor::applicationDidReceiveMemoryWarning(const Ref<NSNotification>&) {
    lookupCache_->removeAllObjects();
}
