#pragma once
// What the process holds in memory by its allocator's own count: the bytes of the allocations alive now.
// Under the sanitizers it is their allocator's count (which holds freed memory aside for a while, but
// counts only what is alive); otherwise the C library's (mallinfo2: its heap in use and its mapped
// blocks). Rows that bound a total compare it before and after the items are loaded, so that a consumer
// that charges its budget too little, or nothing, shows in what the process really holds.

#include <cstddef>
#include <functional>

size_t AllocatedBytes();

// The most that the process holds by the same count while the work runs: sampled from a thread of its own
// as often as it can, with what is held when the work ends, so that a row can show that a large input was
// stopped near its limit rather than made whole and then refused. Sampled, it may miss a short peak, never
// report one that was not there.
size_t PeakAllocatedBytesDuring(const std::function<void()>& work);
