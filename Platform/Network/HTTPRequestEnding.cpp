// How a request ends: the transfer's result read into the answer, a retry, the download moved into place, the
// answer stored in or taken from the download cache. Kept apart from the request's setup and running because
// it is the bulk of the request's code.
#include "Platform/Network/HTTPRequest.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequestTransfer.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/System/ResourceBudget.h"

using namespace http_request;

// ---------------------------------------------------------------------------------------------------
// Ending

void HTTPRequest::transferDidEnd(int curlResult) {
    if (!transfer_) return;
    // Kept until the answer has been read from it; finish() and fail() let it go.
    Transfer& t = *transfer_;
    if (t.timeOutTimer) t.timeOutTimer->invalidate();
    t.timeOutTimer = nullptr;
    // A download that may resume keeps what it has, unless writing it failed: a partial file that cannot
    // grow is of no use, and is never left behind.
    auto keepOrRemoveTemporaryFile = [&] {
        t.closeDownloadFile();
        if (t.downloadingToFile && (!allowResumeForFileDownloads_ || t.fileError)) {
            std::error_code ignored;
            std::filesystem::remove(temporaryFileDownloadPath()->utf8(), ignored);
        }
    };

    if (curlResult == -1) {  // dropped by the engine's reset
        t.closeDownloadFile();
        transfer_.reset();
        executing_ = false;
        return;
    }
    if (cancelled_) {
        keepOrRemoveTemporaryFile();
        fail(requestError(HTTPRequestCancelledErrorType, ""));
        return;
    }
    if (t.pastDeadline) {
        keepOrRemoveTemporaryFile();
        fail(requestError(HTTPRequestTimedOutErrorType,
                          "it took longer than its " + secondsText(maximumDurationSeconds_) + " in all"));
        return;
    }
    if (t.timedOut || curlResult == CURLE_OPERATION_TIMEDOUT) {
        keepOrRemoveTemporaryFile();
        // The deadline is the whole request's: no retry begins after it.
        if (retryCount_ < numberOfTimesToRetryOnTimeout_ && !deadlinePassed(t.synchronous)) {
            ++retryCount_;
            bool synchronous = t.synchronous;
            if (!prepareTransfer(synchronous)) {
                fail(error_);
            } else if (synchronous) {
                transferDidEnd(curl_easy_perform(transfer_->easy));
            } else {
                armTimeOut();
                HTTPTransferEngine::main().add(self<HTTPRequest>());
            }
            return;
        }
        fail(requestError(HTTPRequestTimedOutErrorType, ""));
        return;
    }
    if (!t.refusedHead.empty()) {
        keepOrRemoveTemporaryFile();
        fail(loggedRequestError(url_, HTTPResponseTooLargeErrorType, t.refusedHead));
        return;
    }
    if (t.tooLarge) {
        // Never kept for resuming: what is there already counts against the limit.
        t.closeDownloadFile();
        std::error_code ignored;
        if (t.downloadingToFile) std::filesystem::remove(temporaryFileDownloadPath()->utf8(), ignored);
        fail(bodyTooLargeError(bodyLimit()));
        return;
    }
    if (t.overBudget) {
        fail(requestError(HTTPResponseTooLargeErrorType, bodyOverBudgetReason("its body")));
        return;
    }
    if (curlResult != CURLE_OK) {
        keepOrRemoveTemporaryFile();
        if (t.fileError) {
            fail(fileWriteError(url_, temporaryFileDownloadPath()->utf8(), t.fileErrorNumber));
            return;
        }
        int policy = cachePolicy_ != HTTPUseDefaultCachePolicy || !downloadCache_ ? cachePolicy_
                                                                                  : downloadCache_->defaultCachePolicy();
        if (downloadCache_ && (policy & HTTPFallbackToCacheIfLoadFailsCachePolicy) &&
            downloadCache_->cachedEntryForURL(url_)) {
            answerFromCache(nullptr);
            return;
        }
        HTTPRequestErrorType type = HTTPConnectionFailureErrorType;
        if (curlResult == CURLE_TOO_MANY_REDIRECTS) type = HTTPTooMuchRedirectionErrorType;
        if (curlResult == CURLE_BAD_CONTENT_ENCODING) type = HTTPCompressionErrorType;
        if (curlResult == CURLE_LOGIN_DENIED) type = HTTPAuthenticationErrorType;
        std::string reason = t.errorText[0] ? t.errorText : curl_easy_strerror(static_cast<CURLcode>(curlResult));
        fail(requestError(type, reason));
        return;
    }

    if (!t.headersDispatched) {
        if (!takeResponseHead()) {
            fail(loggedRequestError(url_, HTTPResponseTooLargeErrorType, t.refusedHead));
            return;
        }
        if (responseStatusCode_ == 304 && t.askedAbout && downloadCache_) {
            Ref<HTTPHeaders> answer = responseHeaders_;
            downloadCache_->refreshEntryForRequest(*this, *answer, secondsToCache_);
            answerFromCache(answer);
            return;
        }
        dispatchResponseHeaders(true);
        if (cancelled_) {
            keepOrRemoveTemporaryFile();
            fail(requestError(HTTPRequestCancelledErrorType, ""));
            return;
        }
    }
    t.closeDownloadFile();
    if (t.downloadingToFile) {
        // The whole body is in the temporary file, which is renamed into place: until then the previous
        // file at the destination stays whole. An empty body still makes the file.
        std::string temporary = temporaryFileDownloadPath()->utf8();
        std::error_code missing;
        if (!t.fileError && !std::filesystem::exists(temporary, missing)) {
            makeParentFolder(temporary);
            int errorNumber = 0;
            FILE* file = openFileForDownload(temporary, false, errorNumber);
            if (!file) t.failedWrite(errorNumber);
            if (file && std::fclose(file) != 0) t.failedWrite(errno);
        }
        std::string destination = downloadDestinationPath_->utf8();
        makeParentFolder(destination);
        std::error_code error;
        if (!t.fileError) std::filesystem::rename(temporary, destination, error);
        if (t.fileError || error) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            fail(fileWriteError(url_, t.fileError ? temporary : destination,
                                t.fileError ? t.fileErrorNumber : error.value()));
            return;
        }
    }
    if (t.usedOwnCredentials && useSessionPersistence_ && responseStatusCode_ != 401 && responseStatusCode_ != 407) {
        std::lock_guard lock(session().mutex);
        session().byHost[hostKey(url_)] = {t.credentialsUser, t.credentialsPassword};
    }
    int policy = cachePolicy_ != HTTPUseDefaultCachePolicy || !downloadCache_ ? cachePolicy_
                                                                              : downloadCache_->defaultCachePolicy();
    if (downloadCache_ && !(policy & HTTPDoNotWriteToCacheCachePolicy)) {
        downloadCache_->storeResponseForRequest(*this, secondsToCache_, cacheStoragePolicy_);
    }
    finish();
}

bool HTTPRequest::answerFromCache(const Ref<HTTPHeaders>& notModifiedHeaders) {
    std::optional<HTTPCacheEntryInfo> entry = downloadCache_ ? downloadCache_->cachedEntryForURL(url_) : std::nullopt;
    Ref<NSString> bodyPath = entry ? downloadCache_->cachedBodyPathForURL(url_) : nullptr;
    std::error_code unreadable;
    unsigned long long length = bodyPath ? std::filesystem::file_size(bodyPath->utf8(), unreadable) : 0;
    if (!bodyPath || unreadable) {
        if (notModifiedHeaders) {
            // The entry went away while the server was asked: the answer is the server's own.
            dispatchResponseHeaders(false);
            finish();
        } else {
            fail(requestError(HTTPNotInCacheErrorType, ""));
        }
        return false;
    }
    if (!transfer_) transfer_ = std::make_unique<Transfer>();
    Id delegate = delegate_.lock();
    transfer_->dataToDelegate =
        delegate && didReceiveDataSelector_ && delegate->respondsToSelector(didReceiveDataSelector_);
    responseStatusCode_ = entry->statusCode;
    responseStatusMessage_ = nullptr;
    if (!keepResponseHeaders(HTTPHeaders::headersWithFields(entry->headers))) {
        fail(loggedRequestError(url_, HTTPResponseTooLargeErrorType, bodyOverBudgetReason("its head")));
        return false;
    }
    contentLength_ = length;
    partialDownloadSize_ = 0;
    didUseCachedResponse_ = true;
    dispatchResponseHeaders(false);
    if (!executing_) return false;
    if (cancelled_) {
        fail(requestError(HTTPRequestCancelledErrorType, ""));
        return false;
    }
    // A kept body meets the limit of where it goes now, as it would from the server.
    bool toFile = downloadDestinationPath_ && !transfer_->dataToDelegate;
    unsigned long long limit = toFile ? maximumDownloadFileSize_ : maximumResponseDataSize_;
    if (length > limit) {
        fail(bodyTooLargeError(limit));
        return false;
    }
    totalBytesRead_ = length;
    // The cache keeps only bodies that were held in memory, so one is read whole, charged to the bodies
    // held in memory while the request holds it.
    ResourceBudget::Charge charge = responseDataMemoryBudget().charge(length);
    if (!charge) {
        fail(requestError(HTTPResponseTooLargeErrorType, bodyOverBudgetReason("its body")));
        return false;
    }
    Ref<NSData> body = NSData::dataWithContentsOfFile(bodyPath);
    if (!body) {
        fail(requestError(HTTPNotInCacheErrorType, ""));
        return false;
    }
    if (toFile) {
        // Written as a new file renamed into place: the previous file stays whole until then.
        std::string destination = downloadDestinationPath_->utf8();
        makeParentFolder(destination);
        Ref<NSError> error;
        if (!body->writeToFile(downloadDestinationPath_, true, &error)) {
            fail(fileWriteError(url_, destination, error && error->domain()->isEqualToString(NSPOSIXErrorDomain)
                                                       ? static_cast<int>(error->code())
                                                       : 0));
            return false;
        }
        finish();
        return true;
    }
    if (transfer_->dataToDelegate) {
        callDelegate(didReceiveDataSelector_, body);
    } else {
        responseData_ = NSMutableData::dataWithData(body);
        responseDataCharge_ = std::move(charge);
    }
    finish();
    return true;
}
