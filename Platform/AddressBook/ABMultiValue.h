#pragma once
// Labelled lists of values of one property type (texts, dates, dictionaries of texts, numbers). Every
// entry has an identifier that stays its own while entries are added and removed. A record hands out and
// takes copies: changing a list changes no record until it is set on one.

#include <cstdint>
#include <vector>

#include "Platform/Foundation/NSObject.h"

using ABPropertyType = uint32_t;
inline constexpr ABPropertyType kABInvalidPropertyType = 0;
inline constexpr ABPropertyType kABStringPropertyType = 1;
inline constexpr ABPropertyType kABIntegerPropertyType = 2;
inline constexpr ABPropertyType kABRealPropertyType = 3;
inline constexpr ABPropertyType kABDateTimePropertyType = 4;
inline constexpr ABPropertyType kABDictionaryPropertyType = 5;
inline constexpr ABPropertyType kABMultiValueMask = 256;
inline constexpr ABPropertyType kABMultiStringPropertyType = kABMultiValueMask | kABStringPropertyType;
inline constexpr ABPropertyType kABMultiIntegerPropertyType = kABMultiValueMask | kABIntegerPropertyType;
inline constexpr ABPropertyType kABMultiRealPropertyType = kABMultiValueMask | kABRealPropertyType;
inline constexpr ABPropertyType kABMultiDateTimePropertyType = kABMultiValueMask | kABDateTimePropertyType;
inline constexpr ABPropertyType kABMultiDictionaryPropertyType = kABMultiValueMask | kABDictionaryPropertyType;

using ABMultiValueIdentifier = int32_t;
inline constexpr ABMultiValueIdentifier kABMultiValueInvalidIdentifier = -1;

// Whether the value fits a property of the single-value type (a text for strings, a date, a number, a
// dictionary whose keys and values are texts).
bool ABValueFitsPropertyType(const Id& value, ABPropertyType type);

class ABMultiValue;
using ABMultiValueRef = Ref<ABMultiValue>;
using ABMutableMultiValueRef = Ref<ABMultiValue>;

class ABMultiValue : public NSObject {
    K_CLASS(ABMultiValue, NSObject)

    struct Entry {
        ABMultiValueIdentifier identifier;
        Ref<NSString> label;  // may be nil
        Id value;
    };

    const std::vector<Entry>& entries() const { return entries_; }
    ABPropertyType propertyType() const { return type_; }
    // The identifier the next added entry gets.
    ABMultiValueIdentifier nextIdentifier() const { return nextIdentifier_; }

    bool isEqualToObject(const NSObject& other) const override;
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;

protected:
    ABMultiValue() = default;

private:
    friend ABMultiValueRef ABMultiValueCreateWithEntries(ABPropertyType, std::vector<ABMultiValue::Entry>,
                                                         ABMultiValueIdentifier);
    friend bool ABMultiValueInsertValueAndLabelAtIndex(const Ref<ABMultiValue>&, const Id&, const Ref<NSString>&,
                                                       NSInteger, ABMultiValueIdentifier*);
    friend bool ABMultiValueRemoveValueAndLabelAtIndex(const Ref<ABMultiValue>&, NSInteger);
    friend bool ABMultiValueReplaceValueAtIndex(const Ref<ABMultiValue>&, const Id&, NSInteger);
    friend bool ABMultiValueReplaceLabelAtIndex(const Ref<ABMultiValue>&, const Ref<NSString>&, NSInteger);
    ABPropertyType type_ = kABInvalidPropertyType;
    std::vector<Entry> entries_;
    ABMultiValueIdentifier nextIdentifier_ = 0;
};

// A new, empty list of values of the single-value type under the multi-value type (257 holds texts); nil
// for a type that is not a multi-value type.
ABMutableMultiValueRef ABMultiValueCreateMutable(ABPropertyType type);
ABMutableMultiValueRef ABMultiValueCreateMutableCopy(const ABMultiValueRef& multiValue);
// A list as a store read it: nil when an entry's value does not fit the type, two entries share an
// identifier or an identifier is not below nextIdentifier.
ABMultiValueRef ABMultiValueCreateWithEntries(ABPropertyType type, std::vector<ABMultiValue::Entry> entries,
                                              ABMultiValueIdentifier nextIdentifier);

ABPropertyType ABMultiValueGetPropertyType(const ABMultiValueRef& multiValue);
NSInteger ABMultiValueGetCount(const ABMultiValueRef& multiValue);
// nil for an index out of range (and for an entry without a label).
Ref<NSString> ABMultiValueCopyLabelAtIndex(const ABMultiValueRef& multiValue, NSInteger index);
Id ABMultiValueCopyValueAtIndex(const ABMultiValueRef& multiValue, NSInteger index);
Ref<NSArray> ABMultiValueCopyArrayOfAllValues(const ABMultiValueRef& multiValue);
// -1 when no entry has the identifier.
NSInteger ABMultiValueGetIndexForIdentifier(const ABMultiValueRef& multiValue, ABMultiValueIdentifier identifier);
// kABMultiValueInvalidIdentifier for an index out of range.
ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(const ABMultiValueRef& multiValue, NSInteger index);
// The first index whose value equals the value; -1 when there is none.
NSInteger ABMultiValueGetFirstIndexOfValue(const ABMultiValueRef& multiValue, const Id& value);

// Each answers NO, changing nothing, for a value that does not fit the list's type or an index out of
// range; the new entry's identifier goes to outIdentifier.
bool ABMultiValueAddValueAndLabel(const ABMutableMultiValueRef& multiValue, const Id& value, const Ref<NSString>& label,
                                  ABMultiValueIdentifier* outIdentifier);
bool ABMultiValueInsertValueAndLabelAtIndex(const ABMutableMultiValueRef& multiValue, const Id& value,
                                            const Ref<NSString>& label, NSInteger index,
                                            ABMultiValueIdentifier* outIdentifier);
bool ABMultiValueRemoveValueAndLabelAtIndex(const ABMutableMultiValueRef& multiValue, NSInteger index);
bool ABMultiValueReplaceValueAtIndex(const ABMutableMultiValueRef& multiValue, const Id& value, NSInteger index);
bool ABMultiValueReplaceLabelAtIndex(const ABMutableMultiValueRef& multiValue, const Ref<NSString>& label,
                                     NSInteger index);
