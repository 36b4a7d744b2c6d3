/*
 * Animates the layer's borderColor with a basic Core Animation that is built here instead of by
 * the shared helper, since the options hold UIColor objects and the key path takes CGColor values.
 * begin() turns each option into a CGColor or falls back to the layer's current value.
 * writeFinalValue() copies only a To colour that is set into the model.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerBorderColorAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/UIKit/UIColor.h"

const Ref<NSString> KSingleLayerBorderColorAnimationBorderColorFromOption = ns("KSingleLayerBorderColorAnimationBorderColorFromOption");
const Ref<NSString> KSingleLayerBorderColorAnimationBorderColorToOption = ns("KSingleLayerBorderColorAnimationBorderColorToOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerBorderColorAnimation)

void KSingleLayerBorderColorAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions({KSingleLayerBorderColorAnimationBorderColorFromOption,
                KSingleLayerBorderColorAnimationBorderColorToOption},
               UIColor::classObject());
}

namespace {
// Gives the option's CGColor when it is a UIColor, else current, so an absent or non-UIColor
// option animates from or to the colour the layer has at begin.
Id colorOrLayerValue(const Id& option, const Id& current) {
    auto color = as<UIColor>(option);
    return color ? Id(color->CGColor()) : current;
}
}  // namespace

void KSingleLayerBorderColorAnimation::begin() {
    Ref<CABasicAnimation> animation = basicAnimationWithKeyPath("borderColor");
    // Read once, so both ends share the same fallback value.
    Id current = currentLayerValue("borderColor");
    animation->setFromValue(
        colorOrLayerValue(valueForOption(KSingleLayerBorderColorAnimationBorderColorFromOption), current));
    animation->setToValue(
        colorOrLayerValue(valueForOption(KSingleLayerBorderColorAnimationBorderColorToOption), current));
    runCoreAnimation(animation);
}

void KSingleLayerBorderColorAnimation::writeFinalValue() {
    if (auto to = as<UIColor>(valueForOption(KSingleLayerBorderColorAnimationBorderColorToOption))) {
        layer()->setBorderColor(to->CGColor());
    }
}
