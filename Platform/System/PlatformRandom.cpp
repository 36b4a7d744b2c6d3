/*
 * Keeps one Mersenne Twister engine, seeded with kInitialSeed and created at first use. Every draw
 * and reseed takes its mutex, so all threads share and advance a single sequence.
 */
#include "Platform/System/PlatformRandom.h"

#include <mutex>
#include <random>

namespace {
struct Source {
    std::mutex mutex;
    std::mt19937 engine{PlatformRandom::kInitialSeed};
};

Source& source() {
    // The engine is never deleted, so calls made while static objects are being destroyed still
    // find it.
    static auto* shared = new Source;
    return *shared;
}
}  // namespace

int PlatformRandom::next() {
    Source& s = source();
    std::lock_guard lock(s.mutex);
    // 32 random bits less the lowest: 0 to 2^31 - 1.
    return static_cast<int>(s.engine() >> 1);
}

void PlatformRandom::seed(unsigned seed) {
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed);
}
