/*
 * Gathers every Foundation header into one include and adds the literal helpers. The ns overloads
 * turn C++ scalars into NSNumber. NSLiteral converts any single element implicitly, and nsarray
 * and nsdict build mutable collections from brace lists of such elements.
 */
#pragma once
// Everything of the Foundation stand-in, and the short literal helpers:
//   ns("text"), ns(5), ns(2.5), ns(true), nsarray({1, "two", ns(3.0)}), nsdict({{"key", "value"}, {"n", 1}}).

#include <initializer_list>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/ISO8601DateFormatter.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDateFormatter.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSIndexPath.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSStream.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/System/PlatformClock.h"

// One overload per scalar type, so each literal reaches the NSNumber factory of its exact type:
// ns(5) calls numberWithInt, ns(5L) numberWithInteger, and ns(true) numberWithBool rather than
// converting to int.
inline Ref<NSNumber> ns(bool value) { return NSNumber::numberWithBool(value); }
inline Ref<NSNumber> ns(int value) { return NSNumber::numberWithInt(value); }
inline Ref<NSNumber> ns(long value) { return NSNumber::numberWithInteger(value); }
inline Ref<NSNumber> ns(long long value) { return NSNumber::numberWithLongLong(value); }
inline Ref<NSNumber> ns(unsigned value) { return NSNumber::numberWithUnsignedInt(value); }
inline Ref<NSNumber> ns(unsigned long value) { return NSNumber::numberWithUnsignedInteger(value); }
inline Ref<NSNumber> ns(unsigned long long value) { return NSNumber::numberWithUnsignedLongLong(value); }
// ns(2.5f) keeps a float; ns(2.5) is a double.
inline Ref<NSNumber> ns(float value) { return NSNumber::numberWithFloat(value); }
inline Ref<NSNumber> ns(double value) { return NSNumber::numberWithDouble(value); }

// One element of a collection literal: an object, text, a number or a boolean.
struct NSLiteral {
    // The converted object that every constructor fills; the collection builders add it as it is.
    Id object;
    // Constrained to NSObject subclasses, so a Ref to any of them becomes the element itself with
    // no further conversion.
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    NSLiteral(const Ref<T>& value) : object(value) {}
    // An exact match for string literals, which would otherwise convert to bool by the standard
    // pointer conversion and become a number.
    NSLiteral(const char* value) : object(ns(value)) {}
    NSLiteral(const std::string& value) : object(ns(value)) {}
    NSLiteral(bool value) : object(ns(value)) {}
    // The constructors are not explicit, so a brace list can mix kinds: {1, "two", ns(3.0)} gives
    // an NSNumber, an NSString and an NSNumber.
    NSLiteral(int value) : object(ns(value)) {}
    NSLiteral(long value) : object(ns(value)) {}
    NSLiteral(long long value) : object(ns(value)) {}
    NSLiteral(unsigned value) : object(ns(value)) {}
    NSLiteral(unsigned long value) : object(ns(value)) {}
    NSLiteral(float value) : object(ns(value)) {}
    NSLiteral(double value) : object(ns(value)) {}
};

// Mutable, so that tests and configuration code can build and then change them.
inline Ref<NSMutableArray> nsarray(std::initializer_list<NSLiteral> elements) {
    // Sized to the list up front; elements keep the list's order.
    auto array = NSMutableArray::arrayWithCapacity(elements.size());
    for (const NSLiteral& e : elements) array->addObject(e.object);
    return array;
}

inline Ref<NSMutableDictionary> nsdict(std::initializer_list<std::pair<NSLiteral, NSLiteral>> entries) {
    auto dictionary = NSMutableDictionary::dictionaryWithCapacity(entries.size());
    // setObjectForKey takes the value first: nsdict({{"n", 1}}) sets NSNumber 1 under the NSString
    // key "n".
    for (const auto& [key, value] : entries) dictionary->setObjectForKey(value.object, key.object);
    return dictionary;
}

// Makes the records of the Foundation classes so that NSClassFromString finds them.
void registerFoundationClasses();
