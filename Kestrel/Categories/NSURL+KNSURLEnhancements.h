#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Appending a query string to a URL.


// The URL's text followed by "?" and the query when it has no query, else by "&" and the query, or by
// the query alone when the existing query ends in "&"; a fragment ("#...") stays after the query. The
// query is appended as it is given; nil when the result is not a URL.
Ref<NSURL> URLByAppendingQuery(const Ref<NSURL>& url, const Ref<NSString>& query);
