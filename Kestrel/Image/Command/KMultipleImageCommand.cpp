/*
 * Chains image commands: each one's after image becomes the next one's before image. The multiple
 * command runs its sub-command array through that chain and deep-copies the array on copy.
 */
#include "Kestrel/Image/Command/KMultipleImageCommand.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KMultipleImageCommand)

Ref<UIImage> KImageCommandRunChain(const std::vector<Ref<KImageCommand>>& commands, const Ref<UIImage>& image) {
    Ref<UIImage> current = image;
    for (const auto& command : commands) {
        // A nil entry yields nil; the commands after it get a nil before image and so give nil.
        if (!command) {
            current = nullptr;
            continue;
        }
        command->setBeforeImage(current);
        current = command->afterImage();
        // Clearing drops the command's after image too, so no command keeps images once the chain
        // is done.
        command->setBeforeImage(nullptr);
    }
    return current;
}

void KMultipleImageCommand::applyCommand() {
    std::vector<Ref<KImageCommand>> commands;
    if (Ref<NSArray> list = subCommands_) {
        // Entries that are not image commands become nil and so end the chain with nil.
        for (const Id& object : *list) commands.push_back(as<KImageCommand>(object));
    }
    setAfterImage(KImageCommandRunChain(commands, beforeImage()));
}

Id KMultipleImageCommand::copy() const {
    auto copy = as<KMultipleImageCommand>(KImageCommand::copy());
    if (subCommands_) {
        auto copies = NSMutableArray::array();
        // Each sub-command is copied, so the copy's chain can change without touching the
        // original's.
        for (const Id& command : *subCommands_) copies->addObject(command ? command->copy() : command);
        copy->setSubCommands(copies);
    }
    return copy;
}
