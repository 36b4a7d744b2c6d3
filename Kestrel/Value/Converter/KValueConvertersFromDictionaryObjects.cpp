// The description converters to arrays, animations and layers.
#include "Kestrel/Value/Converter/KValueConvertersFromDictionaryPrivate.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"

// Each of the three takes a dictionary and gives an array, an animation or a layer.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToNSArray, KValueTypeNSDictionary, KValueTypeNSArray)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToKAnimation, KValueTypeNSDictionary, KValueTypeKAnimation)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToCALayer, KValueTypeNSDictionary, KValueTypeCALayer)

namespace {
void setAffineTransform(NSObject& layer, const Id& entry) {
    // The static cast holds because kLayerEntries is applied only to a CALayer, in the layer
    // converter below.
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

Id KValueConverterNSDictionaryToNSArray::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    // Only the values are kept and the keys are dropped, in the order allValues gives, not sorted
    // by key.
    return d ? d->allValues() : nullptr;
}

Class KValueConverterNSDictionaryToKAnimation::outputValueClass(const Id& input) {
    auto d = as<NSDictionary>(input);
    Id entry = d ? d->objectForKey("class") : nullptr;
    K_ASSERT(entry != nullptr, "You must specify a class");
    // The "class" entry goes through the typed system to a class, and that class must descend from
    // KAnimation.
    auto cls = as<NSClass>(KValueConverter_convertNSObjectWithOutputValueType(entry, KValueTypeClass::valueType()));
    K_ASSERT(cls && cls->isSubclassOfClass(KAnimation::classObject()), "You must specify a valid class");
    return cls;
}

Id KValueConverterNSDictionaryToKAnimation::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    // A null instance gives null before any entry is read.
    auto animation = as<KAnimation>(instantiateOutputValue(input));
    if (!animation) return nullptr;
    if (auto options = as<NSDictionary>(d->objectForKey("options"))) {
        // Each option is set by its key. A key that is not text is passed on as a null name.
        for (const auto& [name, option] : *options) animation->setValueForOption(option, as<NSString>(name));
    }
    if (auto single = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation)) {
        // "layer" is read only for animations that take a single layer, and it goes through the
        // typed system, so it may itself be a layer description.
        if (Id layer = d->objectForKey("layer")) single->setLayer(KValueConverter_convert<CALayer>(layer));
    }
    if (auto group = as<KMultipleAnimation>(animation)) {
        Id entry = d->objectForKey("animations");
        Ref<NSArray> children = entry ? KValueConverter_convert<NSArray>(entry) : nullptr;
        // A missing, unconvertible or empty "animations" leaves the group's children as they were.
        // Otherwise each child is converted to a KAnimation.
        if (children && children->count() > 0) {
            group->setAnimations(KValueConverter_convertNSObjectToArrayOfClass(children, KAnimation::classObject()));
        }
    }
    // A name that is not text is set as null. "userInfo" is stored as given.
    if (Id name = d->objectForKey("name")) animation->setName(as<NSString>(name));
    if (Id userInfo = d->objectForKey("userInfo")) animation->setUserInfo(userInfo);
    return animation;
}

Id KValueConverterNSDictionaryToCALayer::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    auto layer = as<CALayer>(instantiateOutputValue(input));
    // Entries are applied in the table's order, so "frame" comes after "bounds" and "position" and
    // sets both again when present.
    if (layer) KValueApplyEntries(*layer, d, kLayerEntries);
    return layer;
}
