#pragma once
// Runs one sub-command the repeat count of times, each pass on the previous pass's result, as a chain of
// that length would; a count below 1 hands the before image on, and a count above
// KRepetitiveImageCommandMaximumRepeatCount is refused.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KRepetitiveImageCommandRepeatCountOption;

// The most passes one command runs. A real use repeats an effect a handful of times, and every pass
// renders the whole image again: a thousand passes of a slow effect on a photograph already take minutes,
// while a count such as 2e8 would hold the thread for days behind a list of gigabytes, and one past the
// range of an int (1e10) cannot even be read as a count.
inline constexpr int KRepetitiveImageCommandMaximumRepeatCount = 1000;

class KRepetitiveImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KRepetitiveImageCommand, KImageCommand)
    // The repeat count (NSNumber, read as an int), required.
    void init() override;
    void applyCommand() override;
    // Refuses a count above the maximum, or one that is not a number (NaN), before anything is computed.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;
    // Also copies the sub-command.
    Id copy() const override;

    const Ref<KImageCommand>& subCommand() const { return subCommand_; }
    void setSubCommand(const Ref<KImageCommand>& subCommand) { subCommand_ = subCommand; }

protected:
    KRepetitiveImageCommand() = default;

private:
    Ref<KImageCommand> subCommand_;
};
