/*
 * Turns the scale options into the base class's transform options. Each scale is a KTransformScale
 * boxed in an NSValue, and it becomes a CATransform3D that scales the identity. That transform is
 * written to the matching From or To transform option. init registers both scale options as
 * NSValue options and seeds To with {1, 1, 1}.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScaleAnimation.h"

#include <cstdio>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"

const Ref<NSString> KSingleLayerTransformScaleAnimationScaleFromOption = ns("KSingleLayerTransformScaleAnimationScaleFromOption");
const Ref<NSString> KSingleLayerTransformScaleAnimationScaleToOption = ns("KSingleLayerTransformScaleAnimationScaleToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerTransformScaleAnimation)

std::string NSValueType<KTransformScale>::describe(const KTransformScale& scale) {
    char text[96];
    // %g prints at most six significant digits, exponent included, so three floats with braces and
    // commas stay well inside 96 bytes.
    std::snprintf(text, sizeof text, "{%g, %g, %g}", scale.x, scale.y, scale.z);
    return text;
}

void KSingleLayerTransformScaleAnimation::init() {
    KSingleLayerTransformAnimation::init();
    addOptions({KSingleLayerTransformScaleAnimationScaleFromOption,
                KSingleLayerTransformScaleAnimationScaleToOption},
               NSValue::classObject());
    // To starts as an unchanged scale; From has no default here.
    setValueForOption(valueWithTransformScale(1, 1, 1), KSingleLayerTransformScaleAnimationScaleToOption);
}

void KSingleLayerTransformScaleAnimation::optionsStoreDidChangeOptionFromValueToValue(
    const Ref<KOptionsStore>& store, const Ref<NSString>& option, const Id& fromValue, const Id& toValue) {
    // The base class sees every change first; only the two scale options go on past the checks
    // below, and any other option returns.
    KSingleLayerTransformAnimation::optionsStoreDidChangeOptionFromValueToValue(store, option, fromValue,
                                                                                toValue);
    Ref<NSString> transformOption;
    if (option->isEqual(KSingleLayerTransformScaleAnimationScaleFromOption)) {
        transformOption = KSingleLayerTransformAnimationTransformFromOption;
    } else if (option->isEqual(KSingleLayerTransformScaleAnimationScaleToOption)) {
        transformOption = KSingleLayerTransformAnimationTransformToOption;
    } else {
        return;
    }
    Ref<NSValue> transform;
    // A toValue that is not an NSValue, nil included, leaves transform nil, which clears the
    // transform option. For example, a To of {2, 2, 1} becomes a transform that doubles x and y
    // and leaves z as it is.
    if (auto scale = as<NSValue>(toValue)) {
        KTransformScale s = scale->get<KTransformScale>();
        transform = valueWithCATransform3D(CATransform3DScale(CATransform3DIdentity, s.x, s.y, s.z));
    }
    setValueForOption(transform, transformOption);
}
