/*
 * Routes a synchronous read of a whole resource. A nil URL fails with an unsupported-URL error,
 * and file URLs go to NSData's file read. Anything else goes to the installed network handler,
 * which is shared process-wide behind a mutex.
 */
#include "Platform/Foundation/URLFetch.h"

#include <mutex>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

const Ref<NSString> NSURLErrorDomain = ns("NSURLErrorDomain");

namespace {
std::mutex handlerMutex;
URLFetchNetworkHandler& networkHandler() {
    static URLFetchNetworkHandler* handler = new URLFetchNetworkHandler();
    return *handler;
}
}  // namespace

void setURLFetchNetworkHandler(URLFetchNetworkHandler handler) {
    std::lock_guard lock(handlerMutex);
    networkHandler() = std::move(handler);
}

Ref<NSData> fetchURLSynchronously(const Ref<NSURL>& url, Ref<NSError>* error) {
    if (!url) {
        if (error) *error = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnsupportedURL, nullptr);
        return nullptr;
    }
    if (url->isFileURL()) return NSData::dataWithContentsOfFile(url->path(), error);
    URLFetchNetworkHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        // The handler is copied under the lock and called outside it. A slow network call then
        // does not hold the mutex, and a concurrent replacement cannot destroy the handler
        // mid-call.
        handler = networkHandler();
    }
    if (handler) return handler(url, error);
    if (error) {
        *error = NSError::errorWithDomain(
            NSURLErrorDomain, NSURLErrorNotConnectedToInternet,
            NSError::userInfoWithDescription(NSString::stringWithFormat("No network client to read %@", url)));
    }
    return nullptr;
}
