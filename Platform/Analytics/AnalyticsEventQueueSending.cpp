// Sending an analytics service's events: batches POSTed as JSON to the server, and what the queue does with
// the server's answer.
#include "Platform/Analytics/AnalyticsEventQueue.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "Platform/Foundation/NSData.h"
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
    std::string body;
    {
        std::lock_guard lock(mutex_);
        if (inFlight_) {
            // Goes out when the batch on its way has been taken.
            sendAgain_ = true;
            return;
        }
        if (events_.empty()) return;
        if (!base) {
            keepLocked();
            return;
        }
        const size_t count = std::min<size_t>(events_.size(), batchSize);
        inFlight_ = true;
        batchEnd_ = first_ + count;
        // The events are kept as their JSON text, so the batch is put together from it.
        Ref<NSData> service = NSJSONSerialization::dataWithJSONObject(service_, NSJSONWritingFragmentsAllowed);
        body = "{\"service\":" + std::string(service->view()) + ",\"events\":[";
        for (size_t i = 0; i < count; ++i) {
            if (i > 0) body += ',';
            body += events_[i];
        }
        body += "]}";
    }
    request_ = HTTPRequest::requestWithURL(base->URLByAppendingPathComponent(service_));
    request_->setRequestMethod(ns("POST"));
    request_->addRequestHeader(ns("Content-Type"), ns("application/json"));
    request_->appendPostData(NSData::dataWithBytes(body.data(), body.size()));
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
        // The events of the batch that the budgets have not dropped meanwhile.
        if (accepted && batchEnd_ > first_) removeOldestLocked(static_cast<size_t>(batchEnd_ - first_));
        // A run of drops ends when the server takes events again.
        if (accepted) dropping_ = false;
        inFlight_ = false;
        keepLocked();
        const size_t count = events_.size();
        more = accepted && count > 0 && (sendAgain_ || count >= batchSize);
        sendAgain_ = false;
    }
    if (!accepted && logsErrors_) NSLog("Analytics: %@ could not send its events (%@); they are kept", service_, problem);
    if (more) send();
}
