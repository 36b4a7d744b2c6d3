#pragma once
// What the JSON reader and writer share.

#include <cstddef>

// How deep containers may nest, reading and writing.
inline constexpr size_t kNSJSONMaximumDepth = 512;
// How many values (containers, keys' values and leaves) one document may hold when read: a body of
// 16 MiB of empty arrays would otherwise make millions of objects, hundreds of megabytes.
inline constexpr size_t kNSJSONMaximumValues = size_t{1} << 20;
