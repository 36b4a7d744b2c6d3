#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Cancelling an operation only while it runs.


// Cancels the operation while it is executing; an operation that waits or has finished is left alone.
void cancelIfIsExecuting(const Ref<NSOperation>& operation);
