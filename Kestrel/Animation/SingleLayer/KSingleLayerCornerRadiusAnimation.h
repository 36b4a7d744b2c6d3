#pragma once
// Changes the layer's corner radius from "KSingleLayerCornerRadiusAnimationCornerRadiusFromOption" to
// "KSingleLayerCornerRadiusAnimationCornerRadiusToOption" (each one absent is the layer's current
// radius), and leaves the model at To when To is set.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

extern const Ref<NSString> KSingleLayerCornerRadiusAnimationCornerRadiusFromOption;
extern const Ref<NSString> KSingleLayerCornerRadiusAnimationCornerRadiusToOption;

class KSingleLayerCornerRadiusAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerCornerRadiusAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerCornerRadiusAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
