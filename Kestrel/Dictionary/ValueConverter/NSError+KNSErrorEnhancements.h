#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Errors as dictionaries and back: NSDictionary(KNSErrorEnhancements) and NSError(KNSErrorEnhancements).


// "domain", "code" (an integer number), "userInfo", "localizedDescription", "localizedFailureReason"
// and "localizedRecoverySuggestion", each present when the error has a value for it.
Ref<NSDictionary> dictionaryWithError(const Ref<NSError>& error);
// The dictionary converted as "KDictionaryValueTypeNSError": domain, code and userInfo are read back,
// the localized texts are not.
Ref<NSError> errorWithNSDictionary(const Ref<NSDictionary>& dictionary);
