/*
 * Fades the layer's opacity through the inherited basic-animation helper, with NSNumber options.
 * init() adds a default of 1.0 for To to the options store, and writeFinalValue() passes To to the
 * layer helper for the model.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerOpacityAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> KSingleLayerOpacityAnimationOpacityFromOption = ns("KSingleLayerOpacityAnimationOpacityFromOption");
const Ref<NSString> KSingleLayerOpacityAnimationOpacityToOption = ns("KSingleLayerOpacityAnimationOpacityToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerOpacityAnimation)

void KSingleLayerOpacityAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions({KSingleLayerOpacityAnimationOpacityFromOption, KSingleLayerOpacityAnimationOpacityToOption},
               NSNumber::classObject());
    // With this default a fade that is given no To ends fully opaque; for example, From 0 alone
    // fades from 0 to 1.
    optionsStore()->addDefaultOptions(nsdict({{KSingleLayerOpacityAnimationOpacityToOption, 1.0}}));
}

void KSingleLayerOpacityAnimation::begin() {
    runBasicAnimation("opacity", KSingleLayerOpacityAnimationOpacityFromOption,
                      KSingleLayerOpacityAnimationOpacityToOption, false);
}

void KSingleLayerOpacityAnimation::writeFinalValue() {
    writeOptionToLayer(KSingleLayerOpacityAnimationOpacityToOption, "opacity");
}
