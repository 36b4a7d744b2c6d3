#pragma once
// The animation that only lets its duration pass: it reports will-start and did-start when it begins,
// and will-stop and did-stop YES when the duration is over (at once for a duration of 0, its default),
// or NO when it is stopped before.

#include "Kestrel/Animation/KAnimation.h"

class KNoAnimation : public KAnimation {
    K_ANIMATION_CLASS(KNoAnimation, KAnimation)

    ~KNoAnimation() override;
    void init() override;

protected:
    KNoAnimation() = default;
    void begin() override;
    void end() override;

private:
    void durationTimerTick(const Ref<NSTimer>& timer);
    Ref<NSTimer> durationTimer_;
};
