#pragma once
// Moves the layer along y only ("position.y"), with the three position options holding numbers; the
// other coordinate is left as it is.

#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionAnimation.h"
#include "Platform/Foundation/NSNumber.h"

class KSingleLayerPositionYAnimation : public KSingleLayerPositionAnimation {
    K_ANIMATION_CLASS(KSingleLayerPositionYAnimation, KSingleLayerPositionAnimation)

protected:
    KSingleLayerPositionYAnimation() = default;
    const char* positionKeyPath() const override { return "position.y"; }
    Class positionValueClass() const override { return NSNumber::classObject(); }
};
