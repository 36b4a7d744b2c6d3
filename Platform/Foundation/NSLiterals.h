#pragma once
// The short literals of numbers and collections (text literals, ns("text"), are in NSString.h):
//   ns(5), ns(2.5), ns(true), nsarray({1, "two", ns(3.0)}), nsdict({{"key", "value"}, {"n", 1}}).

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"

Ref<NSNumber> ns(bool value);
Ref<NSNumber> ns(int value);
Ref<NSNumber> ns(long value);
Ref<NSNumber> ns(long long value);
Ref<NSNumber> ns(unsigned value);
Ref<NSNumber> ns(unsigned long value);
Ref<NSNumber> ns(unsigned long long value);
Ref<NSNumber> ns(float value);
Ref<NSNumber> ns(double value);

// One element of a collection literal: an object, text, a number or a boolean.
struct NSLiteral {
    Id object;
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    NSLiteral(const Ref<T>& value) : object(value) {}
    NSLiteral(const char* value);
    NSLiteral(const std::string& value);
    NSLiteral(bool value);
    NSLiteral(int value);
    NSLiteral(long value);
    NSLiteral(long long value);
    NSLiteral(unsigned value);
    NSLiteral(unsigned long value);
    NSLiteral(float value);
    NSLiteral(double value);
};

// Mutable, so that tests and configuration code can build and then change them.
Ref<NSMutableArray> nsarray(std::initializer_list<NSLiteral> elements);
Ref<NSMutableDictionary> nsdict(std::initializer_list<std::pair<NSLiteral, NSLiteral>> entries);
