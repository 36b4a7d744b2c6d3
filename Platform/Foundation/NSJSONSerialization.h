#pragma once
// JSON read (a strict reader of our own) and written. The reader finds the encoding of the bytes from their
// first four (UTF-8, UTF-16 or UTF-32 in either byte order, RFC 4627 section 3); JSON null becomes NSNull.
// Integers from -2^63 to 2^64 - 1 read as integers (unsigned above 2^63 - 1) and write back as they were;
// other integers, and numbers with a fraction or an exponent, read as doubles.

#include <cstddef>
#include <cstdint>

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/ResourceBudget.h"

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

// The memory of the answers of servers that the program keeps parsed ("the server's answers' memory"): the
// store's product page while its sheet lives, an advertising network's creative while it is read, and the
// answers of the application's own server that the framework keeps (Kestrel/AppFramework/Config/KAFConfig.h).
// Each is read against it (NSJSONReadingMemory's budget) and is refused, with a log line, as soon as its
// objects pass what is left. The answers of a real server take some kilobytes.
inline constexpr size_t kNSJSONServerAnswersMemoryBudget = size_t(16) << 20;

// The memory that the objects of a document read take, by the reader's own count as it builds them: each
// object with its allocation and shared count, each container's slots (at twice their number, as they
// grow) and its index (a dictionary's from its smallest table of buckets on), each text's bytes, every
// allocation rounded up as the C library's allocator does. It is an upper bound of what the tree holds,
// under that allocator and the sanitizers' alike.
struct NSJSONReadingMemory {
    // A document whose objects would take more is refused (nil, with an error) as soon as the count passes
    // it, before the rest is built; nothing of it is kept.
    size_t limit = SIZE_MAX;
    // When given: the objects are charged to it as they are built, and the document is refused as soon as
    // they do not fit in what is left of it.
    ResourceBudget* budget = nullptr;
    // What the objects read take; past the limit, or what was left of the budget, when that refused the
    // document.
    size_t bytes = 0;
    // Whether the document was refused for the memory its objects take.
    bool refused = false;
    // What the objects of the document read hold of the budget, for its reader to keep as long as it keeps
    // them; empty when no document was read.
    ResourceBudget::Charge charge{};
};

class NSJSONSerialization {
public:
    // nil with an NSCocoaErrorDomain 3840 error whose debug description says what is wrong, when the
    // bytes are not JSON, nest deeper than 512 levels, hold more than 2^20 values, are a fragment without
    // AllowFragments, or build objects past the memory's limit. The memory, when given, is told what the
    // objects take.
    static Id JSONObjectWithData(const Ref<NSData>& data, NSJSONReadingOptions options = NSJSONReadingOptions(0),
                                 Ref<NSError>* error = nullptr, NSJSONReadingMemory* memory = nullptr);
    // What a tree of property-list objects takes by the reader's count, whether the reader built it or it
    // is a deep copy of what it built (a copy takes no more); shared objects are counted each time.
    static size_t memoryCostOfObject(const Id& object);
    // The server's answers' memory, of kNSJSONServerAnswersMemoryBudget bytes.
    static ResourceBudget& serverAnswersMemoryBudget();
    // nil with an error when the object is not valid JSON: the root must be an array or a dictionary
    // (unless fragments are allowed), keys strings, and values strings, numbers (finite), NSNull,
    // arrays or dictionaries.
    static Ref<NSData> dataWithJSONObject(const Id& object, NSJSONWritingOptions options = NSJSONWritingOptions(0),
                                         Ref<NSError>* error = nullptr);
    static bool isValidJSONObject(const Id& object);
};
