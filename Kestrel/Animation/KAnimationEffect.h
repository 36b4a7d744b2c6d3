#pragma once
// What the named effects share: an effect is a single-layer group whose children it makes itself in
// init() (through setEffectAnimations, which runs the group's own setAnimations once); the children
// cannot be replaced (setAnimations raises KUnsupportedMethodException); and after a change of any
// option the effect divides its duration among the children again (updateSubanimationOptions).

#include "Kestrel/Animation/SingleLayer/KSingleLayerSequentialMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSimultaneousMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScaleAnimation.h"

template <class Group>
class KAnimationEffect : public Group {
public:
    void setAnimations(const Ref<NSArray>&) override {
        KUnsupportedMethodException::exceptionWithTarget(this, "setAnimations:", nullptr).raise();
    }

    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                     const Id& fromValue, const Id& toValue) override {
        Group::optionsStoreDidChangeOptionFromValueToValue(store, option, fromValue, toValue);
        updateSubanimationOptions();
    }

protected:
    KAnimationEffect() = default;
    // Sets the children made by init() and divides the duration among them.
    void setEffectAnimations(const Ref<NSArray>& animations) {
        Group::setAnimations(animations);
        updateSubanimationOptions();
    }
    // Sets each child's duration to the effect's duration times the child's share, and hands the
    // effect's scale options to the children that use them. Does nothing until the children exist.
    virtual void updateSubanimationOptions() = 0;

    // A scale child that grows or shrinks to the scale.
    static Ref<KSingleLayerTransformScaleAnimation> scaleAnimation(float x, float y, float z) {
        auto animation = KSingleLayerTransformScaleAnimation::animation();
        animation->setValueForOption(valueWithTransformScale(x, y, z), KSingleLayerTransformScaleAnimationScaleToOption);
        return animation;
    }
};
