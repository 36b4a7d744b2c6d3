#pragma once
// Makes the records of the HTTP client's classes (and the request queue's method table) so that
// NSClassFromString finds them, installs the client as the network handler of the synchronous URL
// fetch (Platform/Foundation/URLFetch.h), and keeps the shared download cache's storage in the home
// (ApplicationHome::KeptPlace). The program calls it once at start.

#include "Platform/System/ApplicationHome.h"

void registerNetworkClasses();

// The shared download cache's storage unless it is given another (HTTPDownloadCache.cpp).
extern const ApplicationHome::KeptPlace kDownloadCacheFolder;

// Makes fetchURLSynchronously read http and https URLs through a synchronous HTTP request, with the
// request's default bounds (its time-out, longest duration and in-memory body limit): the body of a 2xx
// answer, else nil with an NSURLErrorDomain error (NSURLErrorBadServerResponse for another status,
// NSURLErrorTimedOut, NSURLErrorCancelled or NSURLErrorCannotConnectToHost when no answer came,
// NSURLErrorDataLengthExceedsMaximum for a body past the limit).
void installHTTPURLFetchHandler();
