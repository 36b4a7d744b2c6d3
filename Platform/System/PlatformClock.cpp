/*
 * Answers the two clocks from the system, or in virtual mode from two shared atomics. These hold
 * the monotonic time and the wall time's lead over it, so moving the monotonic time moves the wall
 * time with it. Conversions between the clocks add or subtract the present lead.
 */
#include "Platform/System/PlatformClock.h"

#include <atomic>
#include <chrono>

namespace {
// The mode is stored last on switching to virtual, with release order. A reader that acquires true
// therefore also sees the two values stored before it.
std::atomic<bool> virtualMode{false};
// The virtual clock: its monotonic time, and what the wall clock shows more than it.
std::atomic<double> virtualMonotonic{0};
std::atomic<double> virtualWallOffset{0};

double seconds(std::chrono::nanoseconds since) { return std::chrono::duration<double>(since).count(); }

double realWallNow() { return seconds(std::chrono::system_clock::now().time_since_epoch()); }
double realMonotonicNow() { return seconds(std::chrono::steady_clock::now().time_since_epoch()); }

// Wall time less monotonic time.
double wallOffset() {
    if (virtualMode.load(std::memory_order_acquire)) return virtualWallOffset.load(std::memory_order_acquire);
    // The two clocks are read one after the other, so the real offset can be off by the time
    // between the reads.
    return realWallNow() - realMonotonicNow();
}
}  // namespace

double PlatformClock::wallNow() {
    if (virtualMode.load(std::memory_order_acquire)) {
        return virtualMonotonic.load(std::memory_order_acquire) + virtualWallOffset.load(std::memory_order_acquire);
    }
    return realWallNow();
}

double PlatformClock::monotonicNow() {
    if (virtualMode.load(std::memory_order_acquire)) return virtualMonotonic.load(std::memory_order_acquire);
    return realMonotonicNow();
}

// With the default virtual start (wall 1,400,000,000, monotonic 100,000), the lead is
// 1,399,900,000, so monotonic 100,010 maps to wall 1,400,000,010.
double PlatformClock::wallTimeForMonotonicTime(double monotonic) { return monotonic + wallOffset(); }

double PlatformClock::monotonicTimeForWallTime(double wall) { return wall - wallOffset(); }

bool PlatformClock::isVirtual() { return virtualMode.load(std::memory_order_acquire); }

void PlatformClock::useVirtualClock(double wallStart, double monotonicStart) {
    virtualMonotonic.store(monotonicStart, std::memory_order_release);
    virtualWallOffset.store(wallStart - monotonicStart, std::memory_order_release);
    virtualMode.store(true, std::memory_order_release);
}

// The virtual values stay behind, but useVirtualClock replaces them before virtual mode is used
// again.
void PlatformClock::useRealClock() { virtualMode.store(false, std::memory_order_release); }

void PlatformClock::setVirtualMonotonicNow(double monotonic) {
    if (virtualMode.load(std::memory_order_acquire)) virtualMonotonic.store(monotonic, std::memory_order_release);
}

void PlatformClock::setVirtualWallNow(double wall) {
    if (virtualMode.load(std::memory_order_acquire)) {
        // Only the lead changes here. Monotonic 100,000 with wall set to 1,500,000,000 makes the
        // lead 1,499,900,000.
        virtualWallOffset.store(wall - virtualMonotonic.load(std::memory_order_acquire), std::memory_order_release);
    }
}
