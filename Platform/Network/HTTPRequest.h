#pragma once
// One HTTP request and its answer, over libcurl.
//
// startAsynchronous() hands the request to the main run loop, which drives every transfer through its
// file-descriptor sources and a timer; the delegate hears of it on the main thread, and nothing blocks.
// startSynchronous() makes the request on the calling thread and returns when it has ended; only it
// blocks. The delegate is any object (not owned) whose class's method table answers the request's
// selectors:
//
//   didStartSelector                   "requestStarted:"                       (request)
//   didReceiveResponseHeadersSelector  "request:didReceiveResponseHeaders:"    (request, HTTPHeaders)
//   didReceiveDataSelector             "request:didReceiveData:"               (request, NSData)
//   didFinishSelector                  "requestFinished:"                      (request)
//   didFailSelector                    "requestFailed:"                        (request)
//
// A selector may take fewer arguments than shown (the request alone); a selector the delegate does not
// answer is skipped. A delegate that answers the data selector takes the body: it is then neither kept in
// responseData() nor written to the download destination.
//
// Every answer the server gives finishes the request, whatever its status code; a request fails when no
// answer came (the connection failed, the time-out passed, it was cancelled), its file could not be
// written, or it passed one of its bounds. The time-out counts from the last moment data moved; the
// longest duration counts from the start, over every retry, however data moves. Both run on the run
// loop's clock for asynchronous requests and on the real clock for synchronous ones (the caller's thread
// waits in real time). The body is counted as it arrives, after its content encoding is undone, against
// the limit of where it goes: memory (also a body handed to the delegate, which the client cannot know
// to be streamed away) or the download file (a resumed download counting its earlier part). A body kept
// in memory is also charged, as it grows, to what the bodies held in memory may take together in the
// process (responseDataMemoryBudget(), "the bodies held in memory"), and so is a body file read whole to
// be sent: a request whose body does not fit in what the others leave fails with
// HTTPResponseTooLargeErrorType (or, for the file, HTTPFileManagementErrorType) and a reason that says
// so. The charge is given back when the request lets its body go (it is released, or it runs again); who
// keeps responseData() longer charges it to a budget of its own. An answer's head is read in time linear
// in its bytes, to at most kHTTPMaximumHeaderFields fields, and is charged to the same budget, its lines
// as they arrive and its headers while the request keeps them: a head past either fails the request with
// HTTPResponseTooLargeErrorType and a log line, so that a flood of fields costs no more than a body of
// their bytes.
//
// A user name and password in the URL are taken out of it into the credentials, so that the URL a
// request shows or logs never holds them; descriptions of the request mask its secret headers.
// Keychain persistence and the authentication dialogs are kept as settings only: there is no keychain
// for requests and no dialog here.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"

// What the bodies held in memory by every request of the process may take together: four bodies at the
// bound of one (maximumResponseDataSize's default).
inline constexpr size_t kHTTPResponseDataMemoryBudget = size_t(64) << 20;

extern const Ref<NSString> HTTPRequestErrorDomain;
enum HTTPRequestErrorType : NSInteger {
    HTTPConnectionFailureErrorType = 1,
    HTTPRequestTimedOutErrorType = 2,
    HTTPAuthenticationErrorType = 3,
    HTTPRequestCancelledErrorType = 4,
    HTTPUnableToCreateRequestErrorType = 5,
    HTTPFileManagementErrorType = 6,
    HTTPTooMuchRedirectionErrorType = 7,
    HTTPCompressionErrorType = 8,
    HTTPNotInCacheErrorType = 9,
    HTTPResponseTooLargeErrorType = 10,
};

// The proxy types of setProxyType.
extern const Ref<NSString> HTTPProxyTypeHTTP;    // "HTTP"
extern const Ref<NSString> HTTPProxyTypeHTTPS;   // "HTTPS"
extern const Ref<NSString> HTTPProxyTypeSOCKS;   // "SOCKS"

class HTTPRequest : public NSObject {
    K_CLASS(HTTPRequest, NSObject)

    static Ref<HTTPRequest> requestWithURL(const Ref<NSURL>& url);
    void initWithURL(const Ref<NSURL>& url);
    ~HTTPRequest() override;

    // The address, without credentials (they move to username and password).
    const Ref<NSURL>& url() const { return url_; }
    void setURL(const Ref<NSURL>& url);

    // --- What is sent -----------------------------------------------------------------------------
    void addRequestHeader(const Ref<NSString>& name, const Ref<NSString>& value);
    // The header fields as they are sent (those libcurl adds itself, such as the credentials', aside).
    Ref<HTTPHeaders> requestHeaders() const;
    // Appends to the body. A GET request with a body is sent as POST.
    void appendPostData(const Ref<NSData>& data);
    Ref<NSData> postBody() const;
    // A file whose contents are the body (in place of the appended data); read whole at the start
    // unless it is streamed from disk.
    const Ref<NSString>& postBodyFilePath() const { return postBodyFilePath_; }
    void setPostBodyFilePath(const Ref<NSString>& path) { postBodyFilePath_ = path; }
    bool shouldStreamPostDataFromDisk() const { return shouldStreamPostDataFromDisk_; }
    void setShouldStreamPostDataFromDisk(bool stream) { shouldStreamPostDataFromDisk_ = stream; }
    // Sends the body gzip-compressed, with "Content-Encoding: gzip".
    bool shouldCompressRequestBody() const { return shouldCompressRequestBody_; }
    void setShouldCompressRequestBody(bool compress) { shouldCompressRequestBody_ = compress; }
    // "GET" unless set.
    Ref<NSString> requestMethod() const { return requestMethod_; }
    void setRequestMethod(const Ref<NSString>& method);
    bool useHTTPVersionOne() const { return useHTTPVersionOne_; }
    void setUseHTTPVersionOne(bool one) { useHTTPVersionOne_ = one; }

    // --- Authentication ---------------------------------------------------------------------------
    const Ref<NSString>& username() const { return username_; }
    void setUsername(const Ref<NSString>& username) { username_ = username; }
    const Ref<NSString>& password() const { return password_; }
    void setPassword(const Ref<NSString>& password) { password_ = password; }
    // The domain of NTLM authentication.
    const Ref<NSString>& domain() const { return domain_; }
    void setDomain(const Ref<NSString>& domain) { domain_ = domain; }
    // "Basic", "Digest", "NTLM" or "Negotiate"; nil: Basic when the credentials are presented before the
    // challenge, else whichever the server asks for.
    const Ref<NSString>& authenticationScheme() const { return authenticationScheme_; }
    void setAuthenticationScheme(const Ref<NSString>& scheme) { authenticationScheme_ = scheme; }
    bool shouldPresentCredentialsBeforeChallenge() const { return shouldPresentCredentialsBeforeChallenge_; }
    void setShouldPresentCredentialsBeforeChallenge(bool present) { shouldPresentCredentialsBeforeChallenge_ = present; }
    // Credentials that a request used successfully are given to later requests to the same host and port
    // that have none of their own, while both use session persistence (the default).
    bool useSessionPersistence() const { return useSessionPersistence_; }
    void setUseSessionPersistence(bool use) { useSessionPersistence_ = use; }
    static void clearSession();
    // Settings only (see above).
    bool useKeychainPersistence() const { return useKeychainPersistence_; }
    void setUseKeychainPersistence(bool use) { useKeychainPersistence_ = use; }
    bool shouldPresentAuthenticationDialog() const { return shouldPresentAuthenticationDialog_; }
    void setShouldPresentAuthenticationDialog(bool present) { shouldPresentAuthenticationDialog_ = present; }
    bool shouldPresentProxyAuthenticationDialog() const { return shouldPresentProxyAuthenticationDialog_; }
    void setShouldPresentProxyAuthenticationDialog(bool present) { shouldPresentProxyAuthenticationDialog_ = present; }

    // --- Proxy ------------------------------------------------------------------------------------
    // Without a proxy host, the proxy of the environment (http_proxy and the like) applies.
    const Ref<NSString>& proxyHost() const { return proxyHost_; }
    void setProxyHost(const Ref<NSString>& host) { proxyHost_ = host; }
    int proxyPort() const { return proxyPort_; }
    void setProxyPort(int port) { proxyPort_ = port; }
    // HTTPProxyTypeHTTP (the default), HTTPProxyTypeHTTPS or HTTPProxyTypeSOCKS; text containing "SOCKS"
    // or "HTTPS" counts as those.
    const Ref<NSString>& proxyType() const { return proxyType_; }
    void setProxyType(const Ref<NSString>& type) { proxyType_ = type; }
    const Ref<NSString>& proxyUsername() const { return proxyUsername_; }
    void setProxyUsername(const Ref<NSString>& username) { proxyUsername_ = username; }
    const Ref<NSString>& proxyPassword() const { return proxyPassword_; }
    void setProxyPassword(const Ref<NSString>& password) { proxyPassword_ = password; }
    const Ref<NSString>& proxyDomain() const { return proxyDomain_; }
    void setProxyDomain(const Ref<NSString>& domain) { proxyDomain_ = domain; }
    const Ref<NSString>& proxyAuthenticationScheme() const { return proxyAuthenticationScheme_; }
    void setProxyAuthenticationScheme(const Ref<NSString>& scheme) { proxyAuthenticationScheme_ = scheme; }

    // --- Connection -------------------------------------------------------------------------------
    // Seconds without data moving before the request fails (10 by default; 0 or less: never).
    NSTimeInterval timeOutSeconds() const { return timeOutSeconds_; }
    void setTimeOutSeconds(NSTimeInterval seconds) { timeOutSeconds_ = seconds; }
    // Times a request that timed out is made again before it fails.
    int numberOfTimesToRetryOnTimeout() const { return numberOfTimesToRetryOnTimeout_; }
    void setNumberOfTimesToRetryOnTimeout(int times) { numberOfTimesToRetryOnTimeout_ = times; }
    int retryCount() const { return retryCount_; }
    // Seconds the whole request may take, retries included, before it fails with
    // HTTPRequestTimedOutErrorType (60 by default; 0 or less: no limit). A server that keeps sending a
    // byte now and then never lets the time-out pass; this ends such a request.
    NSTimeInterval maximumDurationSeconds() const { return maximumDurationSeconds_; }
    void setMaximumDurationSeconds(NSTimeInterval seconds) { maximumDurationSeconds_ = seconds; }
    // Bytes of body, decompressed, that an answer kept in memory (responseData(), or handed to the
    // delegate) may have before the request fails with HTTPResponseTooLargeErrorType (16 MiB by default).
    unsigned long long maximumResponseDataSize() const { return maximumResponseDataSize_; }
    void setMaximumResponseDataSize(unsigned long long bytes) { maximumResponseDataSize_ = bytes; }
    // The budget that every request's body held in memory is charged to ("the bodies held in memory",
    // kHTTPResponseDataMemoryBudget unless set).
    static ResourceBudget& responseDataMemoryBudget();
    // Bytes of body, decompressed, that a download to the destination file may have, in the same way
    // (1 GiB by default).
    unsigned long long maximumDownloadFileSize() const { return maximumDownloadFileSize_; }
    void setMaximumDownloadFileSize(unsigned long long bytes) { maximumDownloadFileSize_ = bytes; }
    // Redirections are followed (up to 5) unless switched off; a POST answered 301 or 302 goes on as GET
    // unless the RFC 2616 behaviour keeps its method (303 always goes on as GET).
    bool shouldRedirect() const { return shouldRedirect_; }
    void setShouldRedirect(bool redirect) { shouldRedirect_ = redirect; }
    bool shouldUseRFC2616RedirectBehaviour() const { return shouldUseRFC2616RedirectBehaviour_; }
    void setShouldUseRFC2616RedirectBehaviour(bool rfc) { shouldUseRFC2616RedirectBehaviour_ = rfc; }
    bool validatesSecureCertificate() const { return validatesSecureCertificate_; }
    void setValidatesSecureCertificate(bool validates) { validatesSecureCertificate_ = validates; }
    bool shouldAttemptPersistentConnection() const { return shouldAttemptPersistentConnection_; }
    void setShouldAttemptPersistentConnection(bool attempt) { shouldAttemptPersistentConnection_ = attempt; }
    // How long an open connection may be used again, in seconds (60 by default).
    NSTimeInterval persistentConnectionTimeoutSeconds() const { return persistentConnectionTimeoutSeconds_; }
    void setPersistentConnectionTimeoutSeconds(NSTimeInterval seconds) { persistentConnectionTimeoutSeconds_ = seconds; }
    // Asks for gzip, deflate and the other encodings libcurl reads (on by default); the body arrives
    // decompressed.
    bool allowCompressedResponse() const { return allowCompressedResponse_; }
    void setAllowCompressedResponse(bool allow) { allowCompressedResponse_ = allow; }

    // --- Where the answer goes --------------------------------------------------------------------
    // The body of a 2xx answer is saved to this file (replacing it) instead of responseData(); it is
    // written to the temporary path first ("<destination>.download" unless set) and moved at the end, so
    // the previous file stays whole until then. A write that fails (a full disk, a file size limit; a
    // temporary path that is not a regular file is not opened) fails the request with
    // HTTPFileManagementErrorType and a log line naming the system's reason, and removes the temporary
    // file, also when the download may resume.
    const Ref<NSString>& downloadDestinationPath() const { return downloadDestinationPath_; }
    void setDownloadDestinationPath(const Ref<NSString>& path) { downloadDestinationPath_ = path; }
    Ref<NSString> temporaryFileDownloadPath() const;
    void setTemporaryFileDownloadPath(const Ref<NSString>& path) { temporaryFileDownloadPath_ = path; }
    // Keeps the temporary file of a download that did not end, and asks only for the rest of it next time.
    bool allowResumeForFileDownloads() const { return allowResumeForFileDownloads_; }
    void setAllowResumeForFileDownloads(bool allow) { allowResumeForFileDownloads_ = allow; }
    // The encoding of responseString() when the answer names none (ISO Latin 1; JSON is read as UTF-8).
    NSStringEncoding defaultResponseEncoding() const { return defaultResponseEncoding_; }
    void setDefaultResponseEncoding(NSStringEncoding encoding) { defaultResponseEncoding_ = encoding; }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool accurate) { showAccurateProgress_ = accurate; }

    // --- Cache ------------------------------------------------------------------------------------
    // None by default.
    const Ref<HTTPDownloadCache>& downloadCache() const { return downloadCache_; }
    void setDownloadCache(const Ref<HTTPDownloadCache>& cache) { downloadCache_ = cache; }
    // HTTPCachePolicy flags; HTTPUseDefaultCachePolicy takes the cache's.
    int cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(int policy) { cachePolicy_ = policy; }
    int cacheStoragePolicy() const { return cacheStoragePolicy_; }
    void setCacheStoragePolicy(int policy) { cacheStoragePolicy_ = policy; }
    NSTimeInterval secondsToCache() const { return secondsToCache_; }
    void setSecondsToCache(NSTimeInterval seconds) { secondsToCache_ = seconds; }
    bool didUseCachedResponse() const { return didUseCachedResponse_; }

    // --- Delegate ---------------------------------------------------------------------------------
    Id delegate() const { return delegate_.lock(); }
    void setDelegate(const Id& delegate) { delegate_ = delegate; }
    const SEL& didStartSelector() const { return didStartSelector_; }
    void setDidStartSelector(const SEL& selector) { didStartSelector_ = selector; }
    const SEL& didReceiveResponseHeadersSelector() const { return didReceiveResponseHeadersSelector_; }
    void setDidReceiveResponseHeadersSelector(const SEL& selector) { didReceiveResponseHeadersSelector_ = selector; }
    const SEL& didFinishSelector() const { return didFinishSelector_; }
    void setDidFinishSelector(const SEL& selector) { didFinishSelector_ = selector; }
    const SEL& didFailSelector() const { return didFailSelector_; }
    void setDidFailSelector(const SEL& selector) { didFailSelector_ = selector; }
    const SEL& didReceiveDataSelector() const { return didReceiveDataSelector_; }
    void setDidReceiveDataSelector(const SEL& selector) { didReceiveDataSelector_ = selector; }
    const Ref<NSDictionary>& userInfo() const { return userInfo_; }
    void setUserInfo(const Ref<NSDictionary>& userInfo) { userInfo_ = userInfo; }
    // The queue that runs the request, when one does.
    Ref<HTTPRequestQueue> queue() const { return queue_.lock(); }

    // --- Running ----------------------------------------------------------------------------------
    // Starts on the main run loop; does nothing while the request runs. Call on the main thread.
    void startAsynchronous();
    // Makes the request on the calling thread and returns when it has ended; the delegate hears of it on
    // that thread before this returns.
    void startSynchronous();
    // Ends a running request as failed with HTTPRequestCancelledErrorType; may be called from any thread
    // for a synchronous request, from the main thread otherwise.
    void cancel();
    // Cancels without telling the delegate or the queue.
    void clearDelegatesAndCancel();
    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }

    // --- The answer -------------------------------------------------------------------------------
    int responseStatusCode() const { return responseStatusCode_; }
    const Ref<NSString>& responseStatusMessage() const { return responseStatusMessage_; }
    // The last answer's header fields (after redirections); nil before they arrive.
    const Ref<HTTPHeaders>& responseHeaders() const { return responseHeaders_; }
    // The body, unless it went to a file or to the delegate.
    Ref<NSData> responseData() const;
    Ref<NSString> responseString() const;
    NSStringEncoding responseEncoding() const;
    // Whether the answer came with a content encoding (gzip, ...).
    bool isResponseCompressed() const;
    // nil unless the request failed.
    const Ref<NSError>& error() const { return error_; }
    // Bytes of the body received (counting a resumed download's earlier part), and expected (0 when the
    // server did not say).
    unsigned long long totalBytesRead() const { return totalBytesRead_ + partialDownloadSize_; }
    unsigned long long contentLength() const { return contentLength_; }
    unsigned long long totalBytesSent() const { return totalBytesSent_; }
    unsigned long long postLength() const { return postLength_; }

    // "<HTTPRequest: 0x...> GET http://host/path", credentials masked.
    Ref<NSString> description() const override;

protected:
    HTTPRequest();

private:
    friend class HTTPTransferEngine;
    friend class HTTPRequestQueue;
    struct Transfer;  // libcurl's handle and what a running transfer keeps, out of this header

    void setQueue(const Ref<HTTPRequestQueue>& queue) { queue_ = queue; }
    // libcurl's easy handle of the prepared transfer; null when there is none.
    void* easyHandle() const;
    void resetAnswer();
    void beginRun();
    // What the cache does for this run: nothing (load; a stale entry makes the load ask the server
    // whether it changed), answer (the entry is used), or fail (the entry is missing and the policy
    // forbids loading).
    enum class CacheUse { Load, Cached, Missing };
    CacheUse cacheUse();
    // Prepares the transfer; false (with the error set) when the request cannot be made.
    bool prepareTransfer(bool synchronous);
    // libcurl's callbacks.
    friend struct HTTPRequestCallbacks;
    bool receiveHeaderLine(std::string_view line);
    bool receiveBody(const char* bytes, size_t length);
    // Appends to the body kept in memory, its room charged to the bodies held in memory before it grows;
    // false, with nothing appended, when the room does not fit.
    bool keepBodyBytes(const char* bytes, size_t length);
    size_t sendBody(char* buffer, size_t length);
    bool seekBody(long long offset);
    void markActivity();
    // Reads the answer's status and headers from the transfer's parser; false when the headers do not fit
    // in the bodies held in memory (the transfer's refusedHead says so).
    bool takeResponseHead();
    // Keeps the answer's headers, charged to the bodies held in memory; false, with none kept, when they do
    // not fit.
    bool keepResponseHeaders(Ref<HTTPHeaders> headers);
    void dispatchResponseHeaders(bool openDownloadFile);
    void callDelegate(const SEL& selector, const Id& second);
    // The transfer has ended with libcurl's result (0 for success, -1 when the engine dropped it).
    void transferDidEnd(int curlResult);
    // Answers with the cache's entry (after the server said it has not changed, with its head).
    bool answerFromCache(const Ref<HTTPHeaders>& notModifiedHeaders);
    // Seconds on the clock the request runs on: the run loop's, or the real one for a synchronous request.
    static double clockNow(bool synchronous);
    // The time at which the whole request must have ended, from now.
    void setDeadline(bool synchronous);
    bool deadlinePassed(bool synchronous) const;
    // Arms the timer of the time-out and the deadline, whichever comes first.
    void armTimeOut();
    void timeOutFired();
    // The limit of the body, which depends on where it goes.
    unsigned long long bodyLimit() const;
    void finish();
    void fail(const Ref<NSError>& error);
    void ended(bool succeeded);
    // Ends a request that a queue cancels before it has started.
    void cancelBeforeStart();

    Ref<NSURL> url_;
    std::vector<std::pair<Ref<NSString>, Ref<NSString>>> headers_;
    Ref<NSMutableData> postData_;
    Ref<NSString> postBodyFilePath_;
    bool shouldStreamPostDataFromDisk_ = false;
    bool shouldCompressRequestBody_ = false;
    Ref<NSString> requestMethod_;
    bool useHTTPVersionOne_ = false;

    Ref<NSString> username_, password_, domain_, authenticationScheme_;
    bool shouldPresentCredentialsBeforeChallenge_ = true;
    bool useSessionPersistence_ = true;
    bool useKeychainPersistence_ = false;
    bool shouldPresentAuthenticationDialog_ = false;
    bool shouldPresentProxyAuthenticationDialog_ = false;

    Ref<NSString> proxyHost_;
    int proxyPort_ = 0;
    Ref<NSString> proxyType_;
    Ref<NSString> proxyUsername_, proxyPassword_, proxyDomain_, proxyAuthenticationScheme_;

    NSTimeInterval timeOutSeconds_ = 10;
    NSTimeInterval maximumDurationSeconds_ = 60;
    unsigned long long maximumResponseDataSize_ = 16ULL << 20;
    unsigned long long maximumDownloadFileSize_ = 1ULL << 30;
    std::optional<double> deadline_;  // on clockNow()'s clock
    int numberOfTimesToRetryOnTimeout_ = 0;
    int retryCount_ = 0;
    bool shouldRedirect_ = true;
    bool shouldUseRFC2616RedirectBehaviour_ = false;
    bool validatesSecureCertificate_ = true;
    bool shouldAttemptPersistentConnection_ = true;
    NSTimeInterval persistentConnectionTimeoutSeconds_ = 60;
    bool allowCompressedResponse_ = true;

    Ref<NSString> downloadDestinationPath_;
    Ref<NSString> temporaryFileDownloadPath_;
    bool allowResumeForFileDownloads_ = false;
    NSStringEncoding defaultResponseEncoding_ = NSISOLatin1StringEncoding;
    bool showAccurateProgress_ = false;

    Ref<HTTPDownloadCache> downloadCache_;
    int cachePolicy_ = 0;
    int cacheStoragePolicy_ = 0;
    NSTimeInterval secondsToCache_ = 0;
    bool didUseCachedResponse_ = false;

    Weak<NSObject> delegate_;
    SEL didStartSelector_{"requestStarted:"};
    SEL didReceiveResponseHeadersSelector_{"request:didReceiveResponseHeaders:"};
    SEL didFinishSelector_{"requestFinished:"};
    SEL didFailSelector_{"requestFailed:"};
    SEL didReceiveDataSelector_{"request:didReceiveData:"};
    Ref<NSDictionary> userInfo_;
    Weak<HTTPRequestQueue> queue_;

    std::atomic<bool> executing_{false};
    bool finished_ = false;
    std::atomic<bool> cancelled_{false};
    bool silent_ = false;  // cancelled without telling anyone

    int responseStatusCode_ = 0;
    Ref<NSString> responseStatusMessage_;
    Ref<HTTPHeaders> responseHeaders_;
    // What responseHeaders_ takes, charged to the bodies held in memory.
    ResourceBudget::Charge responseHeadersCharge_;
    Ref<NSMutableData> responseData_;
    // The room of responseData_, charged to the bodies held in memory.
    ResourceBudget::Charge responseDataCharge_;
    Ref<NSError> error_;
    unsigned long long totalBytesRead_ = 0;
    unsigned long long partialDownloadSize_ = 0;
    unsigned long long contentLength_ = 0;
    unsigned long long totalBytesSent_ = 0;
    unsigned long long postLength_ = 0;

    std::unique_ptr<Transfer> transfer_;
};

// The receiver of a delegate member of the form void (T::*)(const Ref<HTTPRequest>&), or of any argument
// that the request converts to.
template <class Member>
struct HTTPRequestDelegateMember;
template <class T, class Argument>
struct HTTPRequestDelegateMember<void (T::*)(Argument)> {
    using Receiver = T;
};

// The method-table entry that calls the member on the receiver with the request.
template <auto member>
Id HTTPRequestDelegateCall(NSObject& receiver, const Id& request) {
    using Receiver = typename HTTPRequestDelegateMember<decltype(member)>::Receiver;
    (static_cast<Receiver&>(receiver).*member)(as<HTTPRequest>(request));
    return nullptr;
}

// Puts the delegate selectors of a request's end in the class's method table: "requestFinished:" calls
// finished and "requestFailed:" calls failed (finished again unless given), each with the request.
template <auto finished, auto failed = finished>
void HTTPRequestAddEndMethods(const Class& cls) {
    cls->addMethod("requestFinished:", &HTTPRequestDelegateCall<finished>);
    cls->addMethod("requestFailed:", &HTTPRequestDelegateCall<failed>);
}
