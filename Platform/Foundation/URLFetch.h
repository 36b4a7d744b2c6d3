#pragma once
// The one synchronous read of a whole resource by URL, behind every "contents of a URL" that the
// system reads while the caller waits (images, data). File URLs are read from disk here, through the
// bounded file read (only regular files, up to its limit: BoundedFileRead.h); every other scheme goes to
// the network handler, which the HTTP client installs. Without one, network URLs give nil with an
// NSURLErrorDomain error.

#include <functional>

#include "Platform/Foundation/NSObject.h"

extern const Ref<NSString> NSURLErrorDomain;
enum : NSInteger {
    NSURLErrorCancelled = -999,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorDataLengthExceedsMaximum = -1103,
};

// nil (and the error, when asked for) when the URL is nil or the resource cannot be read.
Ref<NSData> fetchURLSynchronously(const Ref<NSURL>& url, Ref<NSError>* error = nullptr);

using URLFetchNetworkHandler = std::function<Ref<NSData>(const Ref<NSURL>& url, Ref<NSError>* error)>;
// Replaces the handler of non-file URLs (an empty one restores "no network").
void setURLFetchNetworkHandler(URLFetchNetworkHandler handler);
