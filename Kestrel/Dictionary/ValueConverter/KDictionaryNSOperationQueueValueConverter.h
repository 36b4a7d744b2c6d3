#pragma once
// Operation queues: a queue itself; a dictionary as a new queue with "maxConcurrentOperationCount",
// "suspended" and "name"; "currentQueue" and "mainQueue" as those shared queues.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSOperationQueueValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSOperationQueueValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSOperationQueueValueConverter() = default;
    void convertValue() override;
};
