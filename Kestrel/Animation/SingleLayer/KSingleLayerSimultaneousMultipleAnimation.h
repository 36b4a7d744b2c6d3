#pragma once
// A group of animations on one layer whose children run all at once: the layer is the first child's,
// and setting it gives it to every child.

#include "Kestrel/Animation/Multiple/KSimultaneousMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerMultipleAnimation.h"

class KSingleLayerSimultaneousMultipleAnimation : public KSimultaneousMultipleAnimation, public KSingleLayerMultipleAnimation {
    K_ANIMATION_CLASS(KSingleLayerSimultaneousMultipleAnimation, KSimultaneousMultipleAnimation)

    Ref<CALayer> layer() const override { return layerOfGroup(*this); }
    void setLayer(const Ref<CALayer>& layer) override { setLayerOfGroup(*this, layer); }

protected:
    KSingleLayerSimultaneousMultipleAnimation() = default;
};
