#pragma once
// What the clients' files share: their errors and the test for links they may open.

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"

// An error of AdNetworkErrorDomain whose description is the reason, with the extra userInfo.
Ref<NSError> adNetworkError(NSInteger code, const Ref<NSString>& reason, const Ref<NSDictionary>& extra = nullptr);
// Whether the URL is http or https (any case).
bool adNetworkIsWebURL(const Ref<NSURL>& url);
