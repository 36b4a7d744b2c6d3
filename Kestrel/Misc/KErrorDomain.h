#pragma once
// Error domains of the library: recoverable failures of a library class are errors whose domain is the
// prefix followed by the class name ("com.kestrel.KEncryptionCryptor").

#include <string_view>

#include "Platform/Foundation/FoundationFwd.h"

inline constexpr std::string_view KErrorDomainPrefix = "com.kestrel.";
Ref<NSString> KErrorDomainForClassName(std::string_view className);
