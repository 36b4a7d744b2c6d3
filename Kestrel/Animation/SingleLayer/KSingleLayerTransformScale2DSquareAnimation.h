#pragma once
// Scales the layer equally along x and y: "KSingleLayerTransformScale2DSquareAnimationScaleFromOption"
// and "KSingleLayerTransformScale2DSquareAnimationScaleToOption" (numbers s) are stored through the scale
// options as {s, s, 1}; To starts as 1.

#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScaleAnimation.h"

extern const Ref<NSString> KSingleLayerTransformScale2DSquareAnimationScaleFromOption;
extern const Ref<NSString> KSingleLayerTransformScale2DSquareAnimationScaleToOption;

class KSingleLayerTransformScale2DSquareAnimation : public KSingleLayerTransformScaleAnimation {
    K_ANIMATION_CLASS(KSingleLayerTransformScale2DSquareAnimation, KSingleLayerTransformScaleAnimation)
    void init() override;

    // A change of a square scale option sets the matching scale option (nil clears it).
    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store,
                                                     const Ref<NSString>& option, const Id& fromValue,
                                                     const Id& toValue) override;

protected:
    KSingleLayerTransformScale2DSquareAnimation() = default;
};
