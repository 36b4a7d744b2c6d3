#pragma once
// A blur made of copies of the image shifted diagonally by 1, 2, 3, ... points in the four directions,
// each step fainter (alpha exp(-(g - 1)^2 / (2 f)) for the blur factor f) until the alpha of a drawn step
// falls below the threshold. The unshifted image is not drawn; a threshold above 1 draws nothing.

#include "Kestrel/Image/Command/KImageCommand.h"

extern const Ref<NSString> KSimpleBlurImageCommandBlurFactorOption;
extern const Ref<NSString> KSimpleBlurImageCommandOptionBlurThresholdOption;

class KSimpleBlurImageCommand : public KImageCommand {
    K_IMAGE_COMMAND_CLASS(KSimpleBlurImageCommand, KImageCommand)
    // The blur factor (NSNumber, default 1.0) and the threshold (NSNumber, default 0.1).
    void init() override;
    void applyCommand() override;
    // Refuses a threshold that is not above 0 and a negative factor, for which the steps would never end.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

protected:
    KSimpleBlurImageCommand() = default;
};
