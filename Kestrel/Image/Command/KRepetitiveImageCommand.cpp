#include "Kestrel/Image/Command/KRepetitiveImageCommand.h"

#include "Kestrel/Image/Command/KMultipleImageCommand.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KRepetitiveImageCommandRepeatCountOption = ns("KRepetitiveImageCommandRepeatCountOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KRepetitiveImageCommand)

void KRepetitiveImageCommand::init() {
    KImageCommand::init();
    addOption(KRepetitiveImageCommandRepeatCountOption, NSNumber::classObject(), true, nullptr);
}

void KRepetitiveImageCommand::applyCommand() {
    auto count = static_cast<int>(doubleOption(KRepetitiveImageCommandRepeatCountOption));
    if (count < 1) {
        setAfterImage(beforeImage());
        return;
    }
    setAfterImage(KImageCommandRunChain(std::vector<Ref<KImageCommand>>(static_cast<size_t>(count), subCommand_),
                                        beforeImage()));
}

Id KRepetitiveImageCommand::copy() const {
    auto copy = as<KRepetitiveImageCommand>(KImageCommand::copy());
    if (subCommand_) copy->setSubCommand(as<KImageCommand>(subCommand_->copy()));
    return copy;
}
