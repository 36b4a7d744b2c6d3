#pragma once
// The no-op animation on a layer: it lets its duration pass (0 by default, so it starts and stops at
// once) and only keeps the layer. The framework's user interfaces show and hide with it by default.

#include "Kestrel/Animation/KNoAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"

class KSingleLayerNoAnimation : public KNoAnimation, public KSingleLayerAnimationProtocol {
    K_ANIMATION_CLASS(KSingleLayerNoAnimation, KNoAnimation)

    Ref<CALayer> layer() const override { return layer_; }
    // Nothing when it is the current layer; the assertion "Cannot change layer while animation is
    // running" while started.
    void setLayer(const Ref<CALayer>& layer) override;

protected:
    KSingleLayerNoAnimation() = default;

private:
    Ref<CALayer> layer_;
};
