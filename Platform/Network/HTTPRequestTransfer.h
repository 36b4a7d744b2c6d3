#pragma once
// Private to the request's running, ending and transfer sources: what a running transfer keeps, and the
// helpers that they share. HTTPRequestRunning.cpp and HTTPRequestEnding.cpp run and end requests,
// HTTPRequestReporting.cpp tells how they ended, HTTPRequestSession.cpp keeps the session's credentials;
// HTTPRequestTransfer.cpp sets up libcurl's transfer and takes its callbacks.

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Platform/Foundation/NSTimer.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ResourceBudget.h"

namespace http_request {

using Clock = std::chrono::steady_clock;

// Credentials that worked, by "host:port", for the requests of the session that have none.
struct SessionCredentials {
    std::mutex mutex;
    std::map<std::string, std::pair<std::string, std::string>> byHost;
};
SessionCredentials& session();
// "host:port" of the URL, with the scheme's port when it names none.
std::string hostKey(const Ref<NSURL>& url);
// The request's error of the type, its reason after the type's text.
Ref<NSError> requestError(HTTPRequestErrorType type, const std::string& reason);
// The request's error of the type, its reason after the type's text, with a log line that names the
// request and gives the reason.
Ref<NSError> loggedRequestError(const Ref<NSURL>& url, HTTPRequestErrorType type, const std::string& reason);
// HTTPResponseTooLargeErrorType, saying the limit.
Ref<NSError> bodyTooLargeError(unsigned long long limit);
// The reason that a body (what) does not fit in what is left of the bodies held in memory.
std::string bodyOverBudgetReason(const char* what);
// "60 seconds", "1 second", "0.5 seconds": a duration in an error's reason.
std::string secondsText(double seconds);
// Makes the folders above the path, quietly.
void makeParentFolder(const std::string& path);
// Opens the file that a download is written to, for writing from its start or for appending to it,
// without waiting: what is not a regular file (a FIFO would wait for a reader) is refused. Null, with
// the error's number, when it cannot be opened.
FILE* openFileForDownload(const std::string& path, bool append, int& errorNumber);
// HTTPFileManagementErrorType for a file that could not be written, with a log line naming the request
// and the system's reason.
Ref<NSError> fileWriteError(const Ref<NSURL>& url, const std::string& path, int errorNumber);

}  // namespace http_request

// What a transfer keeps while it runs.
struct HTTPRequest::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool synchronous = false;

    HTTPHeaderParser parser;
    // What the parser holds, charged to the bodies held in memory before each line is kept.
    ResourceBudget::Charge headCharge;
    // Why the answer's head was refused (too many fields, or they do not fit in the bodies held in memory);
    // empty when it was not.
    std::string refusedHead;
    bool headersDispatched = false;
    bool dataToDelegate = false;

    std::string body;  // sent from memory
    size_t bodyOffset = 0;
    FILE* bodyFile = nullptr;  // or streamed from this file

    FILE* downloadFile = nullptr;
    bool downloadingToFile = false;
    bool fileError = false;
    int fileErrorNumber = 0;  // errno of the write that failed (ENOSPC, EFBIG, ...), 0 when unknown

    std::optional<HTTPCacheEntryInfo> askedAbout;  // the cache entry of a conditional request
    std::string credentialsUser, credentialsPassword;
    bool usedOwnCredentials = false;

    Ref<NSTimer> timeOutTimer;
    double lastActivity = 0;  // platform clock (asynchronous)
    http_request::Clock::time_point lastRealActivity;  // real clock (synchronous)
    long long lastProgressBytes = 0;
    bool timedOut = false;
    bool pastDeadline = false;  // the whole request took longer than its maximum duration
    bool tooLarge = false;      // the body passed its limit
    bool overBudget = false;    // the body kept in memory did not fit in the bodies held in memory
    // A body file read whole to be sent (body), charged to the bodies held in memory.
    ResourceBudget::Charge bodyCharge;

    ~Transfer() {
        if (timeOutTimer) timeOutTimer->invalidate();
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        if (bodyFile) std::fclose(bodyFile);
        if (downloadFile) std::fclose(downloadFile);
    }
    void closeDownloadFile() {
        if (downloadFile && std::fclose(downloadFile) != 0) failedWrite(errno);
        downloadFile = nullptr;
    }
    void failedWrite(int errorNumber) {
        if (!fileError) fileErrorNumber = errorNumber;
        fileError = true;
    }
};
