/*
 * Cancels an operation only while it runs; nil is ignored.
 */
#include "Kestrel/Categories/NSOperation+KNSOperationEnhancements.h"

#include "Platform/Foundation/NSOperationQueue.h"

void cancelIfIsExecuting(const Ref<NSOperation>& operation) {
    if (operation && operation->isExecuting()) operation->cancel();
}
