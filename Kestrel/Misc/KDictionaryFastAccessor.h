#pragma once
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

// Key-path reads and writes in nested dictionaries and arrays ("KAF.context.components.log.logLevel"),
// with a cache of found values per path string that writes through the accessor invalidate.
// Reads and writes go to the very dictionary given, so writes change the owner's dictionary.

class KDictionaryFastAccessor : public NSObject {
    K_CLASS(KDictionaryFastAccessor, NSObject)

    static Ref<KDictionaryFastAccessor> accessorWithDictionary(const Ref<NSMutableDictionary>& dictionary);
    void initWithDictionary(const Ref<NSMutableDictionary>& dictionary);
    void init();
    ~KDictionaryFastAccessor() override;

    // "<inherited description>: [<dictionary>]"
    Ref<NSString> description() const override;

    // The value at the path: a component that meets a dictionary is a key, one that meets an array is
    // read as an integer index. A miss anywhere gives nil; found values are cached by the path string.
    Id objectForKeyPath(const Ref<NSString>& keyPath);
    // Stores the value at the path, making missing intermediate dictionaries, and drops the cached
    // values of the path, of every leading part of it and of every path that begins with its text.
    void setObjectForKeyPath(const Id& value, const Ref<NSString>& keyPath);

    const Ref<NSMutableDictionary>& dictionary() const { return dictionary_; }
    // A dictionary equal in content to the current one is ignored; the same object handed in again (after
    // its owner changed it directly) empties the cache; any other replaces it and empties the cache.
    void setDictionary(const Ref<NSMutableDictionary>& dictionary);
    const Ref<NSString>& separator() const { return separator_; }
    void setSeparator(const Ref<NSString>& separator) { separator_ = separator; }
    // Empties the cache. Owners may register it for the platform's memory-warning notification.
    void applicationDidReceiveMemoryWarning(const Ref<NSNotification>& notification);

protected:
    KDictionaryFastAccessor() = default;

private:
    Ref<NSMutableDictionary> dictionary_;
    Ref<NSMutableDictionary> lookupCache_ = NSMutableDictionary::dictionary();
    Ref<NSString> separator_ = ns(".");
};
