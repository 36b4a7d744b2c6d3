/*
 * Builds a class's error domain string by appending its name to the library prefix.
 */
#include "Kestrel/Misc/KErrorDomain.h"

#include <string>

#include "Platform/Foundation/NSString.h"

Ref<NSString> KErrorDomainForClassName(std::string_view className) {
    return NSString::fromUTF8(std::string(KErrorDomainPrefix) + std::string(className));
}
