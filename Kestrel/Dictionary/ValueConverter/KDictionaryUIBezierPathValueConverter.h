#pragma once
// Bezier paths: a path itself; an array of building steps applied to an empty path; a dictionary whose
// "createMethod" names one of the path's constructors ("name") with its arguments, and whose optional
// "buildMethods" lists the building steps applied to the made path, in order. Each step is a dictionary
// of "name", one of the path's building methods, and its arguments:
//
//   constructors                                                     arguments
//   "bezierPath"                                                     none
//   "bezierPathWithRect:", "bezierPathWithOvalInRect:"               "rect"
//   "bezierPathWithRoundedRect:cornerRadius:"                        "rect", "cornerRadius"
//   "bezierPathWithRoundedRect:byRoundingCorners:cornerRadii:"       "rect", "corners", "cornerRadii"
//   "bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:"  "center", "radius", "startAngle",
//                                                                    "endAngle", "clockwise"
//   steps
//   "moveToPoint:", "addLineToPoint:"                                "point"
//   "addCurveToPoint:controlPoint1:controlPoint2:"                   "endPoint", "controlPoint1", "controlPoint2"
//   "addQuadCurveToPoint:controlPoint:"                              "endPoint", "controlPoint"
//   "addArcWithCenter:radius:startAngle:endAngle:clockwise:"         as the arc constructor
//   "closePath", "removeAllPoints"                                   none
//   "appendPath:"                                                    "bezierPath" (any path value)
//   "applyTransform:"                                                "transform" (an NSValue of a transform)
//
// Rectangles, points and sizes go through their own converters; numbers are read as floats (angles in
// radians, clockwise as seen on the y-down screen), "corners" as an integer. An argument that is missing,
// does not convert or is not a finite number is zero (the zero transform collapses the path onto the
// origin). An unknown constructor raises KInvalidArgumentException for "createMethod.name", an unknown
// step for "buildMethods..name" after the steps before it have been applied.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/UIKit/UIKitFwd.h"

class KDictionaryUIBezierPathValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUIBezierPathValueConverter, KDictionaryValueConverter)

    // Applies the steps to the path with the path's own building methods.
    void applyBuildMethodsToBezierPath(const Ref<NSArray>& steps, const Ref<UIBezierPath>& path);
    // Applies the steps to a Core Graphics path; it knows every step but "removeAllPoints" and
    // "applyTransform:", which raise as unknown steps do. Arcs turn as they do on a bezier path.
    void applyBuildMethodsToCGPath(const Ref<NSArray>& steps, const CGMutablePathRef& path);

protected:
    KDictionaryUIBezierPathValueConverter() = default;
    void convertValue() override;

private:
    struct Arguments;
};
