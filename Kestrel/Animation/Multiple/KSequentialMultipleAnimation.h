#pragma once
// A group whose children run one after another: each starts when the one before stops finished; a
// child that stops unfinished ends the sequence. Its duration is the sum of the children's durations
// and delays, computed when the children are set.

#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"

class KSequentialMultipleAnimation : public KMultipleAnimation {
    K_ANIMATION_CLASS(KSequentialMultipleAnimation, KMultipleAnimation)

    // The child now running; nil between children and after the last.
    Ref<KAnimation> startedAnimation() const { return startedAnimation_.lock(); }

protected:
    KSequentialMultipleAnimation() = default;
    void recalculateAnimationDuration() override;
    void begin() override;
    void end() override;
    void animationDidStop(const Ref<KAnimation>& animation, bool finished) override;

private:
    Weak<KAnimation> startedAnimation_;
};
