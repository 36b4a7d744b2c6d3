#pragma once
// Runs a Core Animation animation supplied by the caller on the layer, with the animation's duration;
// the caller's object keeps its other settings (fill mode, timing, removal). Its stop writes nothing
// into the layer.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

class KSingleLayerCAAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerCAAnimation, KSingleLayerAnimation)

    const Ref<CAAnimation>& coreAnimationAnimation() const { return coreAnimationAnimation_; }
    void setCoreAnimationAnimation(const Ref<CAAnimation>& animation) { coreAnimationAnimation_ = animation; }

protected:
    KSingleLayerCAAnimation() = default;
    // The assertion ".coreAnimationAnimation must not be nil" without one.
    void begin() override;

private:
    Ref<CAAnimation> coreAnimationAnimation_;
};
