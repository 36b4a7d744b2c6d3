#pragma once
// The protocol of the groups whose children act on one layer (the three single-layer groups and the
// named effects). The group's layer is its first child's; setting it gives it to every child in order,
// while children set later keep their own.

#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"

class KSingleLayerMultipleAnimation : public KSingleLayerAnimationProtocol {
protected:
    // The first child's layer; nil without children or when the first child has no layer.
    static Ref<CALayer> layerOfGroup(const KMultipleAnimation& group);
    // Nothing when the layer is the group's current one; KLogicException "Cannot change layer while
    // animation is running" while the group is started; otherwise setLayer on every child that takes one.
    static void setLayerOfGroup(KMultipleAnimation& group, const Ref<CALayer>& layer);
};
