#pragma once
// Warnings of the UIKit stand-in about misuse that the platform only logs (presenting twice, ...).

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSStringFormat.h"

// One line, bounded as a console line is.
template <class... A>
void UIKitLog(std::string_view format, const A&... arguments) {
    const NSFormatArgument list[] = {NSFormatArgument(arguments)..., NSFormatArgument(nullptr)};
    std::string line = NSFormatToString(format, std::span(list, sizeof...(A)), NSLogLineMaximumLength);
    std::fprintf(stderr, "UIKit: %s\n", line.c_str());
}
