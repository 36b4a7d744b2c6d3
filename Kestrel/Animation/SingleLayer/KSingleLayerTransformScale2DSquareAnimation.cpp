/*
 * Adds single-number options to the scale animation that set x and y together. After the base
 * class handles an option change, a change to a square option is copied into the matching scale
 * option as a transform scale of {s, s, 1}. Changes to other options stop after the base call.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScale2DSquareAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> KSingleLayerTransformScale2DSquareAnimationScaleFromOption = ns("KSingleLayerTransformScale2DSquareAnimationScaleFromOption");
const Ref<NSString> KSingleLayerTransformScale2DSquareAnimationScaleToOption = ns("KSingleLayerTransformScale2DSquareAnimationScaleToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerTransformScale2DSquareAnimation)

void KSingleLayerTransformScale2DSquareAnimation::init() {
    KSingleLayerTransformScaleAnimation::init();
    addOptions({KSingleLayerTransformScale2DSquareAnimationScaleFromOption,
                KSingleLayerTransformScale2DSquareAnimationScaleToOption},
               NSNumber::classObject());
    // Set directly as a value, where the opacity and transform animations use addDefaultOptions.
    setValueForOption(ns(1.0), KSingleLayerTransformScale2DSquareAnimationScaleToOption);
}

void KSingleLayerTransformScale2DSquareAnimation::optionsStoreDidChangeOptionFromValueToValue(
    const Ref<KOptionsStore>& store, const Ref<NSString>& option, const Id& fromValue, const Id& toValue) {
    KSingleLayerTransformScaleAnimation::optionsStoreDidChangeOptionFromValueToValue(store, option, fromValue,
                                                                                     toValue);
    Ref<NSString> scaleOption;
    if (option->isEqual(KSingleLayerTransformScale2DSquareAnimationScaleFromOption)) {
        scaleOption = KSingleLayerTransformScaleAnimationScaleFromOption;
    } else if (option->isEqual(KSingleLayerTransformScale2DSquareAnimationScaleToOption)) {
        scaleOption = KSingleLayerTransformScaleAnimationScaleToOption;
    } else {
        // Any other option ends here, the scale options set below included, so a callback for
        // those cannot recurse.
        return;
    }
    auto square = as<NSNumber>(toValue);
    // A nil or non-number value clears the scale option; To 2 sets the scale To option to (2, 2,
    // 1), with z kept at 1.
    setValueForOption(
        square ? valueWithTransformScale(square->floatValue(), square->floatValue(), 1.0f) : nullptr,
        scaleOption);
}
