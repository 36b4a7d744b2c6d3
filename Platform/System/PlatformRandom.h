#pragma once
// The process's one source of pseudo-random numbers, in the manner of the C library's rand(): a
// sequence that starts the same in every process (as rand() does before srand()), and that a test
// restarts from a seed of its choice so that what it draws is the same on every run. Thread-safe.
//
// This sits below Foundation, beside the clock.

class PlatformRandom {
public:
    // The largest number next() answers (the C library's RAND_MAX).
    static constexpr int kMaximum = 2147483647;
    // The seed the sequence starts from in a new process.
    static constexpr unsigned kInitialSeed = 1;

    // The next number of the sequence, from 0 to kMaximum.
    static int next();
    // Restarts the sequence: the same seed gives the same numbers.
    static void seed(unsigned seed);
};
