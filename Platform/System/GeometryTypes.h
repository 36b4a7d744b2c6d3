#pragma once
// Points, sizes and rectangles as plain values, with their brace texts. They sit below Foundation so that
// boxed values (NSValue) and every floor above can hold them; the geometry functions of the platform are
// in Platform/CoreGraphics/CGGeometry.h. CGFloat is a 32-bit float, as on the devices the system was made
// for.

#include <string>

using CGFloat = float;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return {width, height}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return {{x, y}, {width, height}}; }

// The platform's brace texts: "{1, 2}", "{3, 4}", "{{1, 2}, {3, 4}}".
std::string NSStringFromCGPointText(CGPoint point);
std::string NSStringFromCGSizeText(CGSize size);
std::string NSStringFromCGRectText(CGRect rect);
