#pragma once
// What the process holds in memory by its allocator's own count: the bytes of the allocations alive now.
// Under the sanitizers it is their allocator's count (which holds freed memory aside for a while, but
// counts only what is alive); otherwise the C library's (mallinfo2: its heap in use and its mapped
// blocks). Rows that bound a total compare it before and after the items are loaded, so that a consumer
// that charges its budget too little, or nothing, shows in what the process really holds.

#include <cstddef>

size_t AllocatedBytes();
