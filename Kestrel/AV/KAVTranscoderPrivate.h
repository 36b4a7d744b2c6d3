// What the transcoder's source files share.
#pragma once

#include <functional>
#include <string>

#include "Platform/Foundation/NSObject.h"

// The error's localized description for an assertion's message, "unknown error" without one.
std::string KAVTranscoderDescriptionOf(const Ref<NSError>& error);
// Runs the creation up to three times; an attempt that raises the platform's exception gives way to the
// next, any other exception passes on.
void KAVTranscoderWithRetries(const std::function<void()>& attempt);
