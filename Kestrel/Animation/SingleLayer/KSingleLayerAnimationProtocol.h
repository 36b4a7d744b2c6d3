#pragma once
// The protocol of the animations that act on one layer, named KSingleLayerAnimation (the class of that
// name takes the name, as a protocol that clashes with a class is named in Swift). The single-layer
// members, the single-layer no-op animation and the single-layer groups conform to it. It is an
// interface beside KAnimation: test conformance with a dynamic cast
// (std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation)).

#include "Platform/QuartzCore/CALayer.h"

class KSingleLayerAnimationProtocol {
public:
    virtual ~KSingleLayerAnimationProtocol() = default;
    virtual Ref<CALayer> layer() const = 0;
    // Raises while the animation is started.
    virtual void setLayer(const Ref<CALayer>& layer) = 0;
};
