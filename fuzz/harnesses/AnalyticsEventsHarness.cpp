// The analytics services' kept events: the input is the file that a queue keeps on disk while the
// server cannot be reached (its journal, or the file of earlier versions), read back by the next session's
// queue. Whatever the file, the queue starts with exactly the events the reader accepts, keeping them
// again writes a file that reads back to the same events, and what the queue keeps stays within its
// budgets.
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Foundation/Foundation.h"

namespace {
constexpr const char* kAnalyticsEventsName = "analytics_events";

// Writes the input where the queue of the service looks for it (its journal, or the file of earlier
// versions), makes the queue and checks it against what the reader makes of the input.
void checkKeptFile(const Ref<NSData>& input, bool journal, size_t expected) {
    Ref<NSString> service = ns("fuzz");
    std::string path;
    {
        Ref<AnalyticsEventQueue> probe = AnalyticsEventQueue::queueForService(service);
        path = journal ? probe->filePath() : probe->earlierFilePath();
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FUZZ_CHECK(input->writeToFile(ns(path), false), kAnalyticsEventsName, "the input could not be written");

    Ref<AnalyticsEventQueue> queue = AnalyticsEventQueue::queueForService(service);
    FUZZ_CHECK(queue->eventCount() == expected, kAnalyticsEventsName, "the queue holds other events");
    FUZZ_CHECK(AnalyticsEventQueue::memoryBudget().inUse() <= AnalyticsEventQueue::memoryBudget().limit() &&
                   AnalyticsEventQueue::diskBudget().inUse() <= AnalyticsEventQueue::diskBudget().limit(),
               kAnalyticsEventsName, "the kept events are past their budgets");
    queue->keep();
    Ref<NSArray> events = queue->events();
    queue = nullptr;
    Ref<AnalyticsEventQueue> again = AnalyticsEventQueue::queueForService(service);
    FUZZ_CHECK(again->events()->isEqual(events), kAnalyticsEventsName, "the kept events do not read back the same");
    std::error_code ignored;
    std::filesystem::remove(again->filePath(), ignored);
    std::filesystem::remove(again->earlierFilePath(), ignored);
}
}  // namespace

int fuzzAnalyticsEvents(const uint8_t* data, size_t size) {
    Ref<NSData> input = NSData::dataWithBytes(data, size);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkKeptFile(input, true, AnalyticsJournalFromBytes(bytes).events.size());

    Ref<NSError> error;
    Ref<NSArray> earlier = AnalyticsEventsFromData(input, &error);
    FUZZ_CHECK(earlier || error, kAnalyticsEventsName, "no events and no error");
    checkKeptFile(input, false, earlier ? earlier->count() : 0);
    return 0;
}
