// Layer values by key path ("position.x", "transform.rotation", "bounds.size"), as objects.

#include "Platform/QuartzCore/CALayer.h"

#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

namespace {
// Boxes a double as an NSNumber. Every plain numeric value read by key path goes out through this
// as a double, whether the field is a float or a CGFloat.
Id number(double value) { return NSNumber::numberWithDouble(value); }
// Answers the fallback when the object is not an NSNumber, nil included. Setters that pass the
// field's current value as the fallback keep that value on a wrong type.
double numberOf(const Id& value, double fallback = 0) {
    auto n = as<NSNumber>(value);
    return n ? n->doubleValue() : fallback;
}
template <class T>
T boxed(const Id& value, T fallback) {
    auto v = as<NSValue>(value);
    return v && v->holds<T>() ? v->get<T>() : fallback;
}
// Any object that is not a CGColor, nil included, gives nil, so writing a wrong type to a colour
// key clears the colour.
CGColorRef colorOf(const Id& value) { return as<CGColor>(value); }

// Reads or writes one part of the transform through its decomposition.
bool transformPart(std::string_view key, CATransformParts& parts, CGFloat** field, bool* uniformScale) {
    *uniformScale = false;
    // Maps a subkey that follows "transform." to a field of the decomposition. "rotation" and
    // "rotation.z" name the same field, and "scale" points at scaleX with uniformScale set so that
    // the writer copies the value into scaleY and scaleZ.
    if (key == "rotation" || key == "rotation.z") {
        *field = &parts.rotation;
    } else if (key == "scale") {
        *field = &parts.scaleX;
        *uniformScale = true;
    } else if (key == "scale.x") {
        *field = &parts.scaleX;
    } else if (key == "scale.y") {
        *field = &parts.scaleY;
    } else if (key == "scale.z") {
        *field = &parts.scaleZ;
    } else if (key == "translation.x") {
        *field = &parts.translateX;
    } else if (key == "translation.y") {
        *field = &parts.translateY;
    } else if (key == "translation.z") {
        *field = &parts.translateZ;
    } else {
        // Unknown subkeys such as "rotation.x" answer false, and field is then left unset, so
        // callers must not read it.
        return false;
    }
    return true;
}
}  // namespace

// Whole-value keys answer boxed structs, component keys answer numbers, and colours, paths and
// contents answer the objects held in the state as they are.
Id CALayerStateValueForKeyPath(const CALayerState& s, std::string_view key) {
    if (key == "position") return NSValue::valueWithCGPoint(s.position);
    if (key == "position.x") return number(s.position.x);
    if (key == "position.y") return number(s.position.y);
    if (key == "bounds") return NSValue::valueWithCGRect(s.bounds);
    if (key == "bounds.origin") return NSValue::valueWithCGPoint(s.bounds.origin);
    if (key == "bounds.size") return NSValue::valueWithCGSize(s.bounds.size);
    if (key == "bounds.origin.x") return number(s.bounds.origin.x);
    if (key == "bounds.origin.y") return number(s.bounds.origin.y);
    if (key == "bounds.size.width") return number(s.bounds.size.width);
    if (key == "bounds.size.height") return number(s.bounds.size.height);
    if (key == "opacity") return number(s.opacity);
    if (key == "transform") return NSValue::valueWith(s.transform);
    if (key == "sublayerTransform") return NSValue::valueWith(s.sublayerTransform);
    // Transform components are not stored. They are read from a decomposition of the current
    // transform, so "transform.rotation" answers whatever rotation CATransform3DDecompose
    // extracts.
    if (key.starts_with("transform.")) {
        CATransformParts parts = CATransform3DDecompose(s.transform);
        CGFloat* field;
        bool uniform;
        // "transform.translation" answers x and y together as a CGSize, the only transform subkey
        // that is boxed rather than a number.
        if (key == "transform.translation") return NSValue::valueWithCGSize({parts.translateX, parts.translateY});
        // substr(10) drops the ten characters of "transform.", so "transform.scale.x" leaves
        // "scale.x".
        if (transformPart(key.substr(10), parts, &field, &uniform)) return number(*field);
        // An unknown transform subkey answers nil and is never looked up in otherValues.
        return nullptr;
    }
    if (key == "zPosition") return number(s.zPosition);
    if (key == "anchorPoint") return NSValue::valueWithCGPoint(s.anchorPoint);
    if (key == "anchorPointZ") return number(s.anchorPointZ);
    if (key == "hidden") return NSNumber::numberWithBool(s.hidden);
    if (key == "backgroundColor") return s.backgroundColor;
    if (key == "borderColor") return s.borderColor;
    if (key == "borderWidth") return number(s.borderWidth);
    if (key == "cornerRadius") return number(s.cornerRadius);
    if (key == "masksToBounds") return NSNumber::numberWithBool(s.masksToBounds);
    if (key == "contents") return s.contents;
    if (key == "contentsRect") return NSValue::valueWithCGRect(s.contentsRect);
    if (key == "contentsCenter") return NSValue::valueWithCGRect(s.contentsCenter);
    if (key == "shadowColor") return s.shadowColor;
    if (key == "shadowOpacity") return number(s.shadowOpacity);
    if (key == "shadowOffset") return NSValue::valueWithCGSize(s.shadowOffset);
    if (key == "shadowRadius") return number(s.shadowRadius);
    if (key == "shadowPath") return s.shadowPath;
    if (key == "path") return s.path;
    if (key == "fillColor") return s.fillColor;
    if (key == "strokeColor") return s.strokeColor;
    if (key == "lineWidth") return number(s.lineWidth);
    if (key == "strokeStart") return number(s.strokeStart);
    if (key == "strokeEnd") return number(s.strokeEnd);
    // Keys the state does not have are read from otherValues, which stays nil until the first such
    // write; before that every such key answers nil.
    return s.otherValues ? s.otherValues->objectForKey(key) : nullptr;
}

void CALayerStateSetValueForKeyPath(CALayerState& s, std::string_view key, const Id& v) {
    if (key == "position") {
        s.position = boxed(v, s.position);
    } else if (key == "position.x") {
        s.position.x = CGFloat(numberOf(v, s.position.x));
    } else if (key == "position.y") {
        s.position.y = CGFloat(numberOf(v, s.position.y));
    } else if (key == "bounds") {
        s.bounds = boxed(v, s.bounds);
    } else if (key == "bounds.origin") {
        s.bounds.origin = boxed(v, s.bounds.origin);
    } else if (key == "bounds.size") {
        s.bounds.size = boxed(v, s.bounds.size);
    } else if (key == "bounds.origin.x") {
        s.bounds.origin.x = CGFloat(numberOf(v, s.bounds.origin.x));
    } else if (key == "bounds.origin.y") {
        s.bounds.origin.y = CGFloat(numberOf(v, s.bounds.origin.y));
    } else if (key == "bounds.size.width") {
        s.bounds.size.width = CGFloat(numberOf(v, s.bounds.size.width));
    } else if (key == "bounds.size.height") {
        s.bounds.size.height = CGFloat(numberOf(v, s.bounds.size.height));
    } else if (key == "opacity") {
        s.opacity = float(numberOf(v, s.opacity));
    } else if (key == "transform") {
        s.transform = boxed(v, s.transform);
    } else if (key == "sublayerTransform") {
        s.sublayerTransform = boxed(v, s.sublayerTransform);
    } else if (key.starts_with("transform.")) {
        // A component write decomposes the transform, changes one part and recomposes it. For
        // example, writing 2 to "transform.scale" sets all three scales to 2 while keeping
        // rotation and translation.
        CATransformParts parts = CATransform3DDecompose(s.transform);
        if (key == "transform.translation") {
            CGSize t = boxed(v, CGSize{parts.translateX, parts.translateY});
            parts.translateX = t.width, parts.translateY = t.height;
        } else {
            CGFloat* field;
            bool uniform;
            // An unknown subkey writes nothing.
            if (!transformPart(key.substr(10), parts, &field, &uniform)) return;
            *field = CGFloat(numberOf(v, *field));
            if (uniform) parts.scaleY = parts.scaleZ = parts.scaleX;
        }
        // The recomposed transform replaces the old one only when the decomposition reports it
        // affine. On any other transform a component write has no effect.
        if (parts.isAffine) s.transform = CATransform3DCompose(parts);
    } else if (key == "zPosition") {
        s.zPosition = CGFloat(numberOf(v, s.zPosition));
    } else if (key == "anchorPoint") {
        s.anchorPoint = boxed(v, s.anchorPoint);
    } else if (key == "anchorPointZ") {
        s.anchorPointZ = CGFloat(numberOf(v, s.anchorPointZ));
    } else if (key == "hidden") {
        // hidden and masksToBounds read a non-number as 0, so a wrong type sets them to false
        // instead of keeping them.
        s.hidden = numberOf(v) != 0;
    } else if (key == "backgroundColor") {
        s.backgroundColor = colorOf(v);
    } else if (key == "borderColor") {
        s.borderColor = colorOf(v);
    } else if (key == "borderWidth") {
        // borderWidth, cornerRadius, shadowOpacity and shadowRadius use the default fallback of 0,
        // so a non-number resets them to zero. lineWidth and the stroke fractions below keep their
        // value instead.
        s.borderWidth = CGFloat(numberOf(v));
    } else if (key == "cornerRadius") {
        s.cornerRadius = CGFloat(numberOf(v));
    } else if (key == "masksToBounds") {
        s.masksToBounds = numberOf(v) != 0;
    } else if (key == "contents") {
        // contents is stored without a type check; rendering draws it only when it is a CGImage.
        s.contents = v;
    } else if (key == "contentsRect") {
        s.contentsRect = boxed(v, s.contentsRect);
    } else if (key == "contentsCenter") {
        s.contentsCenter = boxed(v, s.contentsCenter);
    } else if (key == "shadowColor") {
        s.shadowColor = colorOf(v);
    } else if (key == "shadowOpacity") {
        s.shadowOpacity = float(numberOf(v));
    } else if (key == "shadowOffset") {
        s.shadowOffset = boxed(v, s.shadowOffset);
    } else if (key == "shadowRadius") {
        s.shadowRadius = CGFloat(numberOf(v));
    } else if (key == "shadowPath") {
        // A non-path object clears the path.
        s.shadowPath = as<CGPath>(v);
    } else if (key == "path") {
        s.path = as<CGPath>(v);
    } else if (key == "fillColor") {
        s.fillColor = colorOf(v);
    } else if (key == "strokeColor") {
        s.strokeColor = colorOf(v);
    } else if (key == "lineWidth") {
        s.lineWidth = CGFloat(numberOf(v, s.lineWidth));
    } else if (key == "strokeStart") {
        s.strokeStart = CGFloat(numberOf(v, s.strokeStart));
    } else if (key == "strokeEnd") {
        s.strokeEnd = CGFloat(numberOf(v, s.strokeEnd));
    } else {
        // The dictionary is created on the first write to an unknown key, even when that write is
        // a removal.
        if (!s.otherValues) s.otherValues = NSMutableDictionary::dictionary();
        if (v) {
            s.otherValues->setObjectForKey(v, key);
        } else {
            // Writing nil removes the key, so a later read answers nil.
            s.otherValues->removeObjectForKey(key);
        }
    }
}

// frame is computed, and name, contentsGravity and contentsScale are fields of the layer rather
// than of model_, so these four keys are answered here before the state lookup.
Id CALayer::valueForKeyPath(const Ref<NSString>& keyPath) const {
    if (!keyPath) return nullptr;
    const std::string& key = keyPath->utf8();
    if (key == "frame") return NSValue::valueWithCGRect(frame());
    if (key == "name") return name_;
    if (key == "contentsGravity") return contentsGravity_;
    if (key == "contentsScale") return number(contentsScale_);
    return CALayerStateValueForKeyPath(model_, key);
}

void CALayer::setValueForKeyPath(const Id& value, const Ref<NSString>& keyPath) {
    if (!keyPath) return;
    const std::string& key = keyPath->utf8();
    if (key == "frame") {
        // frame goes through setFrame, so it changes both the position and the bounds' size. A
        // wrong type keeps the current frame.
        setFrame(boxed(value, frame()));
    } else if (key == "bounds") {
        // Only the whole "bounds" key passes through setBounds; component keys such as
        // "bounds.size" fall through to the state writer and store directly into model_.
        setBounds(boxed(value, model_.bounds));
    } else if (key == "name") {
        // A non-string clears the name.
        name_ = as<NSString>(value);
    } else if (key == "contentsGravity") {
        // A non-string reaches setContentsGravity as nil, which becomes kCAGravityResize.
        setContentsGravity(as<NSString>(value));
    } else if (key == "contentsScale") {
        // A non-number gives 1, and setContentsScale also turns zero or negative scales into 1.
        setContentsScale(CGFloat(numberOf(value, 1)));
    } else {
        CALayerStateSetValueForKeyPath(model_, key, value);
    }
}
