#pragma once
// A group of animations on one layer whose children run each after its own offset: the layer is the first child's,
// and setting it gives it to every child.

#include "Kestrel/Animation/Multiple/KChoreographedMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerMultipleAnimation.h"

class KSingleLayerChoreographedMultipleAnimation : public KChoreographedMultipleAnimation, public KSingleLayerMultipleAnimation {
    K_ANIMATION_CLASS(KSingleLayerChoreographedMultipleAnimation, KChoreographedMultipleAnimation)

    Ref<CALayer> layer() const override { return layerOfGroup(*this); }
    void setLayer(const Ref<CALayer>& layer) override { setLayerOfGroup(*this, layer); }

protected:
    KSingleLayerChoreographedMultipleAnimation() = default;
};
