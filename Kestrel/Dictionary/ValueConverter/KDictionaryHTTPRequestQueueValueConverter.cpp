/*
 * Turns a configuration value into an HTTP request queue. An existing queue passes through
 * unchanged. Any other value, nil included, gives a new queue: it first copies the concurrency
 * limit, suspension and name of whatever operation queue the value converts to, then, when the
 * value is a dictionary, takes delegates, callback selectors, flags and userInfo from it.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryHTTPRequestQueueValueConverter.h"

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Network/HTTPRequestQueue.h"

K_DEFINE_CLASS(KDictionaryHTTPRequestQueueValueConverter)

void KDictionaryHTTPRequestQueueValueConverter::convertValue() {
    const Id& value = this->value();
    // Returned as it is, so a queue that is already running or configured is not reset.
    if (value && value->isKindOf<HTTPRequestQueue>()) return setConvertedValue(value);

    Ref<HTTPRequestQueue> queue = HTTPRequestQueue::queue();
    // A value that gives no operation queue would copy a maximum of 0 concurrent operations, and a queue
    // that never runs a request: the queue keeps its defaults instead.
    if (auto operations = convertValueToValueOfType<NSOperationQueue>(value, KDictionaryValueTypeNSOperationQueue)) {
        queue->setMaxConcurrentOperationCount(operations->maxConcurrentOperationCount());
        queue->setSuspended(operations->isSuspended());
        // A nil name leaves the queue's own name in place.
        if (operations->name()) queue->setName(operations->name());
    }
    if (auto description = as<NSDictionary>(value)) {
        if (Id v = description->objectForKey("delegate")) queue->setDelegate(v);
        if (Id v = description->objectForKey("uploadProgressDelegate")) queue->setUploadProgressDelegate(v);
        if (Id v = description->objectForKey("downloadProgressDelegate")) queue->setDownloadProgressDelegate(v);
        // Each key here doubles as the queue property it sets, so adding a callback means adding
        // its key only.
        for (const char* key : {"requestDidStartSelector", "requestDidReceiveResponseHeadersSelector",
                                "requestDidFinishSelector", "requestDidFailSelector", "queueDidFinishSelector"}) {
            Id entry = description->objectForKey(key);
            auto selector = as<NSValue>(convertValueToValueOfType(entry, KDictionaryValueTypeSEL));
            // Only text entries count. An entry that converts to no selector, or to a null one,
            // leaves the queue's own callback.
            if (!as<NSString>(entry) || !selector || !selector->selectorValue()) continue;
            // For example, "requestDidFinishSelector" becomes "setRequestDidFinishSelector:".
            SEL setter = NSSelectorFromString(NSString::stringWithFormat("set%@:", firstCharacterUppercaseString(ns(key))));
            queue->performSelector(setter, selector);
        }
        if (Id v = description->objectForKey("shouldCancelAllRequestsOnFailure")) {
            queue->setShouldCancelAllRequestsOnFailure(boolValueOf(v));
        }
        if (Id v = description->objectForKey("showAccurateProgress")) queue->setShowAccurateProgress(boolValueOf(v));
        if (Id v = description->objectForKey("userInfo")) {
            queue->setUserInfo(convertValueToValueOfType<NSDictionary>(v, KDictionaryValueTypeNSDictionary));
        }
        // Read after every other setting, so a queue started here already has its delegates and
        // selectors.
        if (boolValueOf(description->objectForKey("goImmediately"))) queue->go();
    }
    setConvertedValue(queue);
}
