// The description converters to points, sizes, rectangles and affine transforms.
#include "Kestrel/Value/Converter/KValueConvertersFromDictionaryPrivate.h"

#include <string_view>

#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

using kvalue_dictionary::floatEntry;
using kvalue_dictionary::has;

// Each of the four takes a dictionary and gives a boxed point, size, rectangle or affine
// transform.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGPoint, KValueTypeNSDictionary, KValueTypeCGPoint)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGSize, KValueTypeNSDictionary, KValueTypeCGSize)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGRect, KValueTypeNSDictionary, KValueTypeCGRect)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGAffineTransform, KValueTypeNSDictionary,
                         KValueTypeCGAffineTransform)

namespace {
// The rotation about a point: the point moved to the origin, the rotation, and the point moved back.
CGAffineTransform rotationAboutPoint(CGFloat angle, CGPoint p) {
    // Concat(t1, t2) applies t1 first. So p goes to the origin, the rotation leaves the origin in
    // place, and the last step brings it back to p: p itself is a fixed point.
    CGAffineTransform t = CGAffineTransformInvert(CGAffineTransformMakeTranslation(p.x, p.y));
    t = CGAffineTransformConcat(t, CGAffineTransformMakeRotation(angle));
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(p.x, p.y));
}

// Every operand is read whatever the type, with missing ones at floatEntry's default. The make…
// types ignore the base, and the others apply their step after it. "concat" reads
// "concatTransform" from the outer description, not from the operation. A missing or unknown type
// gives the identity even when a base is given.
CGAffineTransform operationTransform(const Ref<NSDictionary>& description, const Ref<NSDictionary>& operation) {
    // The base is the operation's own "transform" entry.
    Id baseEntry = operation->objectForKey("transform");
    CGAffineTransform base = baseEntry ? KValueEntryAffineTransform(baseEntry) : CGAffineTransformIdentity;
    auto type = as<NSString>(operation->objectForKey("type"));
    std::string_view name = type ? std::string_view(type->utf8()) : std::string_view();
    CGFloat tx = floatEntry(operation, "tx"), ty = floatEntry(operation, "ty");
    CGFloat sx = floatEntry(operation, "sx"), sy = floatEntry(operation, "sy");
    CGFloat angle = floatEntry(operation, "angle");
    // With a = d = 1 and b, c as read: x' = x + xProportion·y and y' = yProportion·x + y.
    CGAffineTransform shear{1, floatEntry(operation, "yProportion"), floatEntry(operation, "xProportion"), 1, 0, 0};
    if (name == "invert") return CGAffineTransformInvert(base);
    if (name == "translate") return CGAffineTransformTranslate(base, tx, ty);
    if (name == "makeTranslation") return CGAffineTransformMakeTranslation(tx, ty);
    if (name == "scale") return CGAffineTransformScale(base, sx, sy);
    if (name == "makeScale") return CGAffineTransformMakeScale(sx, sy);
    if (name == "rotate") return CGAffineTransformRotate(base, angle);
    if (name == "makeRotation") return CGAffineTransformMakeRotation(angle);
    if (name == "rotateAboutPoint" || name == "makeRotationAboutPoint") {
        CGAffineTransform rotation = rotationAboutPoint(angle, KValueEntryPoint(operation->objectForKey("point")));
        // rotateAboutPoint applies the base first and the rotation second.
        return name == "rotateAboutPoint" ? CGAffineTransformConcat(base, rotation) : rotation;
    }
    if (name == "xyShear") return CGAffineTransformConcat(base, shear);
    if (name == "makeXYShear") return shear;
    if (name == "concat") {
        return CGAffineTransformConcat(base, KValueEntryAffineTransform(description->objectForKey("concatTransform")));
    }
    return CGAffineTransformIdentity;
}
}  // namespace

Id KValueConverterNSDictionaryToCGPoint::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    // A missing "x" or "y" takes floatEntry's default. A non-dictionary input gives null.
    return d ? NSValue::valueWith(CGPointMake(floatEntry(d, "x"), floatEntry(d, "y"))) : nullptr;
}

Id KValueConverterNSDictionaryToCGSize::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    return d ? NSValue::valueWith(CGSizeMake(floatEntry(d, "width"), floatEntry(d, "height"))) : nullptr;
}

Id KValueConverterNSDictionaryToCGRect::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    // Origin and size go through the entry readers, so each accepts any form those readers accept.
    return NSValue::valueWith(CGRect{KValueEntryPoint(d->objectForKey("origin")), KValueEntrySize(d->objectForKey("size"))});
}

Id KValueConverterNSDictionaryToCGAffineTransform::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    CGAffineTransform t = CGAffineTransformIdentity;
    // The presence of "a" selects the matrix form, and each of the six entries falls back to the
    // identity's value. {"a": 2} gives a = 2, b = c = 0, d = 1, tx = ty = 0: a scale of 2 along x.
    // A dictionary with "b" but no "a" is not read as a matrix.
    if (has(d, "a")) {
        t = {floatEntry(d, "a", t.a), floatEntry(d, "b", t.b), floatEntry(d, "c", t.c),
             floatEntry(d, "d", t.d), floatEntry(d, "tx", t.tx), floatEntry(d, "ty", t.ty)};
    } else if (auto operation = as<NSDictionary>(d->objectForKey("operation"))) {
        t = operationTransform(d, operation);
    }
    // A dictionary with neither "a" nor an "operation" dictionary still gives a boxed identity,
    // not null.
    return NSValue::valueWith(t);
}
