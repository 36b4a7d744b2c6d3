/*
 * Turns a value into an operation queue. An existing queue passes through, a dictionary configures
 * a new queue, and two exact words name shared queues. Anything else sets nothing.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSOperationQueueValueConverter.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryNSOperationQueueValueConverter)

void KDictionaryNSOperationQueueValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSOperationQueue>()) return setConvertedValue(value);
    if (auto dictionary = as<NSDictionary>(value)) {
        auto queue = NSOperationQueue::queue();
        // Only entries that are present change the new queue; absent ones leave its defaults.
        if (Id count = dictionary->objectForKey("maxConcurrentOperationCount")) {
            queue->setMaxConcurrentOperationCount(integerValueOf(count));
        }
        if (Id suspended = dictionary->objectForKey("suspended")) queue->setSuspended(boolValueOf(suspended));
        // A name that is not text is ignored.
        if (auto name = as<NSString>(dictionary->objectForKey("name"))) queue->setName(name);
        return setConvertedValue(queue);
    }
    auto text = as<NSString>(value);
    if (!text) return;
    // Matching is exact and case-sensitive; other text gives nothing.
    if (text->isEqualToString("currentQueue")) return setConvertedValue(NSOperationQueue::currentQueue());
    if (text->isEqualToString("mainQueue")) setConvertedValue(NSOperationQueue::mainQueue());
}
