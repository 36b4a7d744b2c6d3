/*
 * Helpers the harnesses use to compare values, print them and split an input. fuzzEqualValues
 * compares trees: nil equals only nil, dates match within a tolerance, arrays compare in order,
 * dictionaries by the first one's keys, and numbers keep booleans apart. fuzzText cuts a
 * description to 400 bytes. fuzzTextOrPropertyList reads from the third byte on, as UTF-8 text or
 * as a property list depending on the second byte's parity.
 */
#include "fuzz/harnesses/FuzzValues.h"

#include <cmath>

#include "Platform/Foundation/Foundation.h"

bool fuzzEqualValues(const Id& a, const Id& b, double dateTolerance) {
    if (!a || !b) return a == b;
    if (auto first = as<NSDate>(a)) {
        auto second = as<NSDate>(b);
        if (!second) return false;
        double x = first->timeIntervalSince1970(), y = second->timeIntervalSince1970();
        if (x == y || (std::isnan(x) && std::isnan(y))) return true;
        // The tolerance grows with magnitude: at x = 1e9 seconds the relative term is 1e-6, so
        // even with dateTolerance 0, dates 1e-6 seconds apart compare equal.
        return std::fabs(x - y) <= std::max(dateTolerance, std::fabs(x) * 1e-15);
    }
    if (auto first = as<NSArray>(a)) {
        auto second = as<NSArray>(b);
        if (!second || first->count() != second->count()) return false;
        for (NSUInteger i = 0; i < first->count(); ++i) {
            if (!fuzzEqualValues(first->objectAtIndex(i), second->objectAtIndex(i), dateTolerance)) return false;
        }
        return true;
    }
    if (auto first = as<NSDictionary>(a)) {
        auto second = as<NSDictionary>(b);
        // Equal counts, plus every key of the first found with an equal value in the second, make
        // the key sets equal; a missing key gives nil, which fails against a present value.
        if (!second || first->count() != second->count()) return false;
        for (const auto& [key, value] : *first) {
            if (!fuzzEqualValues(value, second->objectForKey(key), dateTolerance)) return false;
        }
        return true;
    }
    if (auto first = as<NSNumber>(a)) {
        auto second = as<NSNumber>(b);
        return second && first->isBoolean() == second->isBoolean() && first->isEqual(second);
    }
    return a->isEqual(b);
}

std::string fuzzText(const Id& object) {
    if (!object) return "nil";
    std::string text = object->description()->utf8();
    return text.size() > 400 ? text.substr(0, 400) + "..." : text;
}

Id fuzzTextOrPropertyList(const uint8_t* data, size_t size) {
    if (size < 2) return nullptr;
    if (data[1] % 2 == 0) return NSString::stringWithBytes(data + 2, size - 2, NSUTF8StringEncoding);
    return NSPropertyListSerialization::propertyListWithData(NSData::dataWithBytes(data + 2, size - 2),
                                                             NSPropertyListImmutable, nullptr, nullptr);
}
