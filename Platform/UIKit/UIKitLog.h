#pragma once
// Warnings of the UIKit stand-in about misuse that the platform only logs (presenting twice, ...).

#include <cstdio>

#include "Platform/Foundation/NSString.h"

template <class... A>
void UIKitLog(std::string_view format, const A&... arguments) {
    std::fprintf(stderr, "UIKit: %s\n", NSString::stringWithFormat(format, arguments...)->UTF8String());
}
