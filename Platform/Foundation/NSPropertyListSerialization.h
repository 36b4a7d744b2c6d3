#pragma once
// Property lists in XML and binary form, written through libplist and read through it too, except that
// well-formed XML is read straight into objects by a reader of our own that gives the same result (what
// it does not take exactly as libplist would goes through libplist). Dates, data, booleans,
// integers and reals stay apart in the object model: NSDate, NSData and NSNumber of the right kind.
// Integers are signed 64-bit values, or unsigned ones above the signed range (written as digits in XML
// and in 16 bytes in binary), and read and write back as they were. A binary list keeps a date's seconds
// exactly, through any number of round trips; the XML form writes them to the second, in the years 0000
// to 9999 that its text holds. Texts here never hold U+0000: a list with such a string or key is not
// read, and such a string is not written.

#include "Platform/Foundation/NSObject.h"

enum NSPropertyListFormat : NSUInteger {
    NSPropertyListOpenStepFormat = 1,
    NSPropertyListXMLFormat_v1_0 = 100,
    NSPropertyListBinaryFormat_v1_0 = 200,
};

enum NSPropertyListMutabilityOptions : NSUInteger {
    NSPropertyListImmutable = 0,
    NSPropertyListMutableContainers = 1,
    NSPropertyListMutableContainersAndLeaves = 2,
};

class NSPropertyListSerialization {
public:
    // nil with an NSCocoaErrorDomain 3840 error when the bytes are not a property list, nest deeper than
    // 512 levels, share objects so that they would expand far beyond their size, hold U+0000 in a text,
    // or hold an integer beyond 64 bits.
    static Id propertyListWithData(const Ref<NSData>& data, NSPropertyListMutabilityOptions options,
                                   NSPropertyListFormat* format, Ref<NSError>* error);
    // nil with an error when the object holds something a property list cannot (nil, NSNull, other classes,
    // non-string keys, U+0000 in a text, in XML a date outside the years 0000 to 9999 or not a number), or
    // when the format is the old text form, which is read-only.
    static Ref<NSData> dataWithPropertyList(const Id& plist, NSPropertyListFormat format, Ref<NSError>* error);
    static bool propertyListIsValidForFormat(const Id& plist, NSPropertyListFormat format);

    // The property list in a file (immutable); nil when the file is missing or not a property list.
    static Id propertyListWithContentsOfFile(const Ref<NSString>& path,
                                             NSPropertyListMutabilityOptions options = NSPropertyListImmutable);
    static bool writePropertyListToFile(const Id& plist, const Ref<NSString>& path, NSPropertyListFormat format,
                                        bool atomically);
};
