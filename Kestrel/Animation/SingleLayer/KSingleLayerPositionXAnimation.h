#pragma once
// Moves the layer along x only ("position.x"), with the three position options holding numbers; the
// other coordinate is left as it is.

#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionAnimation.h"
#include "Platform/Foundation/NSNumber.h"

class KSingleLayerPositionXAnimation : public KSingleLayerPositionAnimation {
    K_ANIMATION_CLASS(KSingleLayerPositionXAnimation, KSingleLayerPositionAnimation)

protected:
    KSingleLayerPositionXAnimation() = default;
    const char* positionKeyPath() const override { return "position.x"; }
    Class positionValueClass() const override { return NSNumber::classObject(); }
};
