#pragma once
// Changes the layer's border width from "KSingleLayerBorderWidthAnimationBorderWidthFromOption" to
// "KSingleLayerBorderWidthAnimationBorderWidthToOption" (each one absent is the layer's current width),
// and leaves the model at To when To is set.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

extern const Ref<NSString> KSingleLayerBorderWidthAnimationBorderWidthFromOption;
extern const Ref<NSString> KSingleLayerBorderWidthAnimationBorderWidthToOption;

class KSingleLayerBorderWidthAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerBorderWidthAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerBorderWidthAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
