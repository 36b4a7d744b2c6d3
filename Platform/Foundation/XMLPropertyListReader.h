#pragma once
// The two readers behind NSPropertyListSerialization::propertyListWithData, for its own use and for the
// tests and the fuzz harness that hold them to the same results, and the dates' text that its XML writer
// shares with the direct reader. Not part of the platform's interface: no source of the platform but
// NSPropertyListSerialization's includes this header.

#include <string>
#include <string_view>

#include "Platform/Foundation/NSPropertyListSerialization.h"

// The objects of an XML property list made in one pass over its text, or nil when the text holds
// anything this reader does not take exactly as libplist does: then the text is not this reader's, and
// readPropertyListThroughLibplist reads it (or refuses it) as it always has.
Id readXMLPropertyListDirectly(std::string_view text, NSPropertyListMutabilityOptions options);

// Any property list, XML or binary, through libplist's tree: its limits checked first, then parsed and
// converted to objects. Defined in NSPropertyListSerialization.cpp.
Id readPropertyListThroughLibplist(const Ref<NSData>& data, NSPropertyListMutabilityOptions options,
                                   NSPropertyListFormat* format, Ref<NSError>* error);

// A date's text in an XML property list, "YYYY-MM-DDTHH:MM:SSZ" in UTC, read as the direct reader takes
// it (false when it does not) into whole seconds since 2001.
bool readXMLPropertyListDate(std::string_view text, double& sinceReferenceDate);
// The text of the whole second at or before the date; false outside the years 0000 to 9999, which the
// text cannot hold.
bool formatXMLPropertyListDate(double sinceReferenceDate, std::string& text);
