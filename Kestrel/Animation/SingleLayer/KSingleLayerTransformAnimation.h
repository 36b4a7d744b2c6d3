#pragma once
// Changes the layer's transform from "KSingleLayerTransformAnimationTransformFromOption" (else from the
// current transform) to "KSingleLayerTransformAnimationTransformToOption" (NSValue of CATransform3D, the
// identity by default), and leaves the model at To.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

extern const Ref<NSString> KSingleLayerTransformAnimationTransformFromOption;
extern const Ref<NSString> KSingleLayerTransformAnimationTransformToOption;

class KSingleLayerTransformAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerTransformAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerTransformAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
