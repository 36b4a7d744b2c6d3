/*
 * Turns C++ numbers, booleans, text and objects into Foundation objects, and builds mutable arrays
 * and dictionaries from brace lists of them. Each ns overload calls the NSNumber factory for its
 * exact argument type. Each NSLiteral constructor runs its value through ns, so a list can mix
 * element types and still end up as one kind, Id. nsarray and nsdict reserve the list's size and
 * then add the elements in list order.
 */
#include "Platform/Foundation/NSLiterals.h"

#include "Platform/Foundation/NSString.h"

// Overloads are chosen by the exact argument type: 5 is int and goes to numberWithInt, 5L goes to
// numberWithInteger, and 2.5 goes to numberWithDouble.
Ref<NSNumber> ns(bool value) { return NSNumber::numberWithBool(value); }
Ref<NSNumber> ns(int value) { return NSNumber::numberWithInt(value); }
Ref<NSNumber> ns(long value) { return NSNumber::numberWithInteger(value); }
Ref<NSNumber> ns(long long value) { return NSNumber::numberWithLongLong(value); }
Ref<NSNumber> ns(unsigned value) { return NSNumber::numberWithUnsignedInt(value); }
Ref<NSNumber> ns(unsigned long value) { return NSNumber::numberWithUnsignedInteger(value); }
Ref<NSNumber> ns(unsigned long long value) { return NSNumber::numberWithUnsignedLongLong(value); }
Ref<NSNumber> ns(float value) { return NSNumber::numberWithFloat(value); }
Ref<NSNumber> ns(double value) { return NSNumber::numberWithDouble(value); }

// The text constructors use the ns overloads for text declared in NSString.h.
NSLiteral::NSLiteral(const char* value) : object(ns(value)) {}
NSLiteral::NSLiteral(const std::string& value) : object(ns(value)) {}
NSLiteral::NSLiteral(bool value) : object(ns(value)) {}
NSLiteral::NSLiteral(int value) : object(ns(value)) {}
NSLiteral::NSLiteral(long value) : object(ns(value)) {}
NSLiteral::NSLiteral(long long value) : object(ns(value)) {}
NSLiteral::NSLiteral(unsigned value) : object(ns(value)) {}
NSLiteral::NSLiteral(unsigned long value) : object(ns(value)) {}
NSLiteral::NSLiteral(float value) : object(ns(value)) {}
NSLiteral::NSLiteral(double value) : object(ns(value)) {}

Ref<NSMutableArray> nsarray(std::initializer_list<NSLiteral> elements) {
    auto array = NSMutableArray::arrayWithCapacity(elements.size());
    // Each element goes through addObject, so a literal holding a null Ref meets addObject's nil
    // check.
    for (const NSLiteral& e : elements) array->addObject(e.object);
    return array;
}

Ref<NSMutableDictionary> nsdict(std::initializer_list<std::pair<NSLiteral, NSLiteral>> entries) {
    auto dictionary = NSMutableDictionary::dictionaryWithCapacity(entries.size());
    // Each pair is written key first, but setObjectForKey takes the value first, hence the swapped
    // order here.
    for (const auto& [key, value] : entries) dictionary->setObjectForKey(value.object, key.object);
    return dictionary;
}
