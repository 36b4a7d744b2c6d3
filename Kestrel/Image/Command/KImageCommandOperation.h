#pragma once
// An operation that computes an image command's after image (its result) when an operation queue runs
// it; the command's delegate calls and notifications then come on the queue's thread.

#include "Platform/Foundation/NSOperationQueue.h"

class KImageCommand;

class KImageCommandOperation : public NSInvocationOperation {
    K_CLASS(KImageCommandOperation, NSInvocationOperation)
    static Ref<KImageCommandOperation> operationWithImageCommand(const Ref<KImageCommand>& command);
    // The call of the command's "afterImage".
    void initWithImageCommand(const Ref<KImageCommand>& command);

    const Ref<KImageCommand>& imageCommand() const { return imageCommand_; }

protected:
    KImageCommandOperation() = default;

private:
    Ref<KImageCommand> imageCommand_;
};
