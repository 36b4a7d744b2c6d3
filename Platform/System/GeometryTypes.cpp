/*
 * Gives points, sizes and rectangles their brace texts. A rectangle nests its origin's text and
 * its size's text, and each number is printed in %g form.
 */
#include "Platform/System/GeometryTypes.h"

#include <cstdio>

namespace {
std::string number(CGFloat value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}
}  // namespace

std::string NSStringFromCGPointText(CGPoint point) { return "{" + number(point.x) + ", " + number(point.y) + "}"; }

std::string NSStringFromCGSizeText(CGSize size) {
    return "{" + number(size.width) + ", " + number(size.height) + "}";
}

std::string NSStringFromCGRectText(CGRect rect) {
    return "{" + NSStringFromCGPointText(rect.origin) + ", " + NSStringFromCGSizeText(rect.size) + "}";
}
