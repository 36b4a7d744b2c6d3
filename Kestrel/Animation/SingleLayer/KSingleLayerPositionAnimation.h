#pragma once
// Moves the layer's position with Core Animation's from/to/by rules: from
// "KSingleLayerPositionAnimationPositionFromOption" (else from where the layer is) to
// "KSingleLayerPositionAnimationPositionToOption" or by "KSingleLayerPositionAnimationPositionByOption"
// (a CGSize offset); To or By must be set. At the stop the model's position becomes To when To is set,
// then moves by By when By is set.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"
#include "Platform/Foundation/NSValue.h"

extern const Ref<NSString> KSingleLayerPositionAnimationPositionFromOption;
extern const Ref<NSString> KSingleLayerPositionAnimationPositionToOption;
extern const Ref<NSString> KSingleLayerPositionAnimationPositionByOption;

class KSingleLayerPositionAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerPositionAnimation, KSingleLayerAnimation)
    void init() override;

    // The inherited checks, then: either To or By must be set.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

protected:
    KSingleLayerPositionAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
    // The animated key path: "position", or one coordinate of it in the x and y forms.
    virtual const char* positionKeyPath() const { return "position"; }
    // The class of the three options' values: NSValue (a point, or a size for By), or NSNumber.
    virtual Class positionValueClass() const { return NSValue::classObject(); }
};
