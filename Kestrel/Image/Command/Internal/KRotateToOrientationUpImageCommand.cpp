/*
 * Turns the before image upright by passing its own orientation to
 * KRotateByOrientationImageCommand. An up image comes back over the same bitmap.
 */
#include "Kestrel/Image/Command/Internal/KRotateToOrientationUpImageCommand.h"

#include "Kestrel/Image/Command/Internal/KRotateByOrientationImageCommand.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KRotateToOrientationUpImageCommand)

void KRotateToOrientationUpImageCommand::applyCommand() {
    auto rotate = KRotateByOrientationImageCommand::command();
    // The orientation is stored as an int NSNumber, the type the orientation option takes.
    rotate->setValueForOption(NSNumber::numberWithInt(static_cast<int>(beforeImage()->imageOrientation())),
                              KRotateByOrientationImageCommandOrientationOption);
    setAfterImage(afterImageOfCommand(rotate, beforeImage()));
}
