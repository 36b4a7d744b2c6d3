#pragma once
// HTTP request queues: a queue itself; any other value first read as an operation queue, whose maximum
// of concurrent operations, suspension and name the new queue takes (a value that gives no operation
// queue leaves the queue's defaults, so that it still runs its requests). A dictionary then sets the
// delegates, the five callback selectors (through the queue's "set...Selector:" methods), cancelling on
// failure, accurate progress and userInfo, and "goImmediately" starts the queue.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryHTTPRequestQueueValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryHTTPRequestQueueValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryHTTPRequestQueueValueConverter() = default;
    void convertValue() override;
};
