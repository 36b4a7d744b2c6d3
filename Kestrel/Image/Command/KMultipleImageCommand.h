#pragma once
// Runs its sub-commands one after the other: each gets the previous one's after image as its before image
// (the first the chain's before image) and is left without images afterwards. No sub-commands hand the
// before image on; a sub-command that gives nil ends the chain with nil.

#include <vector>

#include "Kestrel/Image/Command/KImageCommand.h"
#include "Platform/Foundation/FoundationFwd.h"

class KMultipleImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KMultipleImageCommand, KImageCommand)
    void applyCommand() override;
    // Also copies the sub-commands.
    Id copy() const override;

    const Ref<NSArray>& subCommands() const { return subCommands_; }
    void setSubCommands(const Ref<NSArray>& subCommands) { subCommands_ = subCommands; }

protected:
    KMultipleImageCommand() = default;

private:
    Ref<NSArray> subCommands_;
};

// Gives each command in turn the image and takes its after image as the next one's; every command is
// left without a before image (and so without an after image). Answers the last after image.
Ref<UIImage> KImageCommandRunChain(const std::vector<Ref<KImageCommand>>& commands, const Ref<UIImage>& image);
