/*
 * Builds bezier paths from configuration values. convertValue passes paths through, applies a bare
 * array of steps to a new empty path, or makes a path from a dictionary's "createMethod" with
 * Arguments::createPath and then applies its "buildMethods". All arguments are read by the
 * Arguments helpers, which turn missing, unconvertible or non-finite values into zero, so no step
 * receives NaN or infinity. applyBuildMethodsToCGPath reads the same step dictionaries into a Core
 * Graphics path, sharing those readers and the Arc reading. Steps run in array order and change
 * the path in place, so an unknown step raises after earlier steps have already changed it.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIBezierPathValueConverter.h"

#include <cmath>

#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIBezierPath.h"

K_DEFINE_CLASS(KDictionaryUIBezierPathValueConverter)

namespace {

// A step that is not a dictionary reads every argument as absent, so it behaves like a dictionary
// with no keys.
Id argument(const Ref<NSDictionary>& step, const char* key) { return step ? step->objectForKey(key) : nullptr; }

// An exact string match; a nil or non-string name matches no method, which sends the step to the
// unknown-name branch.
bool named(const Ref<NSString>& name, const char* text) { return name && name->isEqualToString(text); }

// The arguments of an arc, read the same way by the constructor and both step appliers.
struct Arc {
    CGPoint center;
    CGFloat radius, startAngle, endAngle;
    // Taken as written in the configuration; the Core Graphics applier inverts it.
    bool clockwise;
};

}  // namespace

// The readings of the arguments (a member, for the converter's number readings).
struct KDictionaryUIBezierPathValueConverter::Arguments {
    static CGFloat number(const Ref<NSDictionary>& step, const char* key) {
        CGFloat value = floatValueOf(argument(step, key));
        // Infinities and NaN would make arcs without end; they read as zero, like any unfitting argument.
        return std::isfinite(value) ? value : 0;
    }
    static bool flag(const Ref<NSDictionary>& step, const char* key) { return boolValueOf(argument(step, key)); }
    // The signed reading is cast to NSUInteger, so a negative "corners" value wraps to a large
    // unsigned mask.
    static NSUInteger integer(const Ref<NSDictionary>& step, const char* key) {
        return static_cast<NSUInteger>(integerValueOf(argument(step, key)));
    }
    static CGPoint point(const Ref<NSDictionary>& step, const char* key) {
        // The point converter accepts the entry's own forms; a failed conversion or a non-finite
        // coordinate in either axis gives the origin, not a partly kept point.
        auto value = convertValueToValueOfType<NSValue>(argument(step, key), KDictionaryValueTypeCGPoint);
        CGPoint point = value ? value->CGPointValue() : CGPointZero;
        return std::isfinite(point.x) && std::isfinite(point.y) ? point : CGPointZero;
    }
    static CGSize size(const Ref<NSDictionary>& step, const char* key) {
        auto value = convertValueToValueOfType<NSValue>(argument(step, key), KDictionaryValueTypeCGSize);
        CGSize size = value ? value->CGSizeValue() : CGSizeZero;
        return std::isfinite(size.width) && std::isfinite(size.height) ? size : CGSizeZero;
    }
    static CGRect rect(const Ref<NSDictionary>& step, const char* key) {
        auto value = convertValueToValueOfType<NSValue>(argument(step, key), KDictionaryValueTypeCGRect);
        CGRect rect = value ? value->CGRectValue() : CGRectZero;
        // One bad field discards the whole rectangle: {{0, 0}, {inf, 10}} becomes CGRectZero.
        bool finite = std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) &&
                      std::isfinite(rect.size.width) && std::isfinite(rect.size.height);
        return finite ? rect : CGRectZero;
    }
    static Arc arc(const Ref<NSDictionary>& step) {
        // The initializer order must match the field order of Arc: center, radius, startAngle,
        // endAngle, clockwise.
        return {point(step, "center"), number(step, "radius"), number(step, "startAngle"), number(step, "endAngle"),
                flag(step, "clockwise")};
    }
    static Ref<UIBezierPath> path(const Ref<NSDictionary>& step, const char* key) {
        // The argument goes through the whole bezier-path converter again, so an appended path may
        // itself be a step array or a createMethod dictionary; nil when it does not convert.
        return convertValueToValueOfType<UIBezierPath>(argument(step, key), KDictionaryValueTypeUIBezierPath);
    }
    // The path of the named constructor; nil for a name that is none of them.
    static Ref<UIBezierPath> createPath(const Ref<NSString>& name, const Ref<NSDictionary>& create) {
        if (named(name, "bezierPath")) return UIBezierPath::bezierPath();
        if (named(name, "bezierPathWithRect:")) return UIBezierPath::bezierPathWithRect(rect(create, "rect"));
        if (named(name, "bezierPathWithOvalInRect:")) {
            return UIBezierPath::bezierPathWithOvalInRect(rect(create, "rect"));
        }
        if (named(name, "bezierPathWithRoundedRect:cornerRadius:")) {
            return UIBezierPath::bezierPathWithRoundedRect(rect(create, "rect"),
                                                           number(create, "cornerRadius"));
        }
        if (named(name, "bezierPathWithRoundedRect:byRoundingCorners:cornerRadii:")) {
            // "corners" is read as an integer mask and "cornerRadii" as a size, each zero when
            // absent.
            return UIBezierPath::bezierPathWithRoundedRect(rect(create, "rect"), integer(create, "corners"),
                                                           size(create, "cornerRadii"));
        }
        if (named(name, "bezierPathWithArcCenter:radius:startAngle:endAngle:clockwise:")) {
            Arc a = arc(create);
            return UIBezierPath::bezierPathWithArcCenter(a.center, a.radius, a.startAngle, a.endAngle, a.clockwise);
        }
        // convertValue turns this nil into the "createMethod.name" exception.
        return nullptr;
    }
};

void KDictionaryUIBezierPathValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<UIBezierPath>()) return setConvertedValue(value);
    // An array is taken as steps alone, applied to the empty path that bezierPath() starts.
    if (auto steps = as<NSArray>(value)) {
        auto path = UIBezierPath::bezierPath();
        applyBuildMethodsToBezierPath(steps, path);
        return setConvertedValue(path);
    }
    auto description = as<NSDictionary>(value);
    if (!description) return;

    // A missing or non-dictionary "createMethod" leaves the name nil, so createPath gives nil and
    // the check below raises.
    auto create = as<NSDictionary>(description->objectForKey("createMethod"));
    Id nameEntry = create ? create->objectForKey("name") : nullptr;
    Ref<UIBezierPath> path = Arguments::createPath(as<NSString>(nameEntry), create);
    // The final argument is the condition: the exception is thrown only when path is nil,
    // reporting the raw name entry, so setConvertedValue is never reached with a nil path.
    KInvalidArgumentException::throwExceptionWithArgumentName("createMethod.name", nameEntry, this, "convertValue",
                                                              nullptr, path != nullptr);
    if (Id buildMethods = description->objectForKey("buildMethods")) {
        // Every path of this platform adds arcs itself, so the steps always go to the bezier path.
        auto steps = convertValueToValueOfType<NSArray>(buildMethods, KDictionaryValueTypeNSArray);
        if (steps) applyBuildMethodsToBezierPath(steps, path);
    }
    setConvertedValue(path);
}

void KDictionaryUIBezierPathValueConverter::applyBuildMethodsToBezierPath(const Ref<NSArray>& steps,
                                                                          const Ref<UIBezierPath>& path) {
    // Each name is tried against the known methods in a fixed order; the first match wins.
    for (const Id& entry : *steps) {
        auto step = as<NSDictionary>(entry);
        Id nameEntry = argument(step, "name");
        auto name = as<NSString>(nameEntry);
        if (named(name, "moveToPoint:")) {
            path->moveToPoint(Arguments::point(step, "point"));
        } else if (named(name, "addLineToPoint:")) {
            path->addLineToPoint(Arguments::point(step, "point"));
        } else if (named(name, "addCurveToPoint:controlPoint1:controlPoint2:")) {
            path->addCurveToPoint(Arguments::point(step, "endPoint"), Arguments::point(step, "controlPoint1"),
                                  Arguments::point(step, "controlPoint2"));
        } else if (named(name, "addQuadCurveToPoint:controlPoint:")) {
            path->addQuadCurveToPoint(Arguments::point(step, "endPoint"), Arguments::point(step, "controlPoint"));
        } else if (named(name, "addArcWithCenter:radius:startAngle:endAngle:clockwise:")) {
            Arc arc = Arguments::arc(step);
            path->addArcWithCenter(arc.center, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise);
        } else if (named(name, "closePath")) {
            path->closePath();
        } else if (named(name, "removeAllPoints")) {
            path->removeAllPoints();
        } else if (named(name, "appendPath:")) {
            path->appendPath(Arguments::path(step, "bezierPath"));
        } else if (named(name, "applyTransform:")) {
            auto transform = as<NSValue>(argument(step, "transform"));
            // Without a value holding a transform, the all-zero transform applies.
            bool given = transform && transform->holds<CGAffineTransform>();
            path->applyTransform(given ? transform->get<CGAffineTransform>() : CGAffineTransform{0, 0, 0, 0, 0, 0});
        } else {
            // Raising ends the loop at once; convertValue then never reaches setConvertedValue, so
            // the partly built path is not stored.
            KInvalidArgumentException::exceptionWithArgumentName("buildMethods..name", nameEntry, this,
                                                                 "applyBuildMethods:toBezierPath:", nullptr)
                .raise();
        }
    }
}

// The same argument readers as the bezier applier; each call passes no transform, so coordinates
// go in as read.
void KDictionaryUIBezierPathValueConverter::applyBuildMethodsToCGPath(const Ref<NSArray>& steps,
                                                                      const CGMutablePathRef& path) {
    for (const Id& entry : *steps) {
        auto step = as<NSDictionary>(entry);
        Id nameEntry = argument(step, "name");
        auto name = as<NSString>(nameEntry);
        if (named(name, "moveToPoint:")) {
            CGPoint p = Arguments::point(step, "point");
            CGPathMoveToPoint(path, nullptr, p.x, p.y);
        } else if (named(name, "addLineToPoint:")) {
            CGPoint p = Arguments::point(step, "point");
            CGPathAddLineToPoint(path, nullptr, p.x, p.y);
        } else if (named(name, "addCurveToPoint:controlPoint1:controlPoint2:")) {
            CGPoint end = Arguments::point(step, "endPoint"), c1 = Arguments::point(step, "controlPoint1"),
                    c2 = Arguments::point(step, "controlPoint2");
            // Core Graphics takes the control points first and the end point last, the reverse of
            // the bezier method's argument order.
            CGPathAddCurveToPoint(path, nullptr, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
        } else if (named(name, "addQuadCurveToPoint:controlPoint:")) {
            CGPoint end = Arguments::point(step, "endPoint"), control = Arguments::point(step, "controlPoint");
            // As with cubic curves, the control point comes before the end point here.
            CGPathAddQuadCurveToPoint(path, nullptr, control.x, control.y, end.x, end.y);
        } else if (named(name, "addArcWithCenter:radius:startAngle:endAngle:clockwise:")) {
            // Clockwise on the y-down screen is the opposite sense of the path functions' clockwise; the arc
            // keeps its place (no mirroring of its geometry).
            Arc arc = Arguments::arc(step);
            CGPathAddArc(path, nullptr, arc.center.x, arc.center.y, arc.radius, arc.startAngle, arc.endAngle,
                         !arc.clockwise);
        } else if (named(name, "closePath")) {
            CGPathCloseSubpath(path);
        } else if (named(name, "appendPath:")) {
            Ref<UIBezierPath> other = Arguments::path(step, "bezierPath");
            // Unlike the bezier applier, an appended path that converts to nothing is skipped
            // instead of being passed on.
            if (other) CGPathAddPath(path, nullptr, other->CGPath());
        } else {
            // Any unmatched name raises here, including "removeAllPoints" and "applyTransform:",
            // which the bezier applier accepts.
            KInvalidArgumentException::exceptionWithArgumentName("buildMethods..name", nameEntry, this,
                                                                 "applyBuildMethods:toCGPath:", nullptr)
                .raise();
        }
    }
}
