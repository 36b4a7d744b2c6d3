#pragma once
// What the clients' files share: their errors, the test for links they may open and the count of their
// images' memory.

#include <cstddef>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"

// An error of AdNetworkErrorDomain whose description is the reason, with the extra userInfo.
Ref<NSError> adNetworkError(NSInteger code, const Ref<NSString>& reason, const Ref<NSDictionary>& extra = nullptr);
// Whether the URL is http or https (any case).
bool adNetworkIsWebURL(const Ref<NSURL>& url);
// An advert releases the memory its image took and takes the memory of its new image (AdNetworks::imageMemoryInUse).
void adNetworkChangeImageMemory(size_t released, size_t taken);
