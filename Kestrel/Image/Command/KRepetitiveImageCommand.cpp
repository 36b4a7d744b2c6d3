#include "Kestrel/Image/Command/KRepetitiveImageCommand.h"

#include "Kestrel/Image/Command/KMultipleImageCommand.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KRepetitiveImageCommandRepeatCountOption = ns("KRepetitiveImageCommandRepeatCountOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KRepetitiveImageCommand)

void KRepetitiveImageCommand::init() {
    KImageCommand::init();
    addOption(KRepetitiveImageCommandRepeatCountOption, NSNumber::classObject(), true, nullptr);
}

void KRepetitiveImageCommand::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    KImageCommand::optionsStoreValidate(store);
    Id value = store->valueForOption(KRepetitiveImageCommandRepeatCountOption);
    auto number = as<NSNumber>(value);
    // Written so that NaN fails too. A missing count is the required-option check's to report.
    KInvalidArgumentException::throwExceptionWithArgumentName(
        "KRepetitiveImageCommandRepeatCountOption", value, this, "optionsStoreValidate:", nullptr,
        !number || number->doubleValue() <= KRepetitiveImageCommandMaximumRepeatCount);
}

void KRepetitiveImageCommand::applyCommand() {
    // Any count below 1, however far, hands the before image on; the value is read as an int only once it
    // is known to fit one (validation has refused larger ones).
    double value = doubleOption(KRepetitiveImageCommandRepeatCountOption);
    int count = value >= 1 && value <= KRepetitiveImageCommandMaximumRepeatCount ? static_cast<int>(value) : 0;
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
