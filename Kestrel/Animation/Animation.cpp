/*
 * Registers every animation class in three groups: the general and multiple animations, the
 * single-layer animations, and the grow, shrink and explode effects.
 */
#include "Kestrel/Animation/Animation.h"

void registerAnimationClasses() {
    // The classes are template arguments, so an animation class can be found by name only once it
    // appears in one of these lists.
    registerClasses<KAnimation, KNoAnimation, KMultipleAnimation, KSequentialMultipleAnimation,
                    KSimultaneousMultipleAnimation, KChoreographedMultipleAnimation>();
    registerClasses<KSingleLayerAnimation, KSingleLayerOpacityAnimation, KSingleLayerBorderColorAnimation,
                    KSingleLayerBorderWidthAnimation, KSingleLayerCornerRadiusAnimation, KSingleLayerPositionAnimation,
                    KSingleLayerPositionXAnimation, KSingleLayerPositionYAnimation, KSingleLayerBoundsAnimation,
                    KSingleLayerPathAnimation, KSingleLayerTransformAnimation, KSingleLayerTransformScaleAnimation,
                    KSingleLayerTransformScale2DSquareAnimation, KSingleLayerCAAnimation, KSingleLayerNoAnimation,
                    KSingleLayerSequentialMultipleAnimation, KSingleLayerSimultaneousMultipleAnimation,
                    KSingleLayerChoreographedMultipleAnimation>();
    registerClasses<KGrowAndFadeInAnimation, KGrowWithDoubleBounceAnimation, KShrinkWithDoubleBounceAnimation,
                    KExplodeAndFadeOutAnimation, KExplodeAndFadeOutWithBounceAnimation>();
}
