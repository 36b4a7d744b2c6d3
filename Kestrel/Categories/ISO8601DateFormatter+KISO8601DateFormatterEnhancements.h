#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// ISO 8601 text of a date in a given time zone, in one call.


// The date's ISO 8601 date-and-time text in the zone, written by a new formatter with its default
// settings ("2014-05-13T14:00:00+02:00").
Ref<NSString> stringFromDateTimeZone(const Ref<NSDate>& date, const Ref<NSTimeZone>& timeZone);
