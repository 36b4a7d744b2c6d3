#pragma once
// The console log: NSLog writes "2016-05-01 13:45:10.123 name[pid:thread] text" to standard error, with
// the platform's format strings (%@ and the printf conversions). A text is bounded while it is made: each
// description within its own bound, the whole within NSLogLineMaximumLength. Tests replace the output to
// read the texts.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSStringFormat.h"

// Receives the formatted text of each NSLog call (without the date and process prefix).
using NSLogOutput = std::function<void(const std::string& text)>;
// Replaces the output; an empty function restores standard error.
void NSLogSetOutput(NSLogOutput output);
// Writes one finished text to the current output, cut at NSLogLineMaximumLength bytes
// (Platform/Foundation/NSDescription.h) and then ended with "...".
void NSLogWrite(const std::string& text);
// Formats one text within NSLogLineMaximumLength bytes, each description within its own bound, and
// writes it.
void NSLogWriteFormat(std::string_view format, std::span<const NSFormatArgument> arguments);

template <class... A>
void NSLog(std::string_view format, const A&... arguments) {
    const NSFormatArgument list[] = {NSFormatArgument(arguments)..., NSFormatArgument(nullptr)};
    NSLogWriteFormat(format, std::span(list, sizeof...(A)));
}

// The Foundation version that the platform reports (the log component's start line names it).
inline constexpr double NSFoundationVersionNumber = 1140.11;
