#pragma once
// A queue of HTTP requests, in the manner of an operation queue: it runs its requests on the main run
// loop, at most maxConcurrentOperationCount at a time (4 when left at -1) in the order added, once it has
// been started with go() and while it is not suspended. It tells its delegate (not owned) of its requests'
// events on the main thread, through the selectors set on it, each called with the arguments it takes:
//
//   requestDidStartSelector                    (request)
//   requestDidReceiveResponseHeadersSelector   (request, HTTPHeaders)
//   requestDidFinishSelector                   (request)
//   requestDidFailSelector                     (request)
//   queueDidFinishSelector                     (queue), when its last request has ended
//
// A request's own delegate hears of each event first. The class's method table answers the five setters
// by name ("setRequestDidStartSelector:" and so on, with the selector as an NSValue or its text), so that
// configuration can set them.
//
// When a request fails and shouldCancelAllRequestsOnFailure is on (the default), the queue cancels the
// others; each of them fails with HTTPRequestCancelledErrorType, those that had not started too, so that
// every request's delegate hears of its end.
//
// The progress delegates (not owned) are given "setProgress:" with a number from 0 to 1 whenever a request
// ends: the share of the queue's requests that have ended. With accurate progress they are also told as
// bytes move, and a running request counts the share of its body (of an answer whose length is known, or
// of the body it sends) that has moved.

#include <deque>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Network/NetworkFwd.h"

class HTTPRequestQueue : public NSObject {
    K_CLASS(HTTPRequestQueue, NSObject)

    static Ref<HTTPRequestQueue> queue();
    // Adds the setters to the class's method table; the first queue does it too.
    static void registerMethods();

    NSInteger maxConcurrentOperationCount() const { return maxConcurrentOperationCount_; }
    void setMaxConcurrentOperationCount(NSInteger count);
    bool isSuspended() const { return suspended_; }
    void setSuspended(bool suspended);
    const Ref<NSString>& name() const { return name_; }
    void setName(const Ref<NSString>& name) { name_ = name; }

    void addOperation(const Ref<HTTPRequest>& request);
    // Starts the queue: its requests run from now on.
    void go();
    bool isStarted() const { return started_; }
    // Cancels every request, running or waiting.
    void cancelAllOperations();
    // The requests waiting and running.
    NSUInteger requestsCount() const { return waiting_.size() + running_.size(); }
    Ref<NSArray> operations() const;

    Id delegate() const { return delegate_.lock(); }
    void setDelegate(const Id& delegate) { delegate_ = delegate; }
    Id uploadProgressDelegate() const { return uploadProgressDelegate_.lock(); }
    void setUploadProgressDelegate(const Id& delegate) { uploadProgressDelegate_ = delegate; }
    Id downloadProgressDelegate() const { return downloadProgressDelegate_.lock(); }
    void setDownloadProgressDelegate(const Id& delegate) { downloadProgressDelegate_ = delegate; }

    const SEL& requestDidStartSelector() const { return requestDidStartSelector_; }
    void setRequestDidStartSelector(const SEL& selector) { requestDidStartSelector_ = selector; }
    const SEL& requestDidReceiveResponseHeadersSelector() const { return requestDidReceiveResponseHeadersSelector_; }
    void setRequestDidReceiveResponseHeadersSelector(const SEL& selector) {
        requestDidReceiveResponseHeadersSelector_ = selector;
    }
    const SEL& requestDidFinishSelector() const { return requestDidFinishSelector_; }
    void setRequestDidFinishSelector(const SEL& selector) { requestDidFinishSelector_ = selector; }
    const SEL& requestDidFailSelector() const { return requestDidFailSelector_; }
    void setRequestDidFailSelector(const SEL& selector) { requestDidFailSelector_ = selector; }
    const SEL& queueDidFinishSelector() const { return queueDidFinishSelector_; }
    void setQueueDidFinishSelector(const SEL& selector) { queueDidFinishSelector_ = selector; }

    bool shouldCancelAllRequestsOnFailure() const { return shouldCancelAllRequestsOnFailure_; }
    void setShouldCancelAllRequestsOnFailure(bool cancel) { shouldCancelAllRequestsOnFailure_ = cancel; }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool accurate) { showAccurateProgress_ = accurate; }
    const Ref<NSDictionary>& userInfo() const { return userInfo_; }
    void setUserInfo(const Ref<NSDictionary>& userInfo) { userInfo_ = userInfo; }

    // Since the queue last finished.
    unsigned long long bytesDownloadedSoFar() const { return bytesDownloaded_; }
    unsigned long long totalBytesToDownload() const { return bytesToDownload_; }
    unsigned long long bytesUploadedSoFar() const { return bytesUploaded_; }
    unsigned long long totalBytesToUpload() const { return bytesToUpload_; }

    Ref<NSString> description() const override;

protected:
    HTTPRequestQueue() = default;

private:
    friend class HTTPRequest;
    void requestStarted(const Ref<HTTPRequest>& request);
    void requestReceivedResponseHeaders(const Ref<HTTPRequest>& request);
    void requestTransferredBytes(HTTPRequest& request, unsigned long long received, unsigned long long sent);
    void requestEnded(const Ref<HTTPRequest>& request, bool succeeded, bool silent);
    void startWaitingRequests();
    void reportProgress();
    void resetProgress();

    NSInteger maxConcurrentOperationCount_ = -1;
    bool suspended_ = false;
    Ref<NSString> name_;
    bool started_ = false;
    std::deque<Ref<HTTPRequest>> waiting_;
    std::vector<Ref<HTTPRequest>> running_;
    int ending_ = 0;  // depth of requestEnded calls

    Weak<NSObject> delegate_, uploadProgressDelegate_, downloadProgressDelegate_;
    SEL requestDidStartSelector_, requestDidReceiveResponseHeadersSelector_, requestDidFinishSelector_,
        requestDidFailSelector_, queueDidFinishSelector_;
    bool shouldCancelAllRequestsOnFailure_ = true;
    bool showAccurateProgress_ = false;
    Ref<NSDictionary> userInfo_;

    NSUInteger requestsAdded_ = 0, requestsEnded_ = 0;
    unsigned long long bytesDownloaded_ = 0, bytesToDownload_ = 0, bytesUploaded_ = 0, bytesToUpload_ = 0;
};
