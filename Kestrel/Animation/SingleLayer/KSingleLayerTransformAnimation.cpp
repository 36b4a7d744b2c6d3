#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformAnimation.h"

void KSingleLayerTransformAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions({KSingleLayerTransformAnimationTransformFromOption, KSingleLayerTransformAnimationTransformToOption},
               NSValue::classObject());
    optionsStore()->addDefaultOptions(
        nsdict({{KSingleLayerTransformAnimationTransformToOption, valueWithCATransform3D(CATransform3DIdentity)}}));
}

void KSingleLayerTransformAnimation::begin() {
    runBasicAnimation("transform", KSingleLayerTransformAnimationTransformFromOption,
                      KSingleLayerTransformAnimationTransformToOption, false);
}

void KSingleLayerTransformAnimation::writeFinalValue() {
    writeOptionToLayer(KSingleLayerTransformAnimationTransformToOption, "transform");
}
