/*
 * Wraps an image command in an invocation operation that calls its registered "afterImage" method
 * when run, and keeps the command.
 */
#include "Kestrel/Image/Command/KImageCommandOperation.h"

#include "Kestrel/Image/Command/KImageCommand.h"

K_DEFINE_CLASS(KImageCommandOperation)

Ref<KImageCommandOperation> KImageCommandOperation::operationWithImageCommand(const Ref<KImageCommand>& command) {
    auto operation = make<KImageCommandOperation>();
    operation->initWithImageCommand(command);
    return operation;
}

void KImageCommandOperation::initWithImageCommand(const Ref<KImageCommand>& command) {
    // Works only because KImageCommand::registerMethods entered "afterImage".
    initWithTargetSelectorObject(command, "afterImage", nullptr);
    imageCommand_ = command;
}
