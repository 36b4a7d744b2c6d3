#pragma once
// A group whose children all start at once, inside one Core Animation transaction. Its duration is the
// latest child end (duration plus delay) less the earliest child start (the smallest delay), computed
// when the children are set.

#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"

class KSimultaneousMultipleAnimation : public KMultipleAnimation {
    K_ANIMATION_CLASS(KSimultaneousMultipleAnimation, KMultipleAnimation)


protected:
    KSimultaneousMultipleAnimation() = default;
    void recalculateAnimationDuration() override;
    void begin() override;
    void end() override;
};
