// Sending an analytics service's events: batches POSTed as JSON to the server, and what the queue does with
// the server's answer.
#include "Platform/Analytics/AnalyticsEventQueue.h"

#include <algorithm>
#include <mutex>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"

namespace {
std::mutex serverURLMutex;
Ref<NSURL> sharedServerURL;
}  // namespace

void AnalyticsEventQueue::registerMethods() {
    HTTPRequestAddEndMethods<&AnalyticsEventQueue::requestFinished, &AnalyticsEventQueue::requestFailed>(classObject());
}

Ref<NSURL> AnalyticsEventQueue::serverURL() {
    std::lock_guard lock(serverURLMutex);
    return sharedServerURL;
}

void AnalyticsEventQueue::setServerURL(const Ref<NSURL>& url) {
    std::lock_guard lock(serverURLMutex);
    sharedServerURL = url;
}

void AnalyticsEventQueue::send() {
    Ref<NSURL> base = serverURL();
    Ref<NSArray> batch;
    {
        std::lock_guard lock(mutex_);
        if (sending_ > 0) {
            // Goes out when the batch on its way has been taken.
            sendAgain_ = true;
            return;
        }
        if (events_->count() == 0) return;
        if (!base) {
            keepLocked();
            return;
        }
        sending_ = std::min<NSUInteger>(events_->count(), batchSize);
        batch = events_->subarrayWithRange(NSMakeRange(0, sending_));
    }
    Ref<NSData> body = NSJSONSerialization::dataWithJSONObject(nsdict({{"service", service_}, {"events", batch}}));
    request_ = HTTPRequest::requestWithURL(base->URLByAppendingPathComponent(service_));
    request_->setRequestMethod(ns("POST"));
    request_->addRequestHeader(ns("Content-Type"), ns("application/json"));
    request_->appendPostData(body);
    request_->setDelegate(self());
    request_->startAsynchronous();
}

void AnalyticsEventQueue::requestFinished(const Ref<HTTPRequest>& request) {
    int status = request->responseStatusCode();
    batchEnded(status >= 200 && status < 300, NSString::stringWithFormat("status %d", status));
}

void AnalyticsEventQueue::requestFailed(const Ref<HTTPRequest>& request) {
    batchEnded(false, request->error() ? request->error()->localizedDescription() : ns("no answer"));
}

void AnalyticsEventQueue::batchEnded(bool accepted, const Ref<NSString>& problem) {
    request_ = nullptr;
    bool more;
    {
        std::lock_guard lock(mutex_);
        if (accepted) {
            for (NSUInteger i = 0; i < sending_; ++i) events_->removeObjectAtIndex(0);
        }
        sending_ = 0;
        keepLocked();
        more = accepted && events_->count() > 0 && (sendAgain_ || events_->count() >= batchSize);
        sendAgain_ = false;
    }
    if (!accepted && logsErrors_) NSLog("Analytics: %@ could not send its events (%@); they are kept", service_, problem);
    if (more) send();
}
