#pragma once
// A group of animations on one layer whose children run one after another: the layer is the first child's,
// and setting it gives it to every child.

#include "Kestrel/Animation/Multiple/KSequentialMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerMultipleAnimation.h"

class KSingleLayerSequentialMultipleAnimation : public KSequentialMultipleAnimation, public KSingleLayerMultipleAnimation {
    K_ANIMATION_CLASS(KSingleLayerSequentialMultipleAnimation, KSequentialMultipleAnimation)

    Ref<CALayer> layer() const override { return layerOfGroup(*this); }
    void setLayer(const Ref<CALayer>& layer) override { setLayerOfGroup(*this, layer); }

protected:
    KSingleLayerSequentialMultipleAnimation() = default;
};
