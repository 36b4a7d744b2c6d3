#pragma once
// The console log: NSLog writes "2016-05-01 13:45:10.123 name[pid:thread] text" to standard error, with
// the platform's format strings (%@ and the printf conversions). Tests replace the output to read the
// texts.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSStringFormat.h"

// Receives the formatted text of each NSLog call (without the date and process prefix).
using NSLogOutput = std::function<void(const std::string& text)>;
// Replaces the output; an empty function restores standard error.
void NSLogSetOutput(NSLogOutput output);
// Writes one formatted text to the current output.
void NSLogWrite(const std::string& text);

template <class... A>
void NSLog(std::string_view format, const A&... arguments) {
    const NSFormatArgument list[] = {NSFormatArgument(arguments)..., NSFormatArgument(nullptr)};
    NSLogWrite(NSFormatToString(format, std::span(list, sizeof...(A))));
}

// The Foundation version that the platform reports (the log component's start line names it).
inline constexpr double NSFoundationVersionNumber = 1140.11;
