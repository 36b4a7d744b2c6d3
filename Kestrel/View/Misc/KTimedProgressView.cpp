/*
 * Runs one timed fill of the bar. start() sends willStart, sets the bar to startProgress and, for
 * a positive duration, starts a repeating 25 ms timer. Each tick moves the bar towards the elapsed
 * fraction of the range and ends the run once the duration has passed. stop() and the last tick
 * both end the run through endRun, which sends willStop and didStop around clearing the timer. The
 * duration and range setters assert their bounds against each other, so a new range has to be set
 * in an order that keeps it valid.
 */
#include "Kestrel/View/Misc/KTimedProgressView.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/System/PlatformRandom.h"

K_DEFINE_CLASS(KTimedProgressView)

namespace {
constexpr NSTimeInterval kTickInterval = 0.025;
// The jitter spans 0.1 of progress, so a candidate lies between 0.05 below and 0.05 above the
// target.
constexpr float kJitter = 0.1f;

// A uniform fraction from 0 up to (not including) 1.
double randomFraction() { return PlatformRandom::next() / (double(PlatformRandom::kMaximum) + 1.0); }
}  // namespace

Ref<KTimedProgressView> KTimedProgressView::timedProgressViewWithStyle(UIProgressViewStyle style) {
    auto view = make<KTimedProgressView>();
    view->initWithProgressViewStyle(style);
    return view;
}

void KTimedProgressView::initWithProgressViewStyle(UIProgressViewStyle style) {
    UIProgressView::initWithProgressViewStyle(style);
    duration_ = 0;
    startProgress_ = 0;
    endProgress_ = 1;
}

KTimedProgressView::~KTimedProgressView() {
    if (timer_) timer_->invalidate();
}

void KTimedProgressView::setDuration(NSTimeInterval duration) {
    // Setting the present value again returns before the assertion.
    if (duration == duration_) return;
    K_ASSERT(duration >= 0, "Invalid duration");
    duration_ = duration;
}

void KTimedProgressView::setStartProgress(float progress) {
    if (progress == startProgress_) return;
    K_ASSERT(progress >= 0 && progress <= endProgress_, "Invalid startProgress");
    startProgress_ = progress;
}

void KTimedProgressView::setEndProgress(float progress) {
    if (progress == endProgress_) return;
    K_ASSERT(progress <= 1 && progress >= startProgress_, "Invalid endProgress");
    endProgress_ = progress;
}

void KTimedProgressView::start() {
    K_ASSERT(!timer_, "Already started");
    auto me = self<KTimedProgressView>();
    if (auto d = delegate()) d->timedProgressViewWillStart(me);
    setProgress(startProgress_);
    // A positive duration runs on the timer, while 0 goes straight through start and stop below.
    if (duration_ > 0) {
        timerStartDate_ = NSDate::date();
        Weak<KTimedProgressView> weak = me;
        // The block holds the view weakly, so the timer never keeps it alive.
        timer_ = NSTimer::scheduledTimerWithTimeInterval(kTickInterval, true, [weak](const Ref<NSTimer>& timer) {
            if (auto view = weak.lock()) view->timerTick(timer);
        });
        if (auto d = delegate()) d->timedProgressViewDidStart(me);
        return;
    }
    if (auto d = delegate()) d->timedProgressViewDidStart(me);
    if (auto d = delegate()) d->timedProgressViewWillStop(me);
    setProgress(endProgress_);
    if (auto d = delegate()) d->timedProgressViewDidStop(me);
}

void KTimedProgressView::startWithDuration(NSTimeInterval duration) {
    startWithDurationStartProgressEndProgress(duration, 0, 1);
}

void KTimedProgressView::startWithDurationStartProgressEndProgress(NSTimeInterval duration, float startProgress,
                                                                   float endProgress) {
    setDuration(duration);
    // A range that lies wholly above the present end takes its end first, so neither step fails.
    if (startProgress > endProgress_) {
        setEndProgress(endProgress);
        setStartProgress(startProgress);
    } else {
        setStartProgress(startProgress);
        setEndProgress(endProgress);
    }
    start();
}

void KTimedProgressView::stop() {
    K_ASSERT(timer_, "Not yet started");
    endRun();
}

void KTimedProgressView::endRun() {
    auto me = self<KTimedProgressView>();
    if (auto d = delegate()) d->timedProgressViewWillStop(me);
    timer_->invalidate();
    // timer_ is cleared before didStop, so the delegate already sees isRunning() as false.
    timer_ = nullptr;
    if (auto d = delegate()) d->timedProgressViewDidStop(me);
}

void KTimedProgressView::timerTick(const Ref<NSTimer>&) {
    // A tick that arrives after the run has ended does nothing.
    if (!timer_) return;
    NSTimeInterval elapsed = NSDate::date()->timeIntervalSinceDate(timerStartDate_);
    // Example: start 0.2, end 0.6, duration 4 and 1 s elapsed give a target of 0.2 + 0.25 * 0.4 =
    // 0.3, and a candidate in [0.25, 0.35).
    float target = startProgress_ + float(elapsed / duration_) * (endProgress_ - startProgress_);
    float candidate = (target - kJitter / 2) + float(randomFraction()) * kJitter;
    // The bar never moves back, because a candidate below the present value is dropped.
    if (progress() <= candidate) setProgress(candidate);
    if (elapsed >= duration_) endRun();
}
