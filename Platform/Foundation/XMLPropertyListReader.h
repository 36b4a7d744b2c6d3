#pragma once
// The two readers behind NSPropertyListSerialization::propertyListWithData, for its own use and for the
// tests and the fuzz harness that hold them to the same results. Not part of the platform's interface:
// no other source of the platform includes this header.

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
