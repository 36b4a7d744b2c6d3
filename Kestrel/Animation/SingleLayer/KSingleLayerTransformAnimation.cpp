/*
 * Animates the layer's transform through the inherited basic-animation helper, with NSValue
 * options. init() adds the identity transform as the default To, so without To the layer animates
 * back to no transform. writeFinalValue() passes To to the layer helper for the model.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"

const Ref<NSString> KSingleLayerTransformAnimationTransformFromOption = ns("KSingleLayerTransformAnimationTransformFromOption");
const Ref<NSString> KSingleLayerTransformAnimationTransformToOption = ns("KSingleLayerTransformAnimationTransformToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerTransformAnimation)

void KSingleLayerTransformAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions(
        {KSingleLayerTransformAnimationTransformFromOption, KSingleLayerTransformAnimationTransformToOption},
        NSValue::classObject());
    // The default is wrapped with valueWithCATransform3D so that it matches the NSValue class the
    // options were registered with.
    optionsStore()->addDefaultOptions(nsdict(
        {{KSingleLayerTransformAnimationTransformToOption, valueWithCATransform3D(CATransform3DIdentity)}}));
}

void KSingleLayerTransformAnimation::begin() {
    runBasicAnimation("transform", KSingleLayerTransformAnimationTransformFromOption,
                      KSingleLayerTransformAnimationTransformToOption, false);
}

void KSingleLayerTransformAnimation::writeFinalValue() {
    writeOptionToLayer(KSingleLayerTransformAnimationTransformToOption, "transform");
}
