#pragma once
// Transactions group layer changes. Their completion block runs once every animation added inside the
// transaction (or inside one nested in it) has stopped, finished or not; with none, on the run loop's
// next pass after the commit.

#include <functional>

#include "Platform/QuartzCore/QuartzCoreFwd.h"

class CATransaction {
public:
    static void begin();
    static void commit();
    // Nothing to flush: layer changes apply at once here.
    static void flush() {}
    static NSTimeInterval animationDuration();
    static void setAnimationDuration(NSTimeInterval duration);
    static Ref<CAMediaTimingFunction> animationTimingFunction();
    static void setAnimationTimingFunction(const Ref<CAMediaTimingFunction>& function);
    static bool disableActions();
    static void setDisableActions(bool disable);
    static std::function<void()> completionBlock();
    static void setCompletionBlock(std::function<void()> block);
    // Open transactions (tests and diagnostics).
    static size_t depth();

    // Called by layers and the engine.
    static void animationAdded(const CAAnimation* animation);
    static void animationStopped(const CAAnimation* animation);
    // Drops every transaction and pending completion (a fresh state for each test).
    static void reset();
};
