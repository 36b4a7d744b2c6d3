// How a request tells that it ended: its errors, the delegate's selectors (through the method table) and
// the queue.
#include "Platform/Network/HTTPRequest.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/HTTPRequestTransfer.h"
#include "Platform/System/ResourceBudget.h"

namespace http_request {

// Looks up the message by error type, so type must be a valid index into kTexts. A non-empty
// reason is appended after a colon; for example, a timeout with reason "x" reads "The request
// timed out: x".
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
                                         "The response is not in the cache",
                                         "The response is too large"};
    std::string text = kTexts[type];
    if (!reason.empty()) text += ": " + reason;
    return NSError::errorWithDomain(HTTPRequestErrorDomain, type,
                                    NSError::userInfoWithDescription(NSString::fromUTF8(std::move(text))));
}

// Logs the URL through HTTPMaskedURLText, then builds the same error requestError would.
Ref<NSError> loggedRequestError(const Ref<NSURL>& url, HTTPRequestErrorType type, const std::string& reason) {
    NSLog("The request for %@ failed: %s", HTTPMaskedURLText(url), reason);
    return requestError(type, reason);
}

Ref<NSError> bodyTooLargeError(unsigned long long limit) {
    return requestError(HTTPResponseTooLargeErrorType, "its body passed " + std::to_string(limit) + " bytes");
}

std::string bodyOverBudgetReason(const char* what) {
    return HTTPRequest::responseDataMemoryBudget().doesNotFit(what);
}

// %g drops trailing zeros, so 1 gives "1 second" and 2.5 gives "2.5 seconds".
std::string secondsText(double seconds) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", seconds);
    return std::string(number) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace http_request

using namespace http_request;

void HTTPCallDelegate(const Id& target, const SEL& selector, const Id& first, const Id& second) {
    // Does nothing without a target, without a selector, or when the target does not answer the
    // selector.
    if (!target || !selector || !target->respondsToSelector(selector)) return;
    if (NSClass::MethodWithArguments method = target->getClass()->methodWithArgumentsForSelector(selector)) {
        // Sized to the number of arguments the selector takes: one gets first only, two get both,
        // and any extra ones stay null.
        std::vector<Id> arguments(selector.numberOfArguments());
        if (!arguments.empty()) arguments[0] = first;
        if (arguments.size() > 1) arguments[1] = second;
        method(*target, arguments);
        return;
    }
    // With no table method, performSelector is used and passes first only.
    target->performSelector(selector, first);
}

void HTTPRequest::callDelegate(const SEL& selector, const Id& second) {
    // A silent request tells its delegate nothing.
    if (silent_) return;
    Id delegate = delegate_.lock();
    if (delegate) HTTPCallDelegate(delegate, selector, self(), second);
}

void HTTPRequest::finish() {
    // The transfer is dropped before the delegate hears, so the delegate sees a request that is no
    // longer executing.
    transfer_.reset();
    executing_ = false;
    finished_ = true;
    ended(true);
}

void HTTPRequest::fail(const Ref<NSError>& error) {
    transfer_.reset();
    // A null error is replaced, so error_ is never null after fail().
    error_ = error ? error : requestError(HTTPConnectionFailureErrorType, "");
    executing_ = false;
    finished_ = true;
    ended(false);
}

void HTTPRequest::cancelBeforeStart() {
    // Set first, so requestEnded does not treat this failure as one that cancels the other
    // requests.
    cancelled_ = true;
    fail(requestError(HTTPRequestCancelledErrorType, ""));
}

void HTTPRequest::ended(bool succeeded) {
    // Holds the request alive in case its delegate or its queue lets go of it during the calls.
    Ref<HTTPRequest> me = self<HTTPRequest>();
    callDelegate(succeeded ? didFinishSelector_ : didFailSelector_, nullptr);
    // The delegate hears first, then the queue. silent_ is passed on so the queue keeps quiet
    // toward its own delegate as well.
    if (Ref<HTTPRequestQueue> queue = queue_.lock()) queue->requestEnded(me, succeeded, silent_);
}
