#pragma once
// Runs the animations of every layer on the main run loop's clock. While an animation waits to start or
// runs, the engine keeps one timer for the next frame (every 1/60 s) or for the next start or end,
// whichever comes first; with no animation running it has no timer, so an idle program does no frames.
// At each frame it tells delegates of starts and ends and computes the presentation values of the
// animated layers.

#include <cstdint>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"

class CAAnimation;
class CALayer;

class CAAnimationEngine {
public:
    static CAAnimationEngine& shared();
    static constexpr NSTimeInterval kFrameInterval = 1.0 / 60.0;

    // The animations waiting to start or running.
    size_t runningAnimationCount() const { return entries_.size(); }
    // Frames computed since the process started (or the last reset).
    uint64_t frameCount() const { return frames_; }
    bool hasScheduledFrame() const;
    // Computes one frame at the current time.
    void tick();
    // Takes every animation off its layer without telling delegates and forgets it (a fresh engine for
    // each test).
    void reset();

private:
    friend class CALayer;
    struct Entry {
        Weak<CALayer> layer;
        Ref<CAAnimation> animation;
    };
    CAAnimationEngine() = default;
    void animationAdded(const Ref<CALayer>& layer, const Ref<CAAnimation>& animation);
    // Tells the delegate and the transactions that the animation stopped; the caller has taken it off
    // its layer when it must be removed.
    void animationStopped(const Ref<CAAnimation>& animation, bool finished);
    void schedule();

    std::vector<Entry> entries_;
    Ref<NSTimer> timer_;
    NSTimeInterval timerDate_ = 0;
    uint64_t frames_ = 0;
};
