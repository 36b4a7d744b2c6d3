#include "Kestrel/Dictionary/ValueConverter/KDictionaryKAnimationValueConverter.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"

K_DEFINE_CLASS(KDictionaryKAnimationValueConverter)

void KDictionaryKAnimationValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<KAnimation>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    if (!description) return;

    // Only a registered class of the animation family is made.
    Id classEntry = description->objectForKey("class");
    auto cls = convertValueToValueOfType<NSClass>(classEntry, KDictionaryValueTypeClass);
    bool isAnimationClass = cls && cls->isSubclassOfClass(KAnimation::classObject()) && cls->canAlloc();
    KInvalidArgumentException::throwExceptionWithArgumentName("value.class", classEntry, this, "convertValue", nullptr,
                                                              isAnimationClass);
    auto animation = as<KAnimation>(cls->alloc());
    animation->init();

    if (auto options = as<NSDictionary>(description->objectForKey("options"))) {
        for (const auto& [name, option] : *options) animation->setValueForOption(option, as<NSString>(name));
    }
    if (auto single = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation)) {
        if (Id layer = description->objectForKey("layer")) single->setLayer(as<CALayer>(layer));
    }
    if (auto group = as<KMultipleAnimation>(animation)) {
        Id entry = description->objectForKey("animations");
        Ref<NSArray> children = entry ? convertValueToValueOfType<NSArray>(entry, KDictionaryValueTypeNSArray) : nullptr;
        if (children && children->count() > 0) {
            auto animations = NSMutableArray::arrayWithCapacity(children->count());
            for (const Id& child : *children) {
                Id made = convertValueToValueOfType(child, KDictionaryValueTypeKAnimation);
                // A child that is neither an animation nor a description of one cannot join the group.
                KInvalidArgumentException::throwExceptionWithArgumentName("value.animations", child, this,
                                                                          "convertValue", nullptr, made != nullptr);
                animations->addObject(made);
            }
            group->setAnimations(animations);
        }
    }
    if (Id name = description->objectForKey("name")) animation->setName(as<NSString>(name));
    if (Id userInfo = description->objectForKey("userInfo")) animation->setUserInfo(userInfo);
    setConvertedValue(animation);
}
