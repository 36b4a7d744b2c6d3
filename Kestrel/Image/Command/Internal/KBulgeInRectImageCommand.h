#pragma once
// The bulge applied to one rectangle of the image (points from its top left, rounded outwards): the
// rectangle is cut out, bulged and drawn back in its place. The zero rectangle leaves the image as it is.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KBulgeInRectImageCommandRectOption;

class KBulgeInRectImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KBulgeInRectImageCommand, KImageCommand)
    // The rectangle option (NSValue of a CGRect), default the zero rectangle.
    void init() override;
    void applyCommand() override;

protected:
    KBulgeInRectImageCommand() = default;
};
