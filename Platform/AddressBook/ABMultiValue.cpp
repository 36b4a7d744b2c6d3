/*
 * Keeps labelled value lists: one ABMultiValue holds a type, an ordered vector of entries and the
 * next identifier to hand out, and free functions do all reading and writing. Every list is built
 * by ABMultiValueCreateWithEntries, which checks the type, each value and each identifier before
 * building anything. Lookups answer nil, -1 or kABMultiValueInvalidIdentifier for a nil list or a
 * bad index. Writers change entries_ in place and answer false, changing nothing, when a check
 * fails. Inserts take nextIdentifier_ and advance it, and nothing lowers it, so identifiers within
 * a list stay distinct.
 */
#include "Platform/AddressBook/ABMultiValue.h"

#include <set>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringFormat.h"

K_DEFINE_CLASS(ABMultiValue)

bool ABValueFitsPropertyType(const Id& value, ABPropertyType type) {
    // Takes a single-value type only, so a multi-value type such as 257 falls to the default and
    // fails. Integer and real share one test, so any NSNumber passes for either.
    switch (type) {
        case kABStringPropertyType: return as<NSString>(value) != nullptr;
        case kABIntegerPropertyType:
        case kABRealPropertyType: return as<NSNumber>(value) != nullptr;
        case kABDateTimePropertyType: return as<NSDate>(value) != nullptr;
        case kABDictionaryPropertyType: {
            auto dictionary = as<NSDictionary>(value);
            if (!dictionary) return false;
            for (const auto& [key, item] : *dictionary) {
                if (!as<NSString>(key) || !as<NSString>(item)) return false;
            }
            return true;
        }
        default: return false;
    }
}

namespace {

// The mask bit must be set, the type must not be the bare mask, and the rest must name a known
// single-value type. So 257 and 261 pass, 256 fails, and 262 fails because 262 & ~256 is 6, above
// 5.
bool isMultiValueType(ABPropertyType type) {
    return (type & kABMultiValueMask) && type != kABMultiValueMask &&
           (type & ~kABMultiValueMask) <= kABDictionaryPropertyType;
}

// Clears the mask bit to get the element type (261 gives 5, dictionaries); a nil list fails.
bool fits(const ABMultiValueRef& multiValue, const Id& value) {
    return multiValue && ABValueFitsPropertyType(value, multiValue->propertyType() & ~kABMultiValueMask);
}

// limit is exclusive. Callers pass the count to reach an entry and the count plus one to insert,
// so an insert may append at index == count.
bool inRange(const ABMultiValueRef& multiValue, NSInteger index, size_t limit) {
    return multiValue && index >= 0 && static_cast<size_t>(index) < limit;
}

// Both nil, or equal objects.
bool sameValue(const Id& a, const Id& b) { return a ? a->isEqual(b) : !b; }

// Values are kept as immutable copies, so that a caller's later change of a mutable value changes no list.
Id frozen(const Id& value) { return value ? value->copy() : nullptr; }

}  // namespace

// Identifiers count and order matters, but nextIdentifier_ is not compared. Two lists that differ
// only in the identifier they would hand out next are therefore equal.
bool ABMultiValue::isEqualToObject(const NSObject& other) const {
    const auto* list = as<ABMultiValue>(&other);
    if (!list || list->type_ != type_ || list->entries_.size() != entries_.size()) return false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        const Entry& b = list->entries_[i];
        if (a.identifier != b.identifier || !sameValue(a.label, b.label) || !sameValue(a.value, b.value)) {
            return false;
        }
    }
    return true;
}

Ref<NSString> ABMultiValue::description() const { return NSDescription::describe(*this); }

void ABMultiValue::appendDescription(NSDescription::Text& out, int) const {
    // Entry by entry, so that a bounded text stops at its bound.
    out.append("ABMultiValue (");
    for (size_t i = 0; i < entries_.size() && !out.isFull(); ++i) {
        NSFormatAppend(out, "%d: %@ = %@; ", entries_[i].identifier, entries_[i].label, entries_[i].value);
    }
    out.append(")");
}

ABMultiValueRef ABMultiValueCreateWithEntries(ABPropertyType type, std::vector<ABMultiValue::Entry> entries,
                                              ABMultiValueIdentifier nextIdentifier) {
    // Identifiers must lie in 0..nextIdentifier-1, so a negative nextIdentifier is refused even
    // with no entries.
    if (!isMultiValueType(type) || nextIdentifier < 0) return nullptr;
    // A repeated identifier makes insert answer false in .second, which rejects the whole list.
    std::set<ABMultiValueIdentifier> seen;
    for (ABMultiValue::Entry& entry : entries) {
        if (!ABValueFitsPropertyType(entry.value, type & ~kABMultiValueMask) || entry.identifier < 0 ||
            entry.identifier >= nextIdentifier || !seen.insert(entry.identifier).second) {
            return nullptr;
        }
        // entries arrived by value, so freezing values and labels in place touches only this
        // function's vector.
        entry.value = frozen(entry.value);
        if (entry.label) entry.label = as<NSString>(entry.label->copy());
    }
    auto multiValue = make<ABMultiValue>();
    multiValue->type_ = type;
    multiValue->entries_ = std::move(entries);
    multiValue->nextIdentifier_ = nextIdentifier;
    return multiValue;
}

// The first added entry gets identifier 0; a type that is not a multi-value type yields nil.
ABMutableMultiValueRef ABMultiValueCreateMutable(ABPropertyType type) { return ABMultiValueCreateWithEntries(type, {}, 0); }

ABMutableMultiValueRef ABMultiValueCreateMutableCopy(const ABMultiValueRef& multiValue) {
    if (!multiValue) return nullptr;
    // Identifiers and nextIdentifier pass through unchanged, so each entry keeps its identifier in
    // the copy, while values and labels are checked and copied again.
    return ABMultiValueCreateWithEntries(multiValue->propertyType(), multiValue->entries(), multiValue->nextIdentifier());
}

ABPropertyType ABMultiValueGetPropertyType(const ABMultiValueRef& multiValue) {
    return multiValue ? multiValue->propertyType() : kABInvalidPropertyType;
}

NSInteger ABMultiValueGetCount(const ABMultiValueRef& multiValue) {
    return multiValue ? static_cast<NSInteger>(multiValue->entries().size()) : 0;
}

Ref<NSString> ABMultiValueCopyLabelAtIndex(const ABMultiValueRef& multiValue, NSInteger index) {
    if (!inRange(multiValue, index, multiValue ? multiValue->entries().size() : 0)) return nullptr;
    return multiValue->entries()[static_cast<size_t>(index)].label;
}

Id ABMultiValueCopyValueAtIndex(const ABMultiValueRef& multiValue, NSInteger index) {
    if (!inRange(multiValue, index, multiValue ? multiValue->entries().size() : 0)) return nullptr;
    return multiValue->entries()[static_cast<size_t>(index)].value;
}

// A nil list yields an empty array, not nil; values come in entry order.
Ref<NSArray> ABMultiValueCopyArrayOfAllValues(const ABMultiValueRef& multiValue) {
    auto values = NSMutableArray::array();
    if (multiValue) {
        for (const auto& entry : multiValue->entries()) values->addObject(entry.value);
    }
    return values;
}

// Identifiers are distinct within a list, so the first match is the only one.
NSInteger ABMultiValueGetIndexForIdentifier(const ABMultiValueRef& multiValue, ABMultiValueIdentifier identifier) {
    if (!multiValue) return -1;
    const auto& entries = multiValue->entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].identifier == identifier) return static_cast<NSInteger>(i);
    }
    return -1;
}

ABMultiValueIdentifier ABMultiValueGetIdentifierAtIndex(const ABMultiValueRef& multiValue, NSInteger index) {
    if (!inRange(multiValue, index, multiValue ? multiValue->entries().size() : 0)) return kABMultiValueInvalidIdentifier;
    return multiValue->entries()[static_cast<size_t>(index)].identifier;
}

NSInteger ABMultiValueGetFirstIndexOfValue(const ABMultiValueRef& multiValue, const Id& value) {
    if (!multiValue) return -1;
    const auto& entries = multiValue->entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (sameValue(entries[i].value, value)) return static_cast<NSInteger>(i);
    }
    return -1;
}

bool ABMultiValueAddValueAndLabel(const ABMutableMultiValueRef& multiValue, const Id& value, const Ref<NSString>& label,
                                  ABMultiValueIdentifier* outIdentifier) {
    // Appends by inserting at the current count. For a nil list the count is 0, and the insert
    // then fails at its type check.
    return ABMultiValueInsertValueAndLabelAtIndex(multiValue, value, label, ABMultiValueGetCount(multiValue),
                                                  outIdentifier);
}

bool ABMultiValueInsertValueAndLabelAtIndex(const ABMutableMultiValueRef& multiValue, const Id& value,
                                            const Ref<NSString>& label, NSInteger index,
                                            ABMultiValueIdentifier* outIdentifier) {
    // fits must stay first. It fails for a nil list, and the || stops before inRange dereferences
    // multiValue for its limit. At INT32_MAX no entry is added, so the increment below cannot
    // overflow.
    if (!fits(multiValue, value) || !inRange(multiValue, index, multiValue->entries_.size() + 1) ||
        multiValue->nextIdentifier_ == INT32_MAX) {
        return false;
    }
    // Postfix: with nextIdentifier_ at 4, the entry gets 4 and the counter becomes 5.
    ABMultiValueIdentifier identifier = multiValue->nextIdentifier_++;
    multiValue->entries_.insert(multiValue->entries_.begin() + index,
                                {identifier, label ? as<NSString>(label->copy()) : nullptr, frozen(value)});
    if (outIdentifier) *outIdentifier = identifier;
    return true;
}

bool ABMultiValueRemoveValueAndLabelAtIndex(const ABMutableMultiValueRef& multiValue, NSInteger index) {
    if (!inRange(multiValue, index, multiValue ? multiValue->entries_.size() : 0)) return false;
    // nextIdentifier_ is left alone, so a removed identifier is not handed out again.
    multiValue->entries_.erase(multiValue->entries_.begin() + index);
    return true;
}

bool ABMultiValueReplaceValueAtIndex(const ABMutableMultiValueRef& multiValue, const Id& value, NSInteger index) {
    // Same check order as insert, for the same reason; the entry keeps its identifier and label.
    if (!fits(multiValue, value) || !inRange(multiValue, index, multiValue->entries_.size())) return false;
    multiValue->entries_[static_cast<size_t>(index)].value = frozen(value);
    return true;
}

bool ABMultiValueReplaceLabelAtIndex(const ABMutableMultiValueRef& multiValue, const Ref<NSString>& label,
                                     NSInteger index) {
    // Labels get no type check, and nil clears one; identifier and value stay.
    if (!inRange(multiValue, index, multiValue ? multiValue->entries_.size() : 0)) return false;
    multiValue->entries_[static_cast<size_t>(index)].label = label ? as<NSString>(label->copy()) : nullptr;
    return true;
}
