/*
 * Holds the clock's mode and virtual time in two atomics: now() answers the virtual time while the
 * mode is on, else the system clock as fractional seconds since the epoch.
 */
#include "Platform/Foundation/PlatformClock.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<bool> virtualMode{false};
std::atomic<double> virtualNow{0};
}  // namespace

NSTimeInterval PlatformClock::now() {
    if (virtualMode.load(std::memory_order_acquire)) return virtualNow.load(std::memory_order_acquire);
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

bool PlatformClock::isVirtual() { return virtualMode.load(std::memory_order_acquire); }

void PlatformClock::useVirtualClock(NSTimeInterval start) {
    // The time is stored before the mode, so a reader that sees virtual mode through its acquire
    // load also sees this start time.
    virtualNow.store(start, std::memory_order_release);
    virtualMode.store(true, std::memory_order_release);
}

void PlatformClock::useRealClock() { virtualMode.store(false, std::memory_order_release); }

void PlatformClock::setVirtualNow(NSTimeInterval now) {
    if (virtualMode.load(std::memory_order_acquire)) virtualNow.store(now, std::memory_order_release);
}
