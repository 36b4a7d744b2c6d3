/*
 * Keeps requests in two lists, a waiting deque and a running vector, and moves them from one to
 * the other in startWaitingRequests. Every change that could allow a start calls it: a new limit,
 * resuming, adding a request, go(), or a request ending. Requests report back through the private
 * request* methods as they start, receive headers, move bytes and end. requestEnded takes a
 * request off both lists, tells the delegate, reports progress and starts the next requests; when
 * nothing is left it resets the counters and announces the queue's finish, with the depth counter
 * ending_ making sure nested ends announce it only once.
 */
#include "Platform/Network/HTTPRequestQueue.h"

#include <algorithm>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPTransferEngine.h"

K_DEFINE_CLASS(HTTPRequestQueue)

namespace {

// Used whenever maxConcurrentOperationCount is negative, which it is until it is set.
constexpr NSInteger kDefaultConcurrency = 4;

// A selector given by name: boxed in an NSValue, or as its text.
SEL selectorOf(const Id& value) {
    // Anything else, null included, gives a default SEL.
    if (auto boxed = as<NSValue>(value)) return boxed->selectorValue();
    if (auto text = as<NSString>(value)) return SEL(text->utf8());
    return SEL();
}

// The template makes one function per setter, so every table entry has the same shape: it takes
// the queue and one argument, and returns null.
template <void (HTTPRequestQueue::*Setter)(const SEL&)>
Id setSelector(NSObject& queue, const Id& value) {
    (static_cast<HTTPRequestQueue&>(queue).*Setter)(selectorOf(value));
    return nullptr;
}

}  // namespace

void HTTPRequestQueue::registerMethods() {
    const Class& cls = classObject();
    cls->addMethod("setRequestDidStartSelector:", &setSelector<&HTTPRequestQueue::setRequestDidStartSelector>);
    cls->addMethod("setRequestDidReceiveResponseHeadersSelector:",
                   &setSelector<&HTTPRequestQueue::setRequestDidReceiveResponseHeadersSelector>);
    cls->addMethod("setRequestDidFinishSelector:", &setSelector<&HTTPRequestQueue::setRequestDidFinishSelector>);
    cls->addMethod("setRequestDidFailSelector:", &setSelector<&HTTPRequestQueue::setRequestDidFailSelector>);
    cls->addMethod("setQueueDidFinishSelector:", &setSelector<&HTTPRequestQueue::setQueueDidFinishSelector>);
}

Ref<HTTPRequestQueue> HTTPRequestQueue::queue() {
    // A function-local static, so the method table is filled on the first call only, and by one
    // thread only under C++ static initialization rules.
    static const bool registered = [] {
        registerMethods();
        return true;
    }();
    (void)registered;
    return make<HTTPRequestQueue>();
}

// Raising the limit starts waiting requests at once. Lowering it stops nothing that is already
// running; it only holds back new starts until running_ drops below the limit.
void HTTPRequestQueue::setMaxConcurrentOperationCount(NSInteger count) {
    maxConcurrentOperationCount_ = count;
    startWaitingRequests();
}

// Resuming starts waiting requests, while suspending leaves running ones running.
void HTTPRequestQueue::setSuspended(bool suspended) {
    suspended_ = suspended;
    startWaitingRequests();
}

void HTTPRequestQueue::addOperation(const Ref<HTTPRequest>& request) {
    // A null request, or one already executing, is ignored, so it is neither counted nor queued.
    if (!request || request->isExecuting()) return;
    request->setQueue(self<HTTPRequestQueue>());
    waiting_.push_back(request);
    ++requestsAdded_;
    // Upload totals are counted here from the post body, while download totals are counted later,
    // when headers arrive.
    bytesToUpload_ += request->postBody()->length();
    startWaitingRequests();
}

void HTTPRequestQueue::go() {
    started_ = true;
    startWaitingRequests();
}

void HTTPRequestQueue::startWaitingRequests() {
    // Example: with the count left at -1 and two requests running, limit is 4, so two more are
    // taken from the front of waiting_.
    NSInteger limit = maxConcurrentOperationCount_ < 0 ? kDefaultConcurrency : maxConcurrentOperationCount_;
    // Holds the queue alive for the loop in case a start ends a request and drops the last other
    // reference to the queue.
    Ref<HTTPRequestQueue> keep = self<HTTPRequestQueue>();
    while (started_ && !suspended_ && !waiting_.empty() && static_cast<NSInteger>(running_.size()) < limit) {
        Ref<HTTPRequest> request = waiting_.front();
        waiting_.pop_front();
        // The request goes into running_ before it starts, so requestEnded can find and remove it
        // if the start ends it at once.
        running_.push_back(request);
        request->startAsynchronous();
    }
}

void HTTPRequestQueue::cancelAllOperations() {
    Ref<HTTPRequestQueue> keep = self<HTTPRequestQueue>();
    // Waiting requests end without having started; running ones are cancelled where they are.
    std::deque<Ref<HTTPRequest>> waiting;
    // Swapped out first, so requests that end during the loops find waiting_ empty and cannot
    // start anything.
    waiting.swap(waiting_);
    // A copy, because each cancel may end a request and erase it from running_ while the loop
    // walks it.
    std::vector<Ref<HTTPRequest>> running = running_;
    // Raised around both loops so the nested requestEnded calls do not announce the finish; the
    // call below does it once.
    ++ending_;
    for (const Ref<HTTPRequest>& request : running) request->cancel();
    for (const Ref<HTTPRequest>& request : waiting) request->cancelBeforeStart();
    --ending_;
    // With no request, this only starts any waiting requests and announces the finish if nothing
    // is left.
    requestEnded(nullptr, true, true);
}

Ref<NSArray> HTTPRequestQueue::operations() const {
    auto list = NSMutableArray::array();
    for (const Ref<HTTPRequest>& request : running_) list->addObject(request);
    for (const Ref<HTTPRequest>& request : waiting_) list->addObject(request);
    return list;
}

void HTTPRequestQueue::requestStarted(const Ref<HTTPRequest>& request) {
    HTTPCallDelegate(delegate_.lock(), requestDidStartSelector_, request, nullptr);
}

void HTTPRequestQueue::requestReceivedResponseHeaders(const Ref<HTTPRequest>& request) {
    unsigned long long expected = request->contentLength();
    unsigned long long received = request->totalBytesRead();
    // Only the part still to come is added. For example, a length of 1000 with 200 already read
    // adds 800.
    if (expected > received) bytesToDownload_ += expected - received;
    HTTPCallDelegate(delegate_.lock(), requestDidReceiveResponseHeadersSelector_, request, request->responseHeaders());
}

void HTTPRequestQueue::requestTransferredBytes(HTTPRequest&, unsigned long long received, unsigned long long sent) {
    // These are added, so each call must pass only the bytes moved since the last one.
    bytesDownloaded_ += received;
    bytesUploaded_ += sent;
    if (showAccurateProgress_) reportProgress();
}

void HTTPRequestQueue::requestEnded(const Ref<HTTPRequest>& request, bool succeeded, bool silent) {
    Ref<HTTPRequestQueue> keep = self<HTTPRequestQueue>();
    ++ending_;
    if (request) {
        auto it = std::find(running_.begin(), running_.end(), request);
        if (it != running_.end()) running_.erase(it);
        // Also erased from waiting_, for a request that was cancelled before it started.
        std::erase(waiting_, request);
        ++requestsEnded_;
        if (!silent) {
            HTTPCallDelegate(delegate_.lock(), succeeded ? requestDidFinishSelector_ : requestDidFailSelector_, request,
                             nullptr);
        }
        reportProgress();
        // A cancelled request's failure does not cascade, so the cancels made by
        // cancelAllOperations do not each call it again.
        if (!succeeded && !request->isCancelled() && shouldCancelAllRequestsOnFailure_) cancelAllOperations();
    }
    startWaitingRequests();
    --ending_;
    // The queue has finished when its last request has ended; told once, by the outermost end.
    if (ending_ == 0 && running_.empty() && waiting_.empty() && requestsAdded_ > 0) {
        resetProgress();
        HTTPCallDelegate(delegate_.lock(), queueDidFinishSelector_, keep, nullptr);
    }
}

void HTTPRequestQueue::reportProgress() {
    Id download = downloadProgressDelegate_.lock();
    Id upload = uploadProgressDelegate_.lock();
    if ((!download && !upload) || requestsAdded_ == 0) return;
    // Each request counts as one part; with accurate progress a running request counts the share of its
    // bytes that have moved.
    double downloaded = static_cast<double>(requestsEnded_);
    double uploaded = downloaded;
    if (showAccurateProgress_) {
        for (const Ref<HTTPRequest>& request : running_) {
            if (request->contentLength() > 0) {
                downloaded += std::min(1.0, double(request->totalBytesRead()) / double(request->contentLength()));
            }
            if (request->postLength() > 0) {
                uploaded += std::min(1.0, double(request->totalBytesSent()) / double(request->postLength()));
            }
        }
    }
    double total = static_cast<double>(requestsAdded_);
    HTTPCallDelegate(download, SEL("setProgress:"), NSNumber::numberWithDouble(std::min(1.0, downloaded / total)), nullptr);
    HTTPCallDelegate(upload, SEL("setProgress:"), NSNumber::numberWithDouble(std::min(1.0, uploaded / total)), nullptr);
}

// Called when the queue finishes, so the byte getters count from then.
void HTTPRequestQueue::resetProgress() {
    requestsAdded_ = requestsEnded_ = 0;
    bytesDownloaded_ = bytesToDownload_ = bytesUploaded_ = bytesToUpload_ = 0;
}

Ref<NSString> HTTPRequestQueue::description() const {
    return NSString::stringWithFormat("<HTTPRequestQueue: %p> %@ (%lu requests, %lu running)",
                                      static_cast<const void*>(this), name_,
                                      static_cast<unsigned long>(requestsCount()),
                                      static_cast<unsigned long>(running_.size()));
}
