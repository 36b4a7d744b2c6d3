#include "Kestrel/Categories/NSOperation+KNSOperationEnhancements.h"

void cancelIfIsExecuting(const Ref<NSOperation>& operation) {
    if (operation && operation->isExecuting()) operation->cancel();
}
