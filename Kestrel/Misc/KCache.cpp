/*
 * Keeps objects in a dictionary made on first use and, once init has run, empties it on every
 * memory warning from the default notification centre. Removal goes straight to the dictionary
 * while no delegate is alive. Otherwise each key is offered to the delegate, which may keep the
 * entry, and the delegate is told after the entry goes. removeAllObjects with a delegate works
 * over a snapshot of the keys, so removals made during the loop do not disturb it.
 */
#include "Kestrel/Misc/KCache.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"

K_DEFINE_CLASS(KCache)

Ref<KCache> KCache::cache() {
    auto cache = make<KCache>();
    cache->init();
    return cache;
}

void KCache::init() {
    NSNotificationCenter::defaultCenter()->addObserver(self<KCache>(), &KCache::applicationDidReceiveMemoryWarning,
                                                       UIApplicationDidReceiveMemoryWarningNotification, nullptr);
}

// Removes this object as an observer of every notification on the default centre, undoing the
// observation that init added.
KCache::~KCache() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

const Ref<NSMutableDictionary>& KCache::dictionaryCache() {
    if (!dictionaryCache_) dictionaryCache_ = NSMutableDictionary::dictionary();
    return dictionaryCache_;
}

Id KCache::objectForKey(const Id& key) { return dictionaryCache()->objectForKey(key); }

void KCache::setObjectForKey(const Id& object, const Id& key) { dictionaryCache()->setObjectForKey(object, key); }

void KCache::removeObjectForKey(const Id& key) {
    Ref<KCacheDelegate> delegate = delegate_.lock();
    if (!delegate) {
        dictionaryCache()->removeObjectForKey(key);
        return;
    }
    Id object = dictionaryCache()->objectForKey(key);
    Ref<KCache> me = self<KCache>();
    // A refused eviction leaves the entry in place and sends no did-evict call. The delegate is
    // asked even when the key holds nothing, and then object is whatever objectForKey gave for the
    // absent key.
    if (!delegate->cacheShouldEvictObjectForKey(me, object, key)) return;
    dictionaryCache()->removeObjectForKey(key);
    delegate->cacheDidEvictObjectForKey(me, object, key);
}

void KCache::removeAllObjects() {
    if (!delegate_.lock()) {
        dictionaryCache()->removeAllObjects();
        return;
    }
    Ref<NSArray> keys = dictionaryCache()->allKeys();
    for (const Id& key : *keys) removeObjectForKey(key);
}

void KCache::applicationDidReceiveMemoryWarning(const Ref<NSNotification>&) { removeAllObjects(); }

Ref<NSString> KCache::description() const {
    return NSString::stringWithFormat("%@, {%@}", NSObject::description(), dictionaryCache_);
}
