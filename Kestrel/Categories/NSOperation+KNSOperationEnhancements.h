#pragma once
// Cancelling an operation only while it runs.

#include "Platform/Foundation/Foundation.h"

// Cancels the operation while it is executing; an operation that waits or has finished is left alone.
void cancelIfIsExecuting(const Ref<NSOperation>& operation);
