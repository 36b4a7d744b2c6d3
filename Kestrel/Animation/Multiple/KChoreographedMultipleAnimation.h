#pragma once
// A group whose children start each after its own offset from the group's beginning
// ("KChoreographedMultipleAnimationAnimationStartOffsetsOption", required: one number of seconds per
// child). Its duration is the latest of offset plus duration plus delay over the children. Stopping or
// restarting the group cancels the starts still pending.

#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"

extern const Ref<NSString> KChoreographedMultipleAnimationAnimationStartOffsetsOption;

class KChoreographedMultipleAnimation : public KMultipleAnimation {
    K_ANIMATION_CLASS(KChoreographedMultipleAnimation, KMultipleAnimation)

    ~KChoreographedMultipleAnimation() override;
    void init() override;

    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store,
                                                     const Ref<NSString>& option, const Id& fromValue,
                                                     const Id& toValue) override;
    // The inherited checks, then as many offsets as children.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

protected:
    KChoreographedMultipleAnimation() = default;
    void recalculateAnimationDuration() override;
    void begin() override;
    void end() override;

private:
    void animationStartTimerTick(const Ref<NSTimer>& timer);
    void cancelStartTimers();
    // The offset of the child at the index; 0 when the offsets are missing or too few.
    double offsetAtIndex(size_t index);

    // One per child of the current run, in child order; an entry is nil once its start was cancelled.
    std::vector<Ref<NSTimer>> animationStartTimers_;
};
