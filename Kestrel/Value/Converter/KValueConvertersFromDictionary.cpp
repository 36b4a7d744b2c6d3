#include "Kestrel/Value/Converter/KValueConvertersFromDictionary.h"

#include <string_view>
#include <utility>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/Categories/UIImage+KUIImageEnhancements.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGPoint, KValueTypeNSDictionary, KValueTypeCGPoint)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGSize, KValueTypeNSDictionary, KValueTypeCGSize)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGRect, KValueTypeNSDictionary, KValueTypeCGRect)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCGAffineTransform, KValueTypeNSDictionary,
                         KValueTypeCGAffineTransform)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIColor, KValueTypeNSDictionary, KValueTypeUIColor)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIFont, KValueTypeNSDictionary, KValueTypeUIFont)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIImage, KValueTypeNSDictionary, KValueTypeUIImage)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToNSArray, KValueTypeNSDictionary, KValueTypeNSArray)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKAnimation, KValueTypeNSDictionary, KValueTypeKAnimation)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCALayer, KValueTypeNSDictionary, KValueTypeCALayer)

namespace {
CGFloat floatEntry(const Ref<NSDictionary>& d, const char* key, CGFloat fallback = 0) {
    Id entry = d->objectForKey(key);
    return entry ? CGFloat(KValueEntryNumber(entry)) : fallback;
}
bool has(const Ref<NSDictionary>& d, const char* key) { return d->objectForKey(key) != nullptr; }
bool hasAny(const Ref<NSDictionary>& d, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (has(d, key)) return true;
    }
    return false;
}
Ref<UIColor> colorEntry(const Ref<NSDictionary>& d, const char* key) {
    Id entry = d->objectForKey(key);
    return entry ? KValueConverter_convert<UIColor>(entry) : nullptr;
}
UIEdgeInsets insetsEntry(const Ref<NSDictionary>& d, const char* key) {
    auto value = as<NSValue>(KValueEntryValue(d->objectForKey(key), KValueEntryKind::EdgeInsets));
    return value ? value->get<UIEdgeInsets>() : UIEdgeInsetsZero;
}

// The rotation about a point: the point moved to the origin, the rotation, and the point moved back.
CGAffineTransform rotationAboutPoint(CGFloat angle, CGPoint p) {
    CGAffineTransform t = CGAffineTransformInvert(CGAffineTransformMakeTranslation(p.x, p.y));
    t = CGAffineTransformConcat(t, CGAffineTransformMakeRotation(angle));
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(p.x, p.y));
}

CGAffineTransform operationTransform(const Ref<NSDictionary>& description, const Ref<NSDictionary>& operation) {
    // The base is the operation's own "transform" entry.
    Id baseEntry = operation->objectForKey("transform");
    CGAffineTransform base = baseEntry ? KValueEntryAffineTransform(baseEntry) : CGAffineTransformIdentity;
    auto type = as<NSString>(operation->objectForKey("type"));
    std::string_view name = type ? std::string_view(type->utf8()) : std::string_view();
    CGFloat tx = floatEntry(operation, "tx"), ty = floatEntry(operation, "ty");
    CGFloat sx = floatEntry(operation, "sx"), sy = floatEntry(operation, "sy");
    CGFloat angle = floatEntry(operation, "angle");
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
        return name == "rotateAboutPoint" ? CGAffineTransformConcat(base, rotation) : rotation;
    }
    if (name == "xyShear") return CGAffineTransformConcat(base, shear);
    if (name == "makeXYShear") return shear;
    if (name == "concat") {
        return CGAffineTransformConcat(base, KValueEntryAffineTransform(description->objectForKey("concatTransform")));
    }
    return CGAffineTransformIdentity;
}

void setAffineTransform(NSObject& layer, const Id& entry) {
    static_cast<CALayer&>(layer).setAffineTransform(KValueEntryAffineTransform(entry));
}

// The layer's description, in the order the keys are applied.
constexpr KValueEntry kLayerEntries[] = {
    {"bounds", KValueEntryKind::Rect},
    {"position", KValueEntryKind::Point},
    {"zPosition", KValueEntryKind::Float},
    {"anchorPoint", KValueEntryKind::Point},
    {"anchorPointZ", KValueEntryKind::Float},
    {"transform", KValueEntryKind::Transform3D},
    {"affineTransform", KValueEntryKind::AffineTransform, setAffineTransform},
    {"frame", KValueEntryKind::Rect},
    {"hidden", KValueEntryKind::Flag},
    {"doubleSided", KValueEntryKind::Flag},
    {"geometryFlipped", KValueEntryKind::Flag},
    {"sublayers", KValueEntryKind::Layers},
    {"mask", KValueEntryKind::Layer},
    {"masksToBounds", KValueEntryKind::Flag},
    {"contentsRect", KValueEntryKind::Rect},
    {"contentsGravity", KValueEntryKind::Unchanged},
    {"contentsScale", KValueEntryKind::Float},
    {"contentsCenter", KValueEntryKind::Rect},
    {"minificationFilter", KValueEntryKind::Unchanged},
    {"magnificationFilter", KValueEntryKind::Unchanged},
    {"minificationFilterBias", KValueEntryKind::Float},
    {"opaque", KValueEntryKind::Flag},
    {"needsDisplayOnBoundsChange", KValueEntryKind::Flag},
    {"edgeAntialiasingMask", KValueEntryKind::Integer},
    {"backgroundColor", KValueEntryKind::CGColor},
    {"cornerRadius", KValueEntryKind::Float},
    {"borderWidth", KValueEntryKind::Float},
    {"borderColor", KValueEntryKind::CGColor},
    {"opacity", KValueEntryKind::Float},
    {"shouldRasterize", KValueEntryKind::Flag},
    {"rasterizationScale", KValueEntryKind::Float},
    {"shadowColor", KValueEntryKind::CGColor},
    {"shadowOpacity", KValueEntryKind::Float},
    {"shadowOffset", KValueEntryKind::Size},
    {"shadowRadius", KValueEntryKind::Float},
    {"shadowPath", KValueEntryKind::BezierPath},
    {"name", KValueEntryKind::Unchanged},
};
}  // namespace

Id KValueConverterNSDictionaryToCGPoint::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    return d ? NSValue::valueWith(CGPointMake(floatEntry(d, "x"), floatEntry(d, "y"))) : nullptr;
}

Id KValueConverterNSDictionaryToCGSize::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    return d ? NSValue::valueWith(CGSizeMake(floatEntry(d, "width"), floatEntry(d, "height"))) : nullptr;
}

Id KValueConverterNSDictionaryToCGRect::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    return NSValue::valueWith(CGRect{KValueEntryPoint(d->objectForKey("origin")), KValueEntrySize(d->objectForKey("size"))});
}

Id KValueConverterNSDictionaryToCGAffineTransform::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    CGAffineTransform t = CGAffineTransformIdentity;
    if (has(d, "a")) {
        t = {floatEntry(d, "a", t.a), floatEntry(d, "b", t.b), floatEntry(d, "c", t.c),
             floatEntry(d, "d", t.d), floatEntry(d, "tx", t.tx), floatEntry(d, "ty", t.ty)};
    } else if (auto operation = as<NSDictionary>(d->objectForKey("operation"))) {
        t = operationTransform(d, operation);
    }
    return NSValue::valueWith(t);
}

Id KValueConverterNSDictionaryToUIColor::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    CGFloat alpha = floatEntry(d, "alpha", 1);
    if (hasAny(d, {"red", "green", "blue"})) {
        return UIColor::colorWithRed(floatEntry(d, "red"), floatEntry(d, "green"), floatEntry(d, "blue"), alpha);
    }
    if (hasAny(d, {"hue", "saturation", "brightness"})) {
        return UIColor::colorWithHue(floatEntry(d, "hue"), floatEntry(d, "saturation"), floatEntry(d, "brightness"),
                                     alpha);
    }
    if (has(d, "white")) return UIColor::colorWithWhite(floatEntry(d, "white"), alpha);
    if (!has(d, "color")) return nullptr;
    Ref<UIColor> base = colorEntry(d, "color");
    if (!base) return nullptr;
    if (has(d, "alpha")) return base->colorWithAlphaComponent(alpha);
    if (KValueEntryFlag(d->objectForKey("luminanceMapping"))) return colorByLuminanceMapping(base);
    using Combine = Ref<UIColor> (*)(const Ref<UIColor>&, const Ref<UIColor>&);
    static constexpr std::pair<const char*, Combine> kCombinations[] = {
        {"multiply", colorByMultiplyingByColor},
        {"add", colorByAddingColor},
        {"lighten", colorByLighteningToColor},
        {"darken", colorByDarkeningToColor},
    };
    for (const auto& [key, combine] : kCombinations) {
        if (has(d, key)) {
            Ref<UIColor> other = colorEntry(d, key);
            return other ? combine(base, other) : nullptr;
        }
    }
    return nullptr;
}

Id KValueConverterNSDictionaryToUIFont::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    CGFloat size = floatEntry(d, "size");
    auto name = as<NSString>(d->objectForKey("name"));
    if (name && name->isEqualToString("system")) {
        if (KValueEntryFlag(d->objectForKey("bold"))) return UIFont::boldSystemFontOfSize(size);
        if (KValueEntryFlag(d->objectForKey("italic"))) return UIFont::italicSystemFontOfSize(size);
        return UIFont::systemFontOfSize(size);
    }
    return name ? UIFont::fontWithName(name, size) : nullptr;
}

Id KValueConverterNSDictionaryToUIImage::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    if (KValueEntryFlag(d->objectForKey("animated"))) {
        double duration = KValueEntryNumber(d->objectForKey("duration"));
        if (auto name = as<NSString>(d->objectForKey("imageName"))) {
            if (!has(d, "capInsets")) return UIImage::animatedImageNamed(name, duration);
            return UIImage::animatedResizableImageNamed(name, insetsEntry(d, "capInsets"), duration);
        }
        Id images = d->objectForKey("images");
        Ref<NSArray> frames = images ? KValueConverter_convertNSObjectToArrayOfClass(images, UIImage::classObject()) : nullptr;
        return UIImage::animatedImageWithImages(frames ? frames : NSArray::array(), duration);
    }
    if (KValueEntryFlag(d->objectForKey("resizable"))) {
        Id entry = d->objectForKey("image");
        Ref<UIImage> image = entry ? KValueConverter_convert<UIImage>(entry) : nullptr;
        return image ? image->resizableImageWithCapInsets(insetsEntry(d, "capInsets")) : nullptr;
    }
    if (has(d, "color") && has(d, "size")) {
        return KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(
            colorEntry(d, "color"), KValueEntrySize(d->objectForKey("size")), nullptr, 0);
    }
    return nullptr;
}

Id KValueConverterNSDictionaryToNSArray::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    return d ? d->allValues() : nullptr;
}

Class KValueConverterNSDictionaryToKAnimation::outputValueClass(const Id& input) {
    auto d = as<NSDictionary>(input);
    Id entry = d ? d->objectForKey("class") : nullptr;
    K_ASSERT(entry != nullptr, "You must specify a class");
    auto cls = as<NSClass>(KValueConverter_convertNSObjectWithOutputValueType(entry, KValueTypeClass::valueType()));
    K_ASSERT(cls && cls->isSubclassOfClass(KAnimation::classObject()), "You must specify a valid class");
    return cls;
}

Id KValueConverterNSDictionaryToKAnimation::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    auto animation = as<KAnimation>(instantiateOutputValue(input));
    if (!animation) return nullptr;
    if (auto options = as<NSDictionary>(d->objectForKey("options"))) {
        for (const auto& [name, option] : *options) animation->setValueForOption(option, as<NSString>(name));
    }
    if (auto single = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation)) {
        if (Id layer = d->objectForKey("layer")) single->setLayer(KValueConverter_convert<CALayer>(layer));
    }
    if (auto group = as<KMultipleAnimation>(animation)) {
        Id entry = d->objectForKey("animations");
        Ref<NSArray> children = entry ? KValueConverter_convert<NSArray>(entry) : nullptr;
        if (children && children->count() > 0) {
            group->setAnimations(KValueConverter_convertNSObjectToArrayOfClass(children, KAnimation::classObject()));
        }
    }
    if (Id name = d->objectForKey("name")) animation->setName(as<NSString>(name));
    if (Id userInfo = d->objectForKey("userInfo")) animation->setUserInfo(userInfo);
    return animation;
}

Id KValueConverterNSDictionaryToCALayer::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    auto layer = as<CALayer>(instantiateOutputValue(input));
    if (layer) KValueApplyEntries(*layer, d, kLayerEntries);
    return layer;
}

void registerDictionaryValueConverters() {
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGPoint>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGSize>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGRect>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCGAffineTransform>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIColor>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIFont>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToUIImage>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToNSArray>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToKAnimation>();
    KValueConverter::addConverterClass<KValueConverterNSDictionaryToCALayer>();
}
