// Running a request: starting it (from the cache or through the transfer engine), its time-out,
// cancelling, and telling the delegate and the queue how it ended; with the helpers that the request's
// transfer and ending share.
#include "Platform/Network/HTTPRequest.h"

#include <curl/curl.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/HTTPRequestTransfer.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/System/PlatformClock.h"

namespace http_request {

SessionCredentials& session() {
    static SessionCredentials* credentials = new SessionCredentials();
    return *credentials;
}

std::string hostKey(const Ref<NSURL>& url) {
    std::string host = url && url->host() ? url->host()->utf8() : "";
    long port = url && url->port() ? url->port()->longLongValue() : 0;
    if (port == 0) port = url && url->scheme() && url->scheme()->utf8() == "https" ? 443 : 80;
    return host + ":" + std::to_string(port);
}

Ref<NSError> requestError(HTTPRequestErrorType type, const std::string& reason) {
    static const char* const kTexts[] = {"",
                                         "A connection failure occurred",
                                         "The request timed out",
                                         "Authentication needed",
                                         "The request was cancelled",
                                         "Unable to create the request",
                                         "Failed to manage a file of the request",
                                         "The request was redirected too many times",
                                         "Failed to compress the request's body",
                                         "The response is not in the cache"};
    std::string text = kTexts[type];
    if (!reason.empty()) text += ": " + reason;
    return NSError::errorWithDomain(HTTPRequestErrorDomain, type,
                                    NSError::userInfoWithDescription(NSString::fromUTF8(std::move(text))));
}

void makeParentFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
}

}  // namespace http_request

using namespace http_request;

// ---------------------------------------------------------------------------------------------------
// Creation and the session

HTTPRequest::HTTPRequest() = default;
HTTPRequest::~HTTPRequest() = default;

void HTTPRequest::clearSession() {
    std::lock_guard lock(session().mutex);
    session().byHost.clear();
}

void* HTTPRequest::easyHandle() const { return transfer_ ? transfer_->easy : nullptr; }

// ---------------------------------------------------------------------------------------------------
// Running

void HTTPRequest::beginRun() {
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

HTTPRequest::CacheUse HTTPRequest::cacheUse() {
    if (!downloadCache_ || !requestMethod_ || !requestMethod_->isEqualToString("GET") ||
        (postData_ && postData_->length() > 0) || postBodyFilePath_) {
        return CacheUse::Load;
    }
    int policy = cachePolicy_ != HTTPUseDefaultCachePolicy ? cachePolicy_ : downloadCache_->defaultCachePolicy();
    if (policy == HTTPUseDefaultCachePolicy) policy = HTTPAskServerIfModifiedWhenStaleCachePolicy;
    if (policy & HTTPDoNotReadFromCacheCachePolicy) return CacheUse::Load;
    std::optional<HTTPCacheEntryInfo> entry = downloadCache_->cachedEntryForURL(url_);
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
    if (use == CacheUse::Load && prepareTransfer(false)) {
        if (timeOutSeconds_ > 0) armTimeOut(timeOutSeconds_);
        HTTPTransferEngine::main().add(self<HTTPRequest>());
        return;
    }
    // Answered without the network: still after this call returns, as every answer is.
    Ref<HTTPRequest> me = self<HTTPRequest>();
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
    silent_ = true;
    delegate_.reset();
    cancel();
}

void HTTPRequest::armTimeOut(NSTimeInterval seconds) {
    Weak<HTTPRequest> weak = weakSelf<HTTPRequest>();
    if (transfer_->timeOutTimer) transfer_->timeOutTimer->invalidate();
    transfer_->timeOutTimer = NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak](const Ref<NSTimer>&) {
        if (Ref<HTTPRequest> request = weak.lock()) request->timeOutFired();
    });
}

void HTTPRequest::timeOutFired() {
    if (!executing_ || !transfer_ || transfer_->synchronous) return;
    double due = transfer_->lastActivity + timeOutSeconds_;
    double now = PlatformClock::monotonicNow();
    if (due > now) {
        armTimeOut(due - now);
        return;
    }
    transfer_->timedOut = true;
    HTTPTransferEngine::main().end(*this);
}

void HTTPCallDelegate(const Id& target, const SEL& selector, const Id& first, const Id& second) {
    if (!target || !selector || !target->respondsToSelector(selector)) return;
    if (NSClass::MethodWithArguments method = target->getClass()->methodWithArgumentsForSelector(selector)) {
        std::vector<Id> arguments(selector.numberOfArguments());
        if (!arguments.empty()) arguments[0] = first;
        if (arguments.size() > 1) arguments[1] = second;
        method(*target, arguments);
        return;
    }
    target->performSelector(selector, first);
}

void HTTPRequest::callDelegate(const SEL& selector, const Id& second) {
    if (silent_) return;
    Id delegate = delegate_.lock();
    if (delegate) HTTPCallDelegate(delegate, selector, self(), second);
}

void HTTPRequest::finish() {
    transfer_.reset();
    executing_ = false;
    finished_ = true;
    ended(true);
}

void HTTPRequest::fail(const Ref<NSError>& error) {
    transfer_.reset();
    error_ = error ? error : requestError(HTTPConnectionFailureErrorType, "");
    executing_ = false;
    finished_ = true;
    ended(false);
}

void HTTPRequest::cancelBeforeStart() {
    cancelled_ = true;
    fail(requestError(HTTPRequestCancelledErrorType, ""));
}

void HTTPRequest::ended(bool succeeded) {
    Ref<HTTPRequest> me = self<HTTPRequest>();
    callDelegate(succeeded ? didFinishSelector_ : didFailSelector_, nullptr);
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestEnded(me, succeeded, silent_);
}
