/*
 * Hands the before image on unchanged as the after image.
 */
#include "Kestrel/Image/Command/KNullImageCommand.h"

K_DEFINE_IMAGE_COMMAND_CLASS(KNullImageCommand)

void KNullImageCommand::applyCommand() { setAfterImage(beforeImage()); }
