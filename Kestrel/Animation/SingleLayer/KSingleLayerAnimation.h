#pragma once
// The base of the animations that run one Core Animation animation on one layer. Each member builds its
// Core Animation object from its options in begin() and hands it to runCoreAnimation(), which adds it
// to the layer under the key "<class name>CAAnimationKey". The moments follow Core Animation's delegate
// calls: did-start at animationDidStart, and at animationDidStop will-stop, the end value written into
// the layer's model (writeFinalValue), the Core Animation object removed, did-stop. end() removes the
// Core Animation object, which reports its stop unfinished at once; an animation stopped early
// therefore leaves the layer at its end value.

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/QuartzCoreFwd.h"

class KSingleLayerAnimation : public KAnimation,
                              public KSingleLayerAnimationProtocol,
                              public CAAnimationDelegate {
    K_ANIMATION_CLASS(KSingleLayerAnimation, KAnimation)

    // "<inherited description less its last ")">, layer: %@)".
    Ref<NSString> description() const override;

    Ref<CALayer> layer() const override { return layer_; }
    // Nothing when it is the current layer; the assertion "Cannot change layer while animation is
    // running" while started.
    void setLayer(const Ref<CALayer>& layer) override;

    // The inherited checks, then the assertion "Layer must be set before starting".
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

    // CAAnimationDelegate.
    void animationDidStart(const Ref<CAAnimation>& animation) override;
    void animationDidStop(const Ref<CAAnimation>& animation, bool finished) override;

protected:
    KSingleLayerAnimation() = default;

    // The assertion "Layer must be set before starting", then the inherited moment.
    void willStart() override;
    void end() override;

    // The key of this class's Core Animation object on the layer.
    const Ref<NSString>& coreAnimationKey() const;
    // A basic animation of the key path lasting the animation's duration.
    Ref<CABasicAnimation> basicAnimationWithKeyPath(const char* keyPath);
    // The layer's current value at the key path; nil without a layer.
    Id currentLayerValue(const char* keyPath) const;
    // The option's value, or else the layer's current value at the key path.
    Id optionOrLayerValue(const Ref<NSString>& option, const char* keyPath);
    // Runs a basic animation of the key path from and to the options' values; a missing one is left to
    // Core Animation, or is the layer's current value when `layerValueForMissing`.
    void runBasicAnimation(const char* keyPath, const Ref<NSString>& fromOption,
                           const Ref<NSString>& toOption, bool layerValueForMissing);
    // Writes the option's value into the layer's model at the key path, when the option has a value.
    void writeOptionToLayer(const Ref<NSString>& option, const char* keyPath);
    // Fills forwards and stays on the layer until this animation removes it (unless the caller keeps
    // its own settings), reports to this animation, calls willStart() and adds it to the layer.
    void runCoreAnimation(const Ref<CAAnimation>& animation, bool keepCallerSettings = false);
    // Writes the end value into the layer's model when the run stops; the default writes nothing.
    virtual void writeFinalValue() {}

private:
    Ref<CALayer> layer_;
    mutable Ref<NSString> coreAnimationKey_;
    // Between Core Animation's stop and did-stop, when a further stop has nothing to end.
    bool stopping_ = false;
};
