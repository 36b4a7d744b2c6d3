#pragma once
#include <cstddef>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

// Dotted version numbers ("1.2.10") compared component by component as integers; missing components
// count as 0 and a component that is not a number counts as 0 ("1.a" equals "1.0").
//
// Versions come from outside (the check-in answer's "minimum" and "maximum"), so a text is read only up to
// a bound before it is split: its first KSoftwareVersionStringMaximumLength bytes, and of those at most
// KSoftwareVersionStringMaximumComponents components; the rest does not count (with a log line).

// The bytes of a version text that are read.
inline constexpr size_t KSoftwareVersionStringMaximumLength = 256;
// The components of a version text that are read.
inline constexpr size_t KSoftwareVersionStringMaximumComponents = 32;

class KSoftwareVersionString : public NSObject {
    K_CLASS(KSoftwareVersionString, NSObject)

    static Ref<KSoftwareVersionString> versionStringWithString(const Ref<NSString>& string);
    void initWithString(const Ref<NSString>& string);

    const Ref<NSString>& string() const { return string_; }

    // -1, 0 or 1.
    int compare(const Ref<KSoftwareVersionString>& other) const;
    bool isEqualToVersionString(const Ref<KSoftwareVersionString>& other) const { return compare(other) == 0; }
    bool isLessThanVersionString(const Ref<KSoftwareVersionString>& other) const { return compare(other) == -1; }
    bool isGreaterThanVersionString(const Ref<KSoftwareVersionString>& other) const { return compare(other) == 1; }
    // The smaller (greater) of the two; the receiver on a tie.
    Ref<KSoftwareVersionString> lessVersionString(const Ref<KSoftwareVersionString>& other) const;
    Ref<KSoftwareVersionString> greaterVersionString(const Ref<KSoftwareVersionString>& other) const;

    // "<KSoftwareVersionString: 0x...> [1.2.10]"
    Ref<NSString> description() const override;
    // Equal versions hash alike: trailing zero components do not count.
    NSUInteger hash() const override;

protected:
    KSoftwareVersionString() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    Ref<NSString> string_ = ns("");
    // The components read from the text, as integers.
    std::vector<int> components_;
};
