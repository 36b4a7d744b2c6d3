/*
 * Animates the layer's cornerRadius through the inherited basic-animation helper, with From and To
 * registered for NSNumber values. begin() hands over the key path and both option names, and
 * writeFinalValue() passes the To option to the layer helper for the model value.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerCornerRadiusAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> KSingleLayerCornerRadiusAnimationCornerRadiusFromOption = ns("KSingleLayerCornerRadiusAnimationCornerRadiusFromOption");
const Ref<NSString> KSingleLayerCornerRadiusAnimationCornerRadiusToOption = ns("KSingleLayerCornerRadiusAnimationCornerRadiusToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerCornerRadiusAnimation)

void KSingleLayerCornerRadiusAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions({KSingleLayerCornerRadiusAnimationCornerRadiusFromOption,
                KSingleLayerCornerRadiusAnimationCornerRadiusToOption},
               NSNumber::classObject());
}

void KSingleLayerCornerRadiusAnimation::begin() {
    // Passes true as the last argument, as the border width animation does, where bounds, opacity
    // and transform pass false.
    runBasicAnimation("cornerRadius", KSingleLayerCornerRadiusAnimationCornerRadiusFromOption,
                      KSingleLayerCornerRadiusAnimationCornerRadiusToOption, true);
}

void KSingleLayerCornerRadiusAnimation::writeFinalValue() {
    writeOptionToLayer(KSingleLayerCornerRadiusAnimationCornerRadiusToOption, "cornerRadius");
}
