#pragma once
// JSON read (a strict reader of our own) and written. The reader finds the encoding of the bytes from their
// first four (UTF-8, UTF-16 or UTF-32 in either byte order, RFC 4627 section 3); JSON null becomes NSNull.
// Integers from -2^63 to 2^64 - 1 read as integers (unsigned above 2^63 - 1) and write back as they were;
// other integers, and numbers with a fraction or an exponent, read as doubles.

#include "Platform/Foundation/NSObject.h"

enum NSJSONReadingOptions : NSUInteger {
    NSJSONReadingMutableContainers = 1,
    NSJSONReadingMutableLeaves = 2,
    NSJSONReadingAllowFragments = 4,
};
inline NSJSONReadingOptions operator|(NSJSONReadingOptions a, NSJSONReadingOptions b) {
    return NSJSONReadingOptions(NSUInteger(a) | NSUInteger(b));
}

enum NSJSONWritingOptions : NSUInteger {
    NSJSONWritingPrettyPrinted = 1,
    NSJSONWritingSortedKeys = 2,
    NSJSONWritingFragmentsAllowed = 4,
};
inline NSJSONWritingOptions operator|(NSJSONWritingOptions a, NSJSONWritingOptions b) {
    return NSJSONWritingOptions(NSUInteger(a) | NSUInteger(b));
}

class NSJSONSerialization {
public:
    // nil with an NSCocoaErrorDomain 3840 error whose debug description says what is wrong, when the
    // bytes are not JSON, nest deeper than 512 levels, or are a fragment without AllowFragments.
    static Id JSONObjectWithData(const Ref<NSData>& data, NSJSONReadingOptions options = NSJSONReadingOptions(0),
                                 Ref<NSError>* error = nullptr);
    // nil with an error when the object is not valid JSON: the root must be an array or a dictionary
    // (unless fragments are allowed), keys strings, and values strings, numbers (finite), NSNull,
    // arrays or dictionaries.
    static Ref<NSData> dataWithJSONObject(const Id& object, NSJSONWritingOptions options = NSJSONWritingOptions(0),
                                         Ref<NSError>* error = nullptr);
    static bool isValidJSONObject(const Id& object);
};
