/*
 * Lets the duration pass on a timer, reporting the four moments with no visible work. end()
 * cancels the timer and reports NO.
 */
#include "Kestrel/Animation/KNoAnimation.h"

#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSTimer.h"

K_DEFINE_ANIMATION_CLASS(KNoAnimation)

KNoAnimation::~KNoAnimation() {
    if (durationTimer_) durationTimer_->invalidate();
}

void KNoAnimation::init() {
    KAnimation::init();
    optionsStore()->setDefaultValueForOption(ns(0.0), KAnimationDurationOption);
}

void KNoAnimation::begin() {
    willStart();
    if (!isStarted()) return;  // stopped by a will-start observer or block
    didStart();
    if (!isStarted()) return;
    double duration = this->duration();
    if (duration > 0) {
        // The timer block holds the animation until the timer fires, so the run lasts its full
        // duration even if nothing else keeps the animation alive.
        Ref<KNoAnimation> keepAlive = self<KNoAnimation>();
        durationTimer_ = NSTimer::scheduledTimerWithTimeInterval(
            duration, false, [keepAlive](const Ref<NSTimer>& timer) { keepAlive->durationTimerTick(timer); });
        return;
    }
    // With a duration of 0, will-stop and did-stop YES are reported inside begin() itself.
    willStop(true);
    didStop(true);
}

void KNoAnimation::durationTimerTick(const Ref<NSTimer>&) {
    // Cleared before the reports, so a new timer set by a restart during them is kept.
    durationTimer_ = nullptr;
    willStop(true);
    didStop(true);
}

void KNoAnimation::end() {
    if (durationTimer_) durationTimer_->invalidate();
    durationTimer_ = nullptr;
    willStop(false);
    didStop(false);
}
