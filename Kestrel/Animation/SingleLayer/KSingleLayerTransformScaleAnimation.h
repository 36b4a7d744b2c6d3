#pragma once
// Scales the layer: "KSingleLayerTransformScaleAnimationScaleFromOption" and
// "KSingleLayerTransformScaleAnimationScaleToOption" hold three floats (KTransformScale, type encoding
// "{?=fff}") and are stored through the transform options as scales of the identity; To starts as
// {1, 1, 1}. Without From the scale starts from the layer's current transform.

#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformAnimation.h"
#include "Platform/Foundation/NSValue.h"

// Scale factors along x, y and z.
struct KTransformScale {
    float x = 1, y = 1, z = 1;
    bool operator==(const KTransformScale&) const = default;
};

template <>
struct NSValueType<KTransformScale> {
    static constexpr const char* name = "{?=fff}";
    static std::string describe(const KTransformScale& scale);
};

inline Ref<NSValue> valueWithTransformScale(float x, float y, float z) {
    return NSValue::valueWith(KTransformScale{x, y, z});
}

extern const Ref<NSString> KSingleLayerTransformScaleAnimationScaleFromOption;
extern const Ref<NSString> KSingleLayerTransformScaleAnimationScaleToOption;

class KSingleLayerTransformScaleAnimation : public KSingleLayerTransformAnimation {
    K_ANIMATION_CLASS(KSingleLayerTransformScaleAnimation, KSingleLayerTransformAnimation)
    void init() override;

    // A change of a scale option sets the matching transform option (nil clears it).
    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store,
                                                     const Ref<NSString>& option, const Id& fromValue,
                                                     const Id& toValue) override;

protected:
    KSingleLayerTransformScaleAnimation() = default;
};
