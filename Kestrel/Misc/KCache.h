#pragma once
#include "Platform/Foundation/NSObject.h"

// A named dictionary cache whose delegate may refuse each eviction. It empties itself (entry by entry
// through the delegate, when it has one) when the application receives a memory warning.


class KCache;

// Both methods are always called, so a delegate implements both.
class KCacheDelegate {
public:
    virtual ~KCacheDelegate() = default;
    // YES lets the entry go.
    virtual bool cacheShouldEvictObjectForKey(const Ref<KCache>& cache, const Id& object, const Id& key) = 0;
    virtual void cacheDidEvictObjectForKey(const Ref<KCache>& cache, const Id& object, const Id& key) = 0;
};

class KCache : public NSObject {
    K_CLASS(KCache, NSObject)

    static Ref<KCache> cache();
    // Starts observing UIApplicationDidReceiveMemoryWarningNotification on the default centre.
    void init();
    ~KCache() override;

    // The cached objects by key, made on first call.
    const Ref<NSMutableDictionary>& dictionaryCache();
    Id objectForKey(const Id& key);
    void setObjectForKey(const Id& object, const Id& key);
    // Without a delegate the entry goes; with one, only when it agrees, and it is told afterwards.
    void removeObjectForKey(const Id& key);
    // Without a delegate the cache empties at once; with one, removeObjectForKey for each key in turn.
    void removeAllObjects();
    void applicationDidReceiveMemoryWarning(const Ref<NSNotification>& notification);

    const Ref<NSString>& name() const { return name_; }
    void setName(const Ref<NSString>& name) { name_ = name; }
    Ref<KCacheDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KCacheDelegate>& delegate) { delegate_ = delegate; }

    // "<KCache: 0x...>, {...}" with the dictionary.
    Ref<NSString> description() const override;

protected:
    KCache() = default;

private:
    Ref<NSMutableDictionary> dictionaryCache_;
    Ref<NSString> name_;
    Weak<KCacheDelegate> delegate_;
};
