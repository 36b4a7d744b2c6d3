// JSON in any of the Unicode encodings: whatever reads writes back and reads back equal.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Platform/Foundation/Foundation.h"

namespace {
constexpr const char* kJSONName = "json";
}

// Reads the input as JSON, then requires that a mutable reading equals the immutable one, that the
// value writes out, reads back equal with no date tolerance, and that writing the read-back value
// gives the very same bytes.
int fuzzJSON(const uint8_t* data, size_t size) {
    Ref<NSData> input = NSData::dataWithBytes(data, size);
    Ref<NSError> error;
    Id object = NSJSONSerialization::JSONObjectWithData(input, NSJSONReadingAllowFragments, &error);
    if (!object) {
        // A failed read must report code 3840 in the Cocoa error domain; a missing error or any
        // other code is a finding.
        FUZZ_CHECK(error && error->code() == 3840 && error->domain()->isEqualToString(NSCocoaErrorDomain), kJSONName,
                   "nil without a read error");
        return 0;
    }
    // No error pointer here, so this reading leaves the first error as it was.
    Id mutableObject = NSJSONSerialization::JSONObjectWithData(
        input, NSJSONReadingAllowFragments | NSJSONReadingMutableContainers | NSJSONReadingMutableLeaves, nullptr);
    FUZZ_CHECK(mutableObject && mutableObject->isEqual(object), kJSONName, "the mutable reading differs");

    // Numbers beyond a double's range are not written; everything else is, and reads back equal.
    Ref<NSData> text = NSJSONSerialization::dataWithJSONObject(object, NSJSONWritingFragmentsAllowed, &error);
    if (!text) {
        // With nothing written there is nothing to read back, so only the error is required.
        FUZZ_CHECK(error, kJSONName, "nil without a write error");
        return 0;
    }
    Id back = NSJSONSerialization::JSONObjectWithData(text, NSJSONReadingAllowFragments, &error);
    FUZZ_CHECK(back, kJSONName, "the JSON written does not read: " + fuzzText(error));
    FUZZ_CHECK(fuzzEqualValues(back, object, 0), kJSONName,
               "the round trip changed the value: " + fuzzText(object) + " became " + fuzzText(back));
    Ref<NSData> again = NSJSONSerialization::dataWithJSONObject(back, NSJSONWritingFragmentsAllowed, nullptr);
    // The bytes are compared, so equal values must write identically, including the order of a
    // dictionary's keys.
    FUZZ_CHECK(again && again->isEqual(text), kJSONName, "a second round trip changed the text");
    return 0;
}
