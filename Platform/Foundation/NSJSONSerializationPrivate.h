#pragma once
// What the JSON reader and writer share.

#include <cstddef>

// How deep containers may nest, reading and writing.
inline constexpr size_t kNSJSONMaximumDepth = 512;
