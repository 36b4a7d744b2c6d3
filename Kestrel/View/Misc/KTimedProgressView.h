#pragma once
// A progress bar that fills on its own from a start value to an end value over a duration, with a
// little random jitter (never moving back) so that it looks like real work, and tells its delegate
// (held without owning it) when it starts and stops. It runs on a main-run-loop timer that does not
// keep the view alive.

#include "Platform/UIKit/UIProgressView.h"

class KTimedProgressView;

// Every method is sent, so a delegate has all four.
class KTimedProgressViewDelegate {
public:
    virtual ~KTimedProgressViewDelegate() = default;
    virtual void timedProgressViewWillStart(const Ref<KTimedProgressView>& view) = 0;
    virtual void timedProgressViewDidStart(const Ref<KTimedProgressView>& view) = 0;
    virtual void timedProgressViewWillStop(const Ref<KTimedProgressView>& view) = 0;
    virtual void timedProgressViewDidStop(const Ref<KTimedProgressView>& view) = 0;
};

class KTimedProgressView : public UIProgressView {
    K_CLASS(KTimedProgressView, UIProgressView)
    static Ref<KTimedProgressView> timedProgressViewWithStyle(UIProgressViewStyle style);
    // Duration 0, start 0, end 1.
    void initWithProgressViewStyle(UIProgressViewStyle style) override;
    ~KTimedProgressView() override;

    NSTimeInterval duration() const { return duration_; }
    // Fails the assertion "Invalid duration" below 0.
    void setDuration(NSTimeInterval duration);
    float startProgress() const { return startProgress_; }
    // Fails "Invalid startProgress" below 0 or above endProgress.
    void setStartProgress(float progress);
    float endProgress() const { return endProgress_; }
    // Fails "Invalid endProgress" above 1 or below startProgress.
    void setEndProgress(float progress);
    Ref<KTimedProgressViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KTimedProgressViewDelegate>& delegate) { delegate_ = delegate; }

    // Fails "Already started" while running. A duration of 0 goes through start and stop at once,
    // ending on endProgress.
    void start();
    void startWithDuration(NSTimeInterval duration);
    // Sets the duration and the range, in an order that keeps every valid range valid, then starts.
    void startWithDurationStartProgressEndProgress(NSTimeInterval duration, float startProgress, float endProgress);
    // Fails "Not yet started" while idle; the bar keeps its value.
    void stop();
    // One step of a run: the bar moves towards where the elapsed time puts it; the run ends once the
    // duration has passed, keeping the value of this last step.
    void timerTick(const Ref<NSTimer>& timer);

    bool isRunning() const { return timer_ != nullptr; }

protected:
    KTimedProgressView() = default;

private:
    void endRun();
    NSTimeInterval duration_ = 0;
    float startProgress_ = 0;
    float endProgress_ = 1;
    Ref<NSTimer> timer_;
    Ref<NSDate> timerStartDate_;
    Weak<KTimedProgressViewDelegate> delegate_;
};
