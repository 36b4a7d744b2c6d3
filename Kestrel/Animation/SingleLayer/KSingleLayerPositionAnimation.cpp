/*
 * Defines the position animation and its x and y forms, which differ only in the key path and the
 * option value class given by two virtual methods. Validation requires To or By. begin() copies
 * From, To and By unchanged into one basic animation, and writeFinalValue() works out the end
 * point itself: To, or else the layer's current value, then moved by By.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionXAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionYAnimation.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAValueInterpolation.h"

const Ref<NSString> KSingleLayerPositionAnimationPositionFromOption = ns("KSingleLayerPositionAnimationPositionFromOption");
const Ref<NSString> KSingleLayerPositionAnimationPositionToOption = ns("KSingleLayerPositionAnimationPositionToOption");
const Ref<NSString> KSingleLayerPositionAnimationPositionByOption = ns("KSingleLayerPositionAnimationPositionByOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerPositionAnimation)
K_DEFINE_ANIMATION_CLASS(KSingleLayerPositionXAnimation)
K_DEFINE_ANIMATION_CLASS(KSingleLayerPositionYAnimation)

void KSingleLayerPositionAnimation::init() {
    KSingleLayerAnimation::init();
    // The class comes from the virtual positionValueClass: NSValue here, NSNumber in the x and y
    // forms.
    addOptions({KSingleLayerPositionAnimationPositionFromOption,
                KSingleLayerPositionAnimationPositionToOption, KSingleLayerPositionAnimationPositionByOption},
               positionValueClass());
}

void KSingleLayerPositionAnimation::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    KSingleLayerAnimation::optionsStoreValidate(store);
    // From alone is not enough; with neither To nor By set this raises KInvalidArgumentException.
    if (!valueForOption(KSingleLayerPositionAnimationPositionToOption) &&
        !valueForOption(KSingleLayerPositionAnimationPositionByOption)) {
        KInvalidArgumentException::exceptionWithReason(
            ns("Either KSingleLayerPositionAnimationPositionToOption or "
               "KSingleLayerPositionAnimationPositionByOption "
               "must be non-nil"),
            nullptr)
            .raise();
    }
}

void KSingleLayerPositionAnimation::begin() {
    Ref<CABasicAnimation> animation = basicAnimationWithKeyPath(positionKeyPath());
    animation->setFromValue(valueForOption(KSingleLayerPositionAnimationPositionFromOption));
    animation->setToValue(valueForOption(KSingleLayerPositionAnimationPositionToOption));
    // Unset options go in as nil, so Core Animation's from/to/by rules choose the ends; with only
    // By, it moves from the current presentation value by that offset.
    animation->setByValue(valueForOption(KSingleLayerPositionAnimationPositionByOption));
    runCoreAnimation(animation);
}

void KSingleLayerPositionAnimation::writeFinalValue() {
    Id position = valueForOption(KSingleLayerPositionAnimationPositionToOption);
    // Without To, the end point starts from the layer's value for the key path as read at the
    // stop.
    if (!position) position = currentLayerValue(positionKeyPath());
    if (Id by = valueForOption(KSingleLayerPositionAnimationPositionByOption)) {
        // When CAAddValues returns nil the position stays as it was; in the x form, current 100
        // and By 30 give 130.
        if (Id moved = CAAddValues(position, by)) position = moved;
    }
    // Written through the key path, so the x and y forms change one coordinate and leave the
    // other.
    layer()->setValueForKeyPath(position, ns(positionKeyPath()));
}
