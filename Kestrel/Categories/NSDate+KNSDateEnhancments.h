#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Dates from ISO 8601 text with a zone.


// The date of text in the form "2014-03-01T12:00:00-0000" (a final "Z" stands for "-0000"), read with
// the format "yyyy-MM-dd'T'HH:mm:ssZ" in the locale "en_US_POSIX"; nil for nil and for text that does
// not match (no zone, fractions of seconds).
Ref<NSDate> dateWithISO8601String(const Ref<NSString>& string);
