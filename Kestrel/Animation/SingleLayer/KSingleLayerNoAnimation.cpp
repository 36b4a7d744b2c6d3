/*
 * Stores the no-op animation's layer; an equal layer returns before the started assertion, so
 * setting it again during a run passes.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerNoAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/QuartzCore/CALayer.h"

K_DEFINE_ANIMATION_CLASS(KSingleLayerNoAnimation)

void KSingleLayerNoAnimation::setLayer(const Ref<CALayer>& layer) {
    if (layer == layer_) return;
    K_ASSERT(!isStarted(), "Cannot change layer while animation is running");
    layer_ = layer;
}
