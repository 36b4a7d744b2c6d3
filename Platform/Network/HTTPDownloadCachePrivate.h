#pragma once
// What the download cache's source files share beside the class.

#include <string>

#include "Platform/Foundation/NSObject.h"

namespace http_download_cache {

// The name of the URL's entry files: the hexadecimal SHA-1 digest of the URL.
std::string keyOf(const Ref<NSURL>& url);

}  // namespace http_download_cache
