#pragma once
// The events of one analytics service on their way to it. Events queue in memory and go in batches, as
// one JSON object {"service": ..., "events": [...]} POSTed through the HTTP client to
// "<server URL>/<service>" (the server URL is set once for every service; without one nothing is sent).
// While the server cannot be reached (no answer, or a status other than 2xx) the unsent events are kept
// in Library/Caches/Analytics/<service>.json, which the next queue for the service (the next session)
// reads back and sends first. An event is a dictionary {"name", "time" (wall seconds), "parameters"} whose
// parameters are strings and numbers.
//
// Events may be added from any thread (a crash report comes on the thread that raised); sending starts
// on the main run loop.

#include <mutex>
#include <string>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Network/NetworkFwd.h"

class AnalyticsEventQueue : public NSObject {
    K_CLASS(AnalyticsEventQueue, NSObject)

    // Events sent in one batch at most; reaching it sends the queue.
    static constexpr NSUInteger batchSize = 20;

    // A queue for the service, holding what earlier sessions kept on disk.
    static Ref<AnalyticsEventQueue> queueForService(const Ref<NSString>& service);
    // "requestFinished:" and "requestFailed:" in the class's method table.
    static void registerMethods();

    // The address under which each service has its path; nil until set.
    static Ref<NSURL> serverURL();
    static void setServerURL(const Ref<NSURL>& url);

    const Ref<NSString>& service() const { return service_; }
    // Queues an event; a full batch is sent.
    void addEventWithParameters(const Ref<NSString>& name, const Ref<NSDictionary>& parameters);
    // Sends what is queued; while a batch is on its way, sends the rest once that batch has been taken.
    void send();
    // Writes the unsent events to the file now (on the calling thread); removes the file when none are.
    void keep();
    // The events not yet accepted by the server, oldest first.
    Ref<NSArray> events() const;
    // Library/Caches/Analytics/<service>.json in the application's home.
    std::string filePath() const;
    // Logs failed sends (NSLog) when set.
    void setLogsErrors(bool logs) { logsErrors_ = logs; }

    void requestFinished(const Ref<HTTPRequest>& request);
    void requestFailed(const Ref<HTTPRequest>& request);

protected:
    AnalyticsEventQueue() = default;

private:
    void sendOnMainThread();
    void batchEnded(bool accepted, const Ref<NSString>& problem);
    void keepLocked();

    Ref<NSString> service_;
    mutable std::mutex mutex_;
    Ref<NSMutableArray> events_;
    NSUInteger sending_ = 0;  // the first events_ in the batch on its way
    bool sendAgain_ = false;
    Ref<HTTPRequest> request_;
    bool logsErrors_ = false;
};

// The events of a kept file: nil with an error when the data is not a JSON array; otherwise the elements
// that are event dictionaries (a text "name", a number "time", a "parameters" dictionary of texts and
// numbers), the others left out.
Ref<NSArray> AnalyticsEventsFromData(const Ref<NSData>& data, Ref<NSError>* error = nullptr);
