// The analytics services' kept events: the input is the file that a queue keeps on disk while the
// server cannot be reached, read back by the next session's queue. Whatever the file, the queue starts
// with exactly the events the reader accepts (none for a file that is not a JSON array), and keeping them
// again writes a file that reads back to the same events.
#include <filesystem>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Foundation/Foundation.h"

namespace {
constexpr const char* kAnalyticsEventsName = "analytics_events";
}  // namespace

int fuzzAnalyticsEvents(const uint8_t* data, size_t size) {
    Ref<NSData> input = NSData::dataWithBytes(data, size);
    Ref<NSError> error;
    Ref<NSArray> events = AnalyticsEventsFromData(input, &error);
    FUZZ_CHECK(events || error, kAnalyticsEventsName, "no events and no error");

    Ref<NSString> service = ns("fuzz");
    Ref<AnalyticsEventQueue> probe = AnalyticsEventQueue::queueForService(service);
    std::filesystem::create_directories(std::filesystem::path(probe->filePath()).parent_path());
    FUZZ_CHECK(input->writeToFile(ns(probe->filePath()), false), kAnalyticsEventsName, "the input could not be written");

    Ref<AnalyticsEventQueue> queue = AnalyticsEventQueue::queueForService(service);
    FUZZ_CHECK(queue->events()->count() == (events ? events->count() : 0), kAnalyticsEventsName, "the queue holds other events");
    queue->keep();
    Ref<AnalyticsEventQueue> again = AnalyticsEventQueue::queueForService(service);
    FUZZ_CHECK(again->events()->isEqual(queue->events()), kAnalyticsEventsName, "the kept events do not read back the same");
    again->keep();
    std::error_code ignored;
    std::filesystem::remove(again->filePath(), ignored);
    return 0;
}
