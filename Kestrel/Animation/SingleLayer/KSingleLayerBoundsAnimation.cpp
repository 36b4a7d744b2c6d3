/*
 * Animates the layer's bounds through the inherited basic-animation helper, with From and To
 * registered for NSValue values. init() adds To, and not From, to the store's required option
 * names. writeFinalValue() passes To to the layer helper for the model.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerBoundsAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

const Ref<NSString> KSingleLayerBoundsAnimationBoundsFromOption = ns("KSingleLayerBoundsAnimationBoundsFromOption");
const Ref<NSString> KSingleLayerBoundsAnimationBoundsToOption = ns("KSingleLayerBoundsAnimationBoundsToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerBoundsAnimation)

void KSingleLayerBoundsAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions({KSingleLayerBoundsAnimationBoundsFromOption, KSingleLayerBoundsAnimationBoundsToOption},
               NSValue::classObject());
    optionsStore()->addRequiredOptionNames(nsarray({KSingleLayerBoundsAnimationBoundsToOption}));
}

void KSingleLayerBoundsAnimation::begin() {
    // Passes false as the last argument, like opacity and transform, where border width and corner
    // radius pass true.
    runBasicAnimation("bounds", KSingleLayerBoundsAnimationBoundsFromOption,
                      KSingleLayerBoundsAnimationBoundsToOption, false);
}

void KSingleLayerBoundsAnimation::writeFinalValue() {
    writeOptionToLayer(KSingleLayerBoundsAnimationBoundsToOption, "bounds");
}
