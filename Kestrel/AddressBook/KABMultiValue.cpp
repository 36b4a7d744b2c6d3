/*
 * Wraps a platform multi-value, a list of labelled values with identifiers, and forwards index,
 * identifier and edit calls to it. The helpers allLabels, firstValueWithLabel,
 * removeAllValuesAndLabels and encodeToArray loop from index 0 to count(). Decoding empties the
 * list first and then appends each acceptable entry in array order.
 */
#include "Kestrel/AddressBook/KABMultiValue.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KABMultiValue)

Ref<KABMultiValue> KABMultiValue::multiValueWithMultiValueRef(const ABMultiValueRef& multiValueRef) {
    auto multiValue = make<KABMultiValue>();
    multiValue->initWithMultiValueRef(multiValueRef);
    return multiValue;
}

Ref<KABMultiValue> KABMultiValue::multiValueWithPropertyType(ABPropertyType propertyType) {
    auto multiValue = make<KABMultiValue>();
    multiValue->initWithPropertyType(propertyType);
    return multiValue;
}

void KABMultiValue::initWithMultiValueRef(const ABMultiValueRef& multiValueRef) { multiValueRef_ = multiValueRef; }

void KABMultiValue::initWithPropertyType(ABPropertyType propertyType) {
    multiValueRef_ = ABMultiValueCreateMutable(propertyType);
}

ABPropertyType KABMultiValue::propertyType() const { return ABMultiValueGetPropertyType(multiValueRef_); }

// The platform count is narrowed to int, the index type this class uses throughout.
int KABMultiValue::count() const { return static_cast<int>(ABMultiValueGetCount(multiValueRef_)); }

Ref<NSString> KABMultiValue::labelAtIndex(int index) const { return ABMultiValueCopyLabelAtIndex(multiValueRef_, index); }

Id KABMultiValue::valueAtIndex(int index) const { return ABMultiValueCopyValueAtIndex(multiValueRef_, index); }

Ref<NSArray> KABMultiValue::allValues() const { return ABMultiValueCopyArrayOfAllValues(multiValueRef_); }

Ref<NSArray> KABMultiValue::allLabels() const {
    auto labels = NSMutableArray::array();
    for (int i = 0, n = count(); i < n; ++i) {
        Ref<NSString> label = labelAtIndex(i);
        // NSNull keeps the labels aligned with value indexes; for example, entries labelled
        // "home", none and "work" give ["home", null, "work"].
        labels->addObject(label ? Id(label) : Id(NSNull::null()));
    }
    return labels;
}

int KABMultiValue::indexForIdentifier(ABMultiValueIdentifier identifier) const {
    return static_cast<int>(ABMultiValueGetIndexForIdentifier(multiValueRef_, identifier));
}

ABMultiValueIdentifier KABMultiValue::identifierAtIndex(int index) const {
    return ABMultiValueGetIdentifierAtIndex(multiValueRef_, index);
}

int KABMultiValue::firstIndexOfValue(const Id& value) const {
    return static_cast<int>(ABMultiValueGetFirstIndexOfValue(multiValueRef_, value));
}

Id KABMultiValue::firstValueWithLabel(const Ref<NSString>& label) const {
    // A linear scan: a nil label matches the first unlabelled entry, and otherwise label equality
    // decides.
    for (int i = 0, n = count(); i < n; ++i) {
        Ref<NSString> own = labelAtIndex(i);
        if (own ? own->isEqual(label) : !label) return valueAtIndex(i);
    }
    return nullptr;
}

ABMultiValueIdentifier KABMultiValue::addValueAndLabel(const Id& value, const Ref<NSString>& label) {
    // Appending is inserting at index count(); with 3 entries, the new one lands at index 3.
    return insertValueAndLabelAtIndex(value, label, count());
}

ABMultiValueIdentifier KABMultiValue::insertValueAndLabelAtIndex(const Id& value, const Ref<NSString>& label, int index) {
    // Starts as the invalid identifier, so a refused insertion returns it whatever the
    // out-parameter holds.
    ABMultiValueIdentifier identifier = kABMultiValueInvalidIdentifier;
    return ABMultiValueInsertValueAndLabelAtIndex(multiValueRef_, value, label, index, &identifier)
               ? identifier
               : kABMultiValueInvalidIdentifier;
}

bool KABMultiValue::removeValueAndLabelAtIndex(int index) {
    return ABMultiValueRemoveValueAndLabelAtIndex(multiValueRef_, index);
}

bool KABMultiValue::replaceValueAtIndex(const Id& value, int index) {
    return ABMultiValueReplaceValueAtIndex(multiValueRef_, value, index);
}

bool KABMultiValue::replaceLabelAtIndex(const Ref<NSString>& label, int index) {
    return ABMultiValueReplaceLabelAtIndex(multiValueRef_, label, index);
}

void KABMultiValue::removeAllValuesAndLabels() {
    while (count() > 0) removeValueAndLabelAtIndex(count() - 1);
}

Ref<NSArray> KABMultiValue::encodeToArray() {
    auto array = NSMutableArray::array();
    for (int i = 0, n = count(); i < n; ++i) {
        auto entry = NSMutableDictionary::dictionary();
        // An unlabelled entry has no "label" key at all, which decodeFromArray reads back as no
        // label.
        if (Ref<NSString> label = labelAtIndex(i)) entry->setObjectForKey(label, "label");
        entry->setObjectForKey(valueAtIndex(i), "value");
        array->addObject(entry);
    }
    return array;
}

void KABMultiValue::decodeFromArray(const Ref<NSArray>& array) {
    // The list is emptied even when the array is nil, so decoding nil leaves it empty.
    removeAllValuesAndLabels();
    if (!array) return;
    for (const Id& object : *array) {
        auto entry = as<NSDictionary>(object);
        Id label = entry ? entry->objectForKey("label") : nullptr;
        // Entries that are not dictionaries, or whose label is present but is not a string, are
        // skipped without error, and later entries are still read.
        if (!entry || (label && !as<NSString>(label))) continue;
        // The identifier returned is ignored, so a value the list refuses is dropped without a
        // trace.
        addValueAndLabel(entry->objectForKey("value"), as<NSString>(label));
    }
}
