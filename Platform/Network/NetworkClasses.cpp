/*
 * Plugs the HTTP client into the rest of the program. It registers the client's and Bonjour's
 * classes, and installs a handler that serves the synchronous URL fetch with a blocking
 * HTTPRequest. That handler turns the request's outcome into NSData or an NSURLErrorDomain error.
 */
#include "Platform/Network/NetworkClasses.h"

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/Network/Bonjour/NSNetService.h"
#include "Platform/Network/Bonjour/NSNetServiceBrowser.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"

void registerNetworkClasses() {
    registerClasses<HTTPHeaders, HTTPRequest, HTTPRequestQueue, HTTPDownloadCache>();
    HTTPRequestQueue::registerMethods();
    registerClasses<NSNetService, NSNetServiceBrowser>();
    installHTTPURLFetchHandler();
    kDownloadCacheFolder.keep();
}

void installHTTPURLFetchHandler() {
    setURLFetchNetworkHandler([](const Ref<NSURL>& url, Ref<NSError>* error) -> Ref<NSData> {
        Ref<HTTPRequest> request = HTTPRequest::requestWithURL(url);
        request->startSynchronous();
        int status = request->responseStatusCode();
        // Success needs both no request error and a 2xx status, so a 304 or a 500 that arrived
        // whole still falls through to the error path.
        if (!request->error() && status >= 200 && status < 300) return request->responseData();
        if (error) {
            // With no request error the failure is the status itself, reported as a bad server
            // response with the masked URL; a request error below replaces both the code and the
            // reason.
            NSInteger code = NSURLErrorBadServerResponse;
            Ref<NSString> reason = NSString::stringWithFormat("The server answered %@ with status %d",
                                                              HTTPMaskedURLText(request->url()), status);
            if (const Ref<NSError>& failure = request->error()) {
                // Any request error type not named here maps to NSURLErrorUnsupportedURL, and the
                // request's own description becomes the reason.
                code = failure->code() == HTTPRequestTimedOutErrorType     ? NSURLErrorTimedOut
                       : failure->code() == HTTPRequestCancelledErrorType  ? NSURLErrorCancelled
                       : failure->code() == HTTPConnectionFailureErrorType ? NSURLErrorCannotConnectToHost
                       : failure->code() == HTTPResponseTooLargeErrorType ? NSURLErrorDataLengthExceedsMaximum
                                                                          : NSURLErrorUnsupportedURL;
                reason = failure->localizedDescription();
            }
            *error = NSError::errorWithDomain(NSURLErrorDomain, code, NSError::userInfoWithDescription(reason));
        }
        return nullptr;
    });
}
