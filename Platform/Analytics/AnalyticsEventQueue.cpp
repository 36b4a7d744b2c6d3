// An analytics service's queue of events: making it from what earlier sessions kept, adding events, and
// keeping the unsent ones in its file. Sending them to the server is in AnalyticsEventQueueSending.cpp.
#include "Platform/Analytics/AnalyticsEventQueue.h"

#include <filesystem>
#include <system_error>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(AnalyticsEventQueue)

namespace {
bool isText(const Id& value) { return as<NSString>(value) != nullptr; }
bool isNumber(const Id& value) { return as<NSNumber>(value) != nullptr; }

bool isEvent(const Id& value) {
    auto event = as<NSDictionary>(value);
    if (!event || !isText(event->objectForKey("name")) || !isNumber(event->objectForKey("time"))) return false;
    auto parameters = as<NSDictionary>(event->objectForKey("parameters"));
    if (!parameters) return false;
    for (const auto& [key, parameter] : *parameters) {
        if (!isText(key) || !(isText(parameter) || isNumber(parameter))) return false;
    }
    return true;
}
}  // namespace

Ref<NSArray> AnalyticsEventsFromData(const Ref<NSData>& data, Ref<NSError>* error) {
    Ref<NSError> readError;
    auto array = as<NSArray>(NSJSONSerialization::JSONObjectWithData(data, NSJSONReadingOptions(0), &readError));
    if (!array) {
        if (error) {
            *error = readError ? readError
                               : NSError::errorWithDomain(NSCocoaErrorDomain, 3840,
                                                          NSError::userInfoWithDescription(ns("not a JSON array")));
        }
        return nullptr;
    }
    auto events = NSMutableArray::arrayWithCapacity(array->count());
    for (const Id& element : *array) {
        if (isEvent(element)) events->addObject(element);
    }
    return events;
}

Ref<AnalyticsEventQueue> AnalyticsEventQueue::queueForService(const Ref<NSString>& service) {
    auto queue = make<AnalyticsEventQueue>();
    queue->service_ = service;
    queue->events_ = NSMutableArray::array();
    Ref<NSData> kept = NSData::dataWithContentsOfFile(ns(queue->filePath()));
    if (kept) {
        Ref<NSError> error;
        if (Ref<NSArray> events = AnalyticsEventsFromData(kept, &error)) {
            queue->events_->addObjectsFromArray(events);
        } else {
            NSLog("Analytics: the kept events of %@ are unreadable and were dropped: %@", service,
                  error ? error->localizedDescription() : nullptr);
        }
    }
    return queue;
}

std::string AnalyticsEventQueue::filePath() const {
    return ApplicationHome::cachesPath() + "/Analytics/" + service_->utf8() + ".json";
}

void AnalyticsEventQueue::addEventWithParameters(const Ref<NSString>& name, const Ref<NSDictionary>& parameters) {
    auto event = nsdict({{"name", name},
                         {"time", PlatformClock::wallNow()},
                         {"parameters", parameters ? parameters : NSDictionary::dictionary()}});
    bool full;
    {
        std::lock_guard lock(mutex_);
        events_->addObject(event);
        full = events_->count() - sending_ >= batchSize;
    }
    if (full) NSRunLoop::mainRunLoop()->performBlock([self = self<AnalyticsEventQueue>()] { self->send(); });
}

Ref<NSArray> AnalyticsEventQueue::events() const {
    std::lock_guard lock(mutex_);
    return NSArray::arrayWithArray(events_);
}

void AnalyticsEventQueue::keep() {
    std::lock_guard lock(mutex_);
    keepLocked();
}

void AnalyticsEventQueue::keepLocked() {
    std::string path = filePath();
    std::error_code ignored;
    if (events_->count() == 0) {
        std::filesystem::remove(path, ignored);
        return;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    Ref<NSData> data = NSJSONSerialization::dataWithJSONObject(events_);
    if (!data || !data->writeToFile(ns(path), true)) NSLog("Analytics: the events of %@ could not be kept", service_);
}
