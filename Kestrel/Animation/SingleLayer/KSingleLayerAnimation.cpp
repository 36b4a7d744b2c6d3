/*
 * Builds and runs one Core Animation object on the animation's layer. runCoreAnimation() sets it
 * up, reports will-start and adds it under the class-derived key. The Core Animation delegate
 * calls then drive did-start and the stop sequence. The stopping_ flag keeps end() from acting
 * while that stop is being reported.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"

K_DEFINE_ANIMATION_CLASS(KSingleLayerAnimation)

Ref<NSString> KSingleLayerAnimation::description() const {
    return descriptionAddingPart(KAnimation::description(), NSString::stringWithFormat("layer: %@", layer_));
}

void KSingleLayerAnimation::setLayer(const Ref<CALayer>& layer) {
    // The equality check comes first, so re-setting the same layer during a run does not assert.
    if (layer == layer_) return;
    K_ASSERT(!isStarted(), "Cannot change layer while animation is running");
    layer_ = layer;
}

void KSingleLayerAnimation::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    KAnimation::optionsStoreValidate(store);
    K_ASSERT(layer_, "Layer must be set before starting");
}

void KSingleLayerAnimation::willStart() {
    K_ASSERT(layer_, "Layer must be set before starting");
    KAnimation::willStart();
}

const Ref<NSString>& KSingleLayerAnimation::coreAnimationKey() const {
    // Built once per instance from the class name and cached in the mutable field.
    if (!coreAnimationKey_) coreAnimationKey_ = NSString::stringWithFormat("%@CAAnimationKey", className());
    return coreAnimationKey_;
}

Ref<CABasicAnimation> KSingleLayerAnimation::basicAnimationWithKeyPath(const char* keyPath) {
    auto animation = CABasicAnimation::animationWithKeyPath(ns(keyPath));
    animation->setDuration(duration());
    return animation;
}

Id KSingleLayerAnimation::currentLayerValue(const char* keyPath) const {
    return layer_ ? layer_->valueForKeyPath(ns(keyPath)) : nullptr;
}

Id KSingleLayerAnimation::optionOrLayerValue(const Ref<NSString>& option, const char* keyPath) {
    Id value = valueForOption(option);
    // A nil option value falls back to the layer, which itself gives nil without a layer.
    return value ? value : currentLayerValue(keyPath);
}

void KSingleLayerAnimation::runBasicAnimation(const char* keyPath, const Ref<NSString>& fromOption,
                                              const Ref<NSString>& toOption, bool layerValueForMissing) {
    Ref<CABasicAnimation> animation = basicAnimationWithKeyPath(keyPath);
    animation->setFromValue(layerValueForMissing ? optionOrLayerValue(fromOption, keyPath)
                                                 : valueForOption(fromOption));
    animation->setToValue(layerValueForMissing ? optionOrLayerValue(toOption, keyPath)
                                               : valueForOption(toOption));
    runCoreAnimation(animation);
}

void KSingleLayerAnimation::writeOptionToLayer(const Ref<NSString>& option, const char* keyPath) {
    // Expects a layer to be set whenever the option has a value.
    if (Id value = valueForOption(option)) layer_->setValueForKeyPath(value, ns(keyPath));
}

void KSingleLayerAnimation::runCoreAnimation(const Ref<CAAnimation>& animation, bool keepCallerSettings) {
    if (!keepCallerSettings) {
        // Kept on the layer and filled forwards so the end value stays visible until
        // animationDidStop writes it into the model and removes the object.
        animation->setFillMode(kCAFillModeForwards);
        animation->setRemovedOnCompletion(false);
    }
    animation->setDelegate(self<KSingleLayerAnimation>());
    willStart();
    // The delegate is already set, but the object is not added, so Core Animation never reports
    // for it.
    if (!isStarted()) return;  // stopped by a will-start observer or block
    layer_->addAnimation(animation, coreAnimationKey());
}

void KSingleLayerAnimation::end() {
    // Ignores a stop made from this animation's own will-stop observers while animationDidStop is
    // running.
    if (stopping_) return;  // already reporting its stop
    if (layer_ && layer_->animationForKey(coreAnimationKey())) {
        // Core Animation reports the removal at once (animationDidStop NO), which stops the run.
        layer_->removeAnimationForKey(coreAnimationKey());
        return;
    }
    // Stopped from its own will-start, before the Core Animation object was added.
    willStop(false);
    didStop(false);
}

void KSingleLayerAnimation::animationDidStart(const Ref<CAAnimation>&) {
    didStart();
}

void KSingleLayerAnimation::animationDidStop(const Ref<CAAnimation>&, bool finished) {
    Ref<KSingleLayerAnimation> keepAlive = self<KSingleLayerAnimation>();
    // Set across will-stop, the final write and the removal, so a stop from an observer or from
    // the removal does nothing.
    stopping_ = true;
    willStop(finished);
    writeFinalValue();
    // Needed because the object was kept on the layer (removedOnCompletion false).
    layer_->removeAnimationForKey(coreAnimationKey());
    stopping_ = false;
    // Cleared before did-stop so a restart from a did-stop observer runs normally.
    didStop(finished);
}
