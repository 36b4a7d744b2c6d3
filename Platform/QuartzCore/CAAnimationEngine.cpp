/*
 * Keeps one entry per running animation copy, fed by CALayer through animationAdded and
 * animationStopped, and drives all of them from a single one-shot run-loop timer. Every change to
 * the entry list ends in schedule(), which works out when the next frame must fire. The timer's
 * callback clears timer_ before calling tick(), so the schedule() at the end of tick always arms a
 * new timer. tick walks a copy of the list because delegate callbacks and stops can change
 * entries_ while it runs.
 */
#include "Platform/QuartzCore/CAAnimationEngine.h"

#include <algorithm>
#include <limits>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CATransaction.h"

CAAnimationEngine& CAAnimationEngine::shared() {
    // Never deleted, so the returned reference stays valid until the process exits.
    static CAAnimationEngine* engine = new CAAnimationEngine();
    return *engine;
}

bool CAAnimationEngine::hasScheduledFrame() const { return timer_ && timer_->isValid(); }

void CAAnimationEngine::animationAdded(const Ref<CALayer>& layer, const Ref<CAAnimation>& animation) {
    entries_.push_back({layer, animation});
    schedule();
}

void CAAnimationEngine::animationStopped(const Ref<CAAnimation>& animation, bool finished) {
    animation->stopped_ = true;
    // stopped_ is set before erasing, so a tick still walking its snapshot skips this animation.
    std::erase_if(entries_, [&](const Entry& e) { return e.animation == animation; });
    CATransaction::animationStopped(animation.get());
    if (auto delegate = animation->delegate()) delegate->animationDidStop(animation, finished);
    schedule();
}

void CAAnimationEngine::tick() {
    NSTimeInterval now = CACurrentMediaTime();
    ++frames_;
    std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) {
        const Ref<CAAnimation>& animation = entry.animation;
        if (animation->stopped_) continue;  // removed by a callback of this frame
        auto layer = entry.layer.lock();
        if (!layer) {
            // Its layer is gone: the animation ends unfinished.
            animationStopped(animation, false);
            continue;
        }
        // A start time in the future leaves the animation unstarted, and it is neither applied nor
        // ended this frame.
        if (!animation->started_ && now >= animation->startTime_) {
            animation->started_ = true;
            if (auto delegate = animation->delegate()) delegate->animationDidStart(animation);
        }
        // Checked again because animationDidStart may have removed the animation.
        if (animation->stopped_ || !animation->started_) continue;
        // The same sum as schedule() uses, so that a frame timed for the end always finds it.
        if (now >= animation->startTime_ + animation->activeDuration()) {
            // The animation is taken off the layer before the delegate hears of the end, as
            // animationStopped expects of its caller.
            if (animation->isRemovedOnCompletion()) layer->takeAnimation(animation.get());
            animationStopped(animation, true);
        }
    }
    // The frame's presentation values of the layers still animating.
    for (const Entry& entry : entries_) {
        if (auto layer = entry.layer.lock()) layer->presentationStateAt(now);
    }
    schedule();
}

void CAAnimationEngine::schedule() {
    if (entries_.empty()) {
        if (timer_) timer_->invalidate();
        timer_ = nullptr;
        return;
    }
    NSTimeInterval now = CACurrentMediaTime();
    NSTimeInterval next = now + kFrameInterval;
    for (const Entry& entry : entries_) {
        const auto& a = entry.animation;
        // Before its start an animation's next event is the start; after it, the end. Example: now
        // 10, started at 9.9 with active duration 0.2, so the end is 10.1 and next = min(10.0167,
        // 10.1) = 10.0167. An event already past is raised to now and fires at once.
        NSTimeInterval event = a->started_ ? a->startTime_ + a->activeDuration() : a->startTime_;
        next = std::min(next, std::max(event, now));
    }
    // An armed timer that fires no later than needed is kept, so repeated adds do not re-arm it.
    if (hasScheduledFrame() && timerDate_ <= next) return;
    if (timer_) timer_->invalidate();
    timerDate_ = next;
    timer_ = NSTimer::timerWithMonotonicFireTime(next, 0, false, [this](const Ref<NSTimer>&) {
        timer_ = nullptr;
        tick();
    });
    NSRunLoop::mainRunLoop()->addTimer(timer_);
}

void CAAnimationEngine::reset() {
    std::vector<Entry> entries;
    // Swapped out before any layer is touched, so entries_ is already empty while the layers are
    // cleared.
    entries.swap(entries_);
    for (const Entry& entry : entries) {
        entry.animation->stopped_ = true;
        if (auto layer = entry.layer.lock()) layer->removeAllAnimationsSilently();
    }
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    frames_ = 0;
}
