// Running a request: starting it (from the cache or through the transfer engine), its time-out and
// deadline, and cancelling. How it ends is told in HTTPRequestReporting.cpp; what the request's sources share is in
// HTTPRequestSession.cpp.
#include "Platform/Network/HTTPRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/HTTPRequestTransfer.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/System/PlatformClock.h"

using namespace http_request;

// ---------------------------------------------------------------------------------------------------
// Creation

HTTPRequest::HTTPRequest() = default;
HTTPRequest::~HTTPRequest() = default;

void* HTTPRequest::easyHandle() const { return transfer_ ? transfer_->easy : nullptr; }

// ---------------------------------------------------------------------------------------------------
// Running

void HTTPRequest::beginRun() {
    // Every flag and the retry count start fresh, so a finished request can run again; the old
    // transfer is dropped so cacheUse never sees an earlier run's cached entry.
    executing_ = true;
    finished_ = false;
    cancelled_ = false;
    silent_ = false;
    retryCount_ = 0;
    error_ = nullptr;
    transfer_.reset();
    Ref<HTTPRequest> me = self<HTTPRequest>();
    callDelegate(didStartSelector_, nullptr);
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestStarted(me);
}

// Decides how a run is answered. A request with no cache, or that isn't a plain GET without a
// body, always loads. The policy is the request's own, else the cache's default, and
// ask-when-stale when both are default. Under that policy a fresh entry gives Cached, while a
// stale one gives Load with the entry kept on a new transfer so prepareTransfer sends it as a
// conditional request.
HTTPRequest::CacheUse HTTPRequest::cacheUse() {
    if (!downloadCache_ || !requestMethod_ || !requestMethod_->isEqualToString("GET") ||
        (postData_ && postData_->length() > 0) || postBodyFilePath_) {
        return CacheUse::Load;
    }
    int policy = cachePolicy_ != HTTPUseDefaultCachePolicy ? cachePolicy_ : downloadCache_->defaultCachePolicy();
    if (policy == HTTPUseDefaultCachePolicy) policy = HTTPAskServerIfModifiedWhenStaleCachePolicy;
    if (policy & HTTPDoNotReadFromCacheCachePolicy) return CacheUse::Load;
    std::optional<HTTPCacheEntryInfo> entry = downloadCache_->cachedEntryForURL(url_);
    // With no entry, DontLoad cannot fall back to the network, so the run fails as not cached.
    if (!entry) return policy & HTTPDontLoadCachePolicy ? CacheUse::Missing : CacheUse::Load;
    if (policy & (HTTPDontLoadCachePolicy | HTTPOnlyLoadIfNotCachedCachePolicy)) return CacheUse::Cached;
    bool ask = (policy & HTTPAskServerIfModifiedCachePolicy) ||
               HTTPDownloadCache::isStale(*entry, PlatformClock::wallNow());
    if (!ask) return CacheUse::Cached;
    transfer_ = std::make_unique<Transfer>();
    transfer_->askedAbout = std::move(entry);
    return CacheUse::Load;
}

void HTTPRequest::startAsynchronous() {
    if (executing_) return;
    beginRun();
    if (!executing_) return;  // cancelled by the start's callbacks
    CacheUse use = cacheUse();
    // A Load whose transfer could not be prepared falls through to the block below, which fails
    // with the error prepareTransfer set.
    if (use == CacheUse::Load && prepareTransfer(false)) {
        // The deadline comes first because armTimeOut reads it to time the first timer.
        setDeadline(false);
        armTimeOut();
        HTTPTransferEngine::main().add(self<HTTPRequest>());
        return;
    }
    // Answered without the network: still after this call returns, as every answer is.
    Ref<HTTPRequest> me = self<HTTPRequest>();
    // The block holds a strong reference and checks executing_ and cancelled_ again, since cancel
    // may run between this return and the block.
    NSRunLoop::mainRunLoop()->performBlock([me, use] {
        if (!me->executing_) return;
        if (me->cancelled_) {
            me->fail(requestError(HTTPRequestCancelledErrorType, ""));
        } else if (use == CacheUse::Cached) {
            me->answerFromCache(nullptr);
        } else if (use == CacheUse::Missing) {
            me->fail(requestError(HTTPNotInCacheErrorType, ""));
        } else {
            me->fail(me->error_);
        }
    });
}

// Runs on the calling thread and returns when the request has ended; a cache answer or a failure
// is given before the return, not posted.
void HTTPRequest::startSynchronous() {
    if (executing_) return;
    beginRun();
    if (!executing_) return;
    switch (cacheUse()) {
        case CacheUse::Cached:
            answerFromCache(nullptr);
            return;
        case CacheUse::Missing:
            fail(requestError(HTTPNotInCacheErrorType, ""));
            return;
        case CacheUse::Load:
            break;
    }
    if (!prepareTransfer(true)) {
        fail(error_);
        return;
    }
    // On the real clock, the one the progress callback tests it against.
    setDeadline(true);
    // Blocks until libcurl finishes, fails or is aborted by the progress callback.
    transferDidEnd(curl_easy_perform(transfer_->easy));
}

void HTTPRequest::cancel() {
    if (!executing_ || cancelled_) return;
    cancelled_ = true;
    // A synchronous transfer stops at libcurl's next progress call; an answer still to come from the
    // cache is cancelled where it is posted.
    if (transfer_ && transfer_->synchronous) return;
    HTTPTransferEngine::main().end(*this);
}

void HTTPRequest::clearDelegatesAndCancel() {
    // silent_ keeps the queue from being told of response headers from here on.
    silent_ = true;
    delegate_.reset();
    cancel();
}

// Two clocks: synchronous runs use Clock's seconds since its epoch, and asynchronous ones the
// platform's monotonic clock. Their values don't compare, so deadline_ must be set and tested with
// the same flag.
double HTTPRequest::clockNow(bool synchronous) {
    return synchronous ? std::chrono::duration<double>(Clock::now().time_since_epoch()).count()
                       : PlatformClock::monotonicNow();
}

void HTTPRequest::setDeadline(bool synchronous) {
    deadline_.reset();
    // A duration of zero or less means no deadline; with 30 seconds at clock 100 the deadline is
    // 130.
    if (maximumDurationSeconds_ > 0) deadline_ = clockNow(synchronous) + maximumDurationSeconds_;
}

bool HTTPRequest::deadlinePassed(bool synchronous) const {
    return deadline_ && clockNow(synchronous) >= *deadline_;
}

// One timer fires at the earlier of the deadline and the idle time-out. With deadline 130, last
// activity at 100 and a 10-second time-out, it is due at 110. With neither set there is no timer,
// and a due time already past fires at once.
void HTTPRequest::armTimeOut() {
    Transfer& t = *transfer_;
    if (t.timeOutTimer) t.timeOutTimer->invalidate();
    t.timeOutTimer = nullptr;
    std::optional<double> due = deadline_;
    if (timeOutSeconds_ > 0) due = std::min(due.value_or(HUGE_VAL), t.lastActivity + timeOutSeconds_);
    if (!due) return;
    // Weak so a pending timer doesn't keep the request alive.
    Weak<HTTPRequest> weak = weakSelf<HTTPRequest>();
    double seconds = std::max(0.0, *due - PlatformClock::monotonicNow());
    t.timeOutTimer = NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak](const Ref<NSTimer>&) {
        if (Ref<HTTPRequest> request = weak.lock()) request->timeOutFired();
    });
}

void HTTPRequest::timeOutFired() {
    // Ignored once the run has ended, and for synchronous runs, whose limits the progress callback
    // checks.
    if (!executing_ || !transfer_ || transfer_->synchronous) return;
    if (deadlinePassed(false)) {
        transfer_->pastDeadline = true;
    } else if (timeOutSeconds_ > 0 &&
               transfer_->lastActivity + timeOutSeconds_ <= PlatformClock::monotonicNow()) {
        transfer_->timedOut = true;
    } else {
        armTimeOut();
        return;
    }
    // The flag set above stays on the transfer as the engine ends it.
    HTTPTransferEngine::main().end(*this);
}
