#pragma once
// What the harnesses share to compare and show values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/Foundation/NSObject.h"

// Equal as values: same kinds and contents, dates within the tolerance in seconds (the platform keeps
// a date's seconds since 1970, so a date near 1970 read from a binary list moves by less than a
// microsecond when written).
bool fuzzEqualValues(const Id& a, const Id& b, double dateTolerance);
// The description of an object for a failure message, cut short; "nil" for nil.
std::string fuzzText(const Id& object);
// The value of a converter harness's input after its first byte: the second byte even, the rest as UTF-8
// text; odd, the rest as a property list. nil when there is no such value.
Id fuzzTextOrPropertyList(const uint8_t* data, size_t size);
