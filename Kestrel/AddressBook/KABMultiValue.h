#pragma once
// A labelled list of values of one property type (an address book's emails, addresses, dates, ...).
// Written as an array with one dictionary per entry in index order: "label" (left out when the entry has
// none) and "value". A range-for over it gives the values of allValues().

#include "Kestrel/AddressBook/KABEnumeration.h"
#include "Kestrel/AddressBook/KArrayCoding.h"
#include "Platform/AddressBook/ABMultiValue.h"
#include "Platform/Foundation/NSObject.h"

class KABMultiValue : public NSObject, public KArrayCoding {
    K_CLASS(KABMultiValue, NSObject)

    static Ref<KABMultiValue> multiValueWithMultiValueRef(const ABMultiValueRef& multiValueRef);
    static Ref<KABMultiValue> multiValueWithPropertyType(ABPropertyType propertyType);
    // Wraps the list (retained).
    void initWithMultiValueRef(const ABMultiValueRef& multiValueRef);
    // A new, empty list of the type.
    void initWithPropertyType(ABPropertyType propertyType);

    ABPropertyType propertyType() const;
    int count() const;
    // nil for an index out of range.
    Ref<NSString> labelAtIndex(int index) const;
    Id valueAtIndex(int index) const;
    Ref<NSArray> allValues() const;
    // A range-for over the list: its values, in index order.
    KABEnumerator<NSObject> begin() const { return KABEnumerator<NSObject>(allValues()); }
    KABEnumerationEnd end() const { return {}; }
    // In index order; the null object stands for an entry without a label.
    Ref<NSArray> allLabels() const;
    // -1 when there is none.
    int indexForIdentifier(ABMultiValueIdentifier identifier) const;
    ABMultiValueIdentifier identifierAtIndex(int index) const;
    int firstIndexOfValue(const Id& value) const;
    // The value at the first index whose label equals the label; nil when there is none.
    Id firstValueWithLabel(const Ref<NSString>& label) const;
    // The new entry's identifier, or -1 when the list refused the value (of another kind).
    ABMultiValueIdentifier addValueAndLabel(const Id& value, const Ref<NSString>& label);
    ABMultiValueIdentifier insertValueAndLabelAtIndex(const Id& value, const Ref<NSString>& label, int index);
    bool removeValueAndLabelAtIndex(int index);
    bool replaceValueAtIndex(const Id& value, int index);
    bool replaceLabelAtIndex(const Ref<NSString>& label, int index);
    void removeAllValuesAndLabels();

    Ref<NSArray> encodeToArray() override;
    // Empties the list, then adds the "value" and "label" of each dictionary; entries that the list refuses
    // are left out.
    void decodeFromArray(const Ref<NSArray>& array) override;

    const ABMultiValueRef& multiValueRef() const { return multiValueRef_; }

protected:
    KABMultiValue() = default;

private:
    ABMultiValueRef multiValueRef_;
};
