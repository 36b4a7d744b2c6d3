#pragma once
// Runs one sub-command the repeat count of times, each pass on the previous pass's result, as a chain of
// that length would; a count below 1 hands the before image on.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KRepetitiveImageCommandRepeatCountOption;

class KRepetitiveImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KRepetitiveImageCommand, KImageCommand)
    // The repeat count (NSNumber, read as an int), required.
    void init() override;
    void applyCommand() override;
    // Also copies the sub-command.
    Id copy() const override;

    const Ref<KImageCommand>& subCommand() const { return subCommand_; }
    void setSubCommand(const Ref<KImageCommand>& subCommand) { subCommand_ = subCommand; }

protected:
    KRepetitiveImageCommand() = default;

private:
    Ref<KImageCommand> subCommand_;
};
