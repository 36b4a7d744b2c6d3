#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformAnimation.h"

const Ref<NSString> KSingleLayerTransformAnimationTransformFromOption = ns("KSingleLayerTransformAnimationTransformFromOption");
const Ref<NSString> KSingleLayerTransformAnimationTransformToOption = ns("KSingleLayerTransformAnimationTransformToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerTransformAnimation)

void KSingleLayerTransformAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions(
        {KSingleLayerTransformAnimationTransformFromOption, KSingleLayerTransformAnimationTransformToOption},
        NSValue::classObject());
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
