/*
 * Defines registerAnimationClasses, which makes each animation class known to the class registry,
 * so that configuration can name an animation by its class. Each include brings in one class's
 * declaration so that the template arguments below resolve. The three calls group the general and
 * multiple animations, the single-layer animations, and the composite grow, shrink and explode
 * effects.
 */
#include "Kestrel/Animation/AnimationClasses.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/KExplodeAndFadeOutAnimation.h"
#include "Kestrel/Animation/KExplodeAndFadeOutWithBounceAnimation.h"
#include "Kestrel/Animation/KGrowAndFadeInAnimation.h"
#include "Kestrel/Animation/KGrowWithDoubleBounceAnimation.h"
#include "Kestrel/Animation/KNoAnimation.h"
#include "Kestrel/Animation/KShrinkWithDoubleBounceAnimation.h"
#include "Kestrel/Animation/Multiple/KChoreographedMultipleAnimation.h"
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/Multiple/KSequentialMultipleAnimation.h"
#include "Kestrel/Animation/Multiple/KSimultaneousMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerBorderColorAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerBorderWidthAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerBoundsAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerCAAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerChoreographedMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerCornerRadiusAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerNoAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerOpacityAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPathAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionXAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionYAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSequentialMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSimultaneousMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScale2DSquareAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScaleAnimation.h"
#include "Platform/Foundation/NSObject.h"

// registerClasses takes any number of classes. A new animation class therefore needs both an
// include above and an entry in one of these lists before NSClassFromString can find it.
void registerAnimationClasses() {
    registerClasses<KAnimation, KNoAnimation, KMultipleAnimation, KSequentialMultipleAnimation,
                    KSimultaneousMultipleAnimation, KChoreographedMultipleAnimation>();
    // The single-layer group lists one class per animated layer property, plus the no-op and the
    // sequential, simultaneous and choreographed forms of that family.
    registerClasses<KSingleLayerAnimation, KSingleLayerOpacityAnimation, KSingleLayerBorderColorAnimation,
                    KSingleLayerBorderWidthAnimation, KSingleLayerCornerRadiusAnimation,
                    KSingleLayerPositionAnimation, KSingleLayerPositionXAnimation,
                    KSingleLayerPositionYAnimation, KSingleLayerBoundsAnimation, KSingleLayerPathAnimation,
                    KSingleLayerTransformAnimation, KSingleLayerTransformScaleAnimation,
                    KSingleLayerTransformScale2DSquareAnimation, KSingleLayerCAAnimation,
                    KSingleLayerNoAnimation, KSingleLayerSequentialMultipleAnimation,
                    KSingleLayerSimultaneousMultipleAnimation, KSingleLayerChoreographedMultipleAnimation>();
    // The composite effects are registered as separate classes, so configuration can name each one
    // directly.
    registerClasses<KGrowAndFadeInAnimation, KGrowWithDoubleBounceAnimation, KShrinkWithDoubleBounceAnimation,
                    KExplodeAndFadeOutAnimation, KExplodeAndFadeOutWithBounceAnimation>();
}
