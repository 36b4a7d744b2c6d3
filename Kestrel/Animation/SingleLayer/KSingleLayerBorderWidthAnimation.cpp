/*
 * Animates the layer's borderWidth through the inherited basic-animation helper, with From and To
 * registered for NSNumber values. begin() hands over the key path and both option names, and
 * writeFinalValue() passes the To option to the layer helper for the model value.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerBorderWidthAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> KSingleLayerBorderWidthAnimationBorderWidthFromOption = ns("KSingleLayerBorderWidthAnimationBorderWidthFromOption");
const Ref<NSString> KSingleLayerBorderWidthAnimationBorderWidthToOption = ns("KSingleLayerBorderWidthAnimationBorderWidthToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerBorderWidthAnimation)

void KSingleLayerBorderWidthAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions({KSingleLayerBorderWidthAnimationBorderWidthFromOption,
                KSingleLayerBorderWidthAnimationBorderWidthToOption},
               NSNumber::classObject());
}

void KSingleLayerBorderWidthAnimation::begin() {
    // Passes true as the last argument, as the corner radius animation does, where the bounds,
    // opacity and transform animations pass false.
    runBasicAnimation("borderWidth", KSingleLayerBorderWidthAnimationBorderWidthFromOption,
                      KSingleLayerBorderWidthAnimationBorderWidthToOption, true);
}

void KSingleLayerBorderWidthAnimation::writeFinalValue() {
    writeOptionToLayer(KSingleLayerBorderWidthAnimationBorderWidthToOption, "borderWidth");
}
