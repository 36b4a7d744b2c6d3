/*
 * Turns a value into an animation: an existing animation passes through unchanged, a dictionary is
 * built into a new animation, and anything else sets no converted value. The dictionary is read in
 * a fixed order: class, options, layer, group children, then name and user info. Children are
 * converted through convertValueToValueOfType, so a nested description is handled on the same
 * thread inside the outer one. DescriptionScope and the two thread-local counters tie these nested
 * conversions together. Only the outermost scope on a thread resets the count, so every animation
 * a top-level description makes is counted against one bound.
 */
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

namespace {
// The description under conversion on this thread: how deep its nested descriptions are being converted,
// and how many animations it has made so far.
thread_local int nesting = 0;
// Reset only when an outermost scope opens; nested scopes add to the same total.
thread_local NSUInteger made = 0;

// Tracks the nesting depth for as long as it lives. The constructor resets made only at depth 0,
// and the destructor restores the earlier depth on any exit from the scope.
class DescriptionScope {
public:
    DescriptionScope() {
        if (nesting++ == 0) made = 0;
    }
    ~DescriptionScope() { --nesting; }
    // Copying is deleted so that each scope decrements nesting exactly once.
    DescriptionScope(const DescriptionScope&) = delete;
    DescriptionScope& operator=(const DescriptionScope&) = delete;
};

// Refuses a description that would make more animations than the bound, before they are made.
void requireRoomFor(NSUInteger animations) {
    // Example: with made at 250, a request for 6 returns (256 is within the bound), while a
    // request for 7 raises.
    if (made + animations <= KDictionaryKAnimationValueConverter::kMaximumAnimations) return;
    KInvalidArgumentException::exceptionWithReason(
        NSString::stringWithFormat(
            "An animation description makes at most %lu animations, its groups' included",
            static_cast<unsigned long>(KDictionaryKAnimationValueConverter::kMaximumAnimations)),
        nullptr)
        .raise();
}
}  // namespace

void KDictionaryKAnimationValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<KAnimation>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    if (!description) return;
    // Opened before anything is made, so a top-level description starts counting from zero.
    DescriptionScope scope;

    // Only a registered class of the animation family is made.
    Id classEntry = description->objectForKey("class");
    // Accepts a class name or a class; a missing or unknown entry gives a null class.
    auto cls = convertValueToValueOfType<NSClass>(classEntry, KDictionaryValueTypeClass);
    bool isAnimationClass = cls && cls->isSubclassOfClass(KAnimation::classObject()) && cls->canAlloc();
    // Raises for "value.class" unless the class is an allocatable KAnimation subclass, so cls is
    // non-null from here on.
    KInvalidArgumentException::throwExceptionWithArgumentName("value.class", classEntry, this, "convertValue", nullptr,
                                                              isAnimationClass);
    // Counted before allocation: the 257th animation of one description raises instead of being
    // made.
    requireRoomFor(1);
    ++made;
    auto animation = as<KAnimation>(cls->alloc());
    animation->init();

    if (auto options = as<NSDictionary>(description->objectForKey("options"))) {
        // Each option value is handed over unconverted, with its key taken as a string.
        for (const auto& [name, option] : *options) animation->setValueForOption(option, as<NSString>(name));
    }
    // Only animations that implement the single-layer protocol read "layer"; others ignore it.
    if (auto single = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation)) {
        if (Id layer = description->objectForKey("layer")) single->setLayer(as<CALayer>(layer));
    }
    if (auto group = as<KMultipleAnimation>(animation)) {
        Id entry = description->objectForKey("animations");
        // Going through the array converter accepts dictionary values, sets, JSON text or comma
        // text as the list of children.
        Ref<NSArray> children = entry ? convertValueToValueOfType<NSArray>(entry, KDictionaryValueTypeNSArray) : nullptr;
        if (children && children->count() > 0) {
            // Only checks that all children fit. The count itself grows as each child description
            // makes itself, and an already-made animation child adds nothing.
            requireRoomFor(children->count());
            auto animations = NSMutableArray::arrayWithCapacity(children->count());
            for (const Id& child : *children) {
                Id made = convertValueToValueOfType(child, KDictionaryValueTypeKAnimation);
                // A child that is neither an animation nor a description of one cannot join the group.
                KInvalidArgumentException::throwExceptionWithArgumentName("value.animations", child, this,
                                                                          "convertValue", nullptr, made != nullptr);
                animations->addObject(made);
            }
            // Children join the group in the order the array gave them.
            group->setAnimations(animations);
        }
    }
    // Name and user info are applied last, after the animation's content is set.
    if (Id name = description->objectForKey("name")) animation->setName(as<NSString>(name));
    if (Id userInfo = description->objectForKey("userInfo")) animation->setUserInfo(userInfo);
    setConvertedValue(animation);
}
