/*
 * Picks the allocator's counter at compile time: the sanitizer runtime's when Clang's feature test
 * or GCC's predefined macros show a sanitizer, otherwise glibc's mallinfo2. The peak helper wraps
 * the work with a thread that samples that counter.
 */
#include "tests/support/AllocatedBytes.h"

#include <algorithm>
#include <atomic>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KESTREL_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTREL_SANITIZER_ALLOCATOR 1
#endif

#ifdef KESTREL_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

size_t AllocatedBytes() {
#ifdef KESTREL_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    // uordblks is the bytes in use on the main heap and hblkhd the bytes in mmap'd blocks, so
    // their sum counts both small and large live allocations.
    return info.uordblks + info.hblkhd;
#endif
}

size_t PeakAllocatedBytesDuring(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    // Starting at the count before the work means a work that only frees still reports at least
    // the starting level.
    std::atomic<size_t> peak{AllocatedBytes()};
    std::thread sampler([&] {
        while (!done.load(std::memory_order_relaxed)) {
            size_t now = AllocatedBytes();
            if (now > peak.load(std::memory_order_relaxed)) peak.store(now, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    work();
    done.store(true, std::memory_order_relaxed);
    sampler.join();
    // The reading taken after the join catches growth that came after the sampler's last sample.
    return std::max(peak.load(), AllocatedBytes());
}
