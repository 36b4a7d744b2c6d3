#pragma once
// A group: an animation made of other animations. The group follows its children through their own
// notification centres, reports its own four moments from theirs (will-start and did-start with the
// first child's, will-stop and did-stop when one child stops unfinished or every child has stopped
// finished) and re-posts every child event on its own centre. The subclasses decide how the children
// start: one after another, all at once, or each after its own offset.
//
// When one child stops unfinished, the group stops the children still running before it reports its own
// did-stop, so no child runs on under a stopped group; and a group whose running children are all
// stopped reports its stop itself, also when some children never started.
//
// The class stands for the protocol KMultipleAnimation as well: "conforms to KMultipleAnimation" is
// isKindOf<KMultipleAnimation>().

#include "Kestrel/Animation/KAnimation.h"

extern const Ref<NSString> KMultipleAnimationAnimationWillStartNotification;
extern const Ref<NSString> KMultipleAnimationAnimationDidStartNotification;
extern const Ref<NSString> KMultipleAnimationAnimationWillStopNotification;
extern const Ref<NSString> KMultipleAnimationAnimationDidStopNotification;
extern const Ref<NSString> KMultipleAnimationAnimationWillStartNotificationUserInfoAnimationKey;
extern const Ref<NSString> KMultipleAnimationAnimationDidStartNotificationUserInfoAnimationKey;
extern const Ref<NSString> KMultipleAnimationAnimationWillStopNotificationUserInfoAnimationKey;
extern const Ref<NSString> KMultipleAnimationAnimationWillStopNotificationUserInfoFinishedKey;
extern const Ref<NSString> KMultipleAnimationAnimationDidStopNotificationUserInfoAnimationKey;
extern const Ref<NSString> KMultipleAnimationAnimationDidStopNotificationUserInfoFinishedKey;

class KMultipleAnimation : public KAnimation {
    K_ANIMATION_CLASS(KMultipleAnimation, KAnimation)

    ~KMultipleAnimation() override;

    // "<inherited description less its last ")">, animations: %@)".
    Ref<NSString> description() const override;

    // The children, in order (each a KAnimation; nil for none).
    const Ref<NSArray>& animations() const { return animations_; }
    // Nothing when equal to the current array; KLogicException while started; KInvalidArgumentException
    // for an element that is not an animation. Then the group's duration is computed from the children
    // (recalculateAnimationDuration).
    virtual void setAnimations(const Ref<NSArray>& animations);

    // Gives layers to the single-layer animations among the children (KAssignLayersToAnimations).
    void assignLayersToAnimations(const Ref<NSDictionary>& layers);
    // Depth first, children in order: the first animation with that name; nil when none.
    Ref<KAnimation> animationWithName(const Ref<NSString>& name) const;
    // Pre-order: every animation whose userInfo dictionary's "tags" array contains the tag.
    Ref<NSArray> animationsWithTag(const Id& tag) const;

    // The inherited checks, then the assertion "You must set some animations before starting" and each
    // child's validation: a child's wrong options, or a nested group without children, fail the group's
    // start() rather than a later moment of the run, from a timer or another child's stop, where no caller
    // is there to hear it.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;
    // Pushes "KAnimationShouldIgnoreInteractionEventsOption" to every current child.
    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store,
                                                     const Ref<NSString>& option, const Id& fromValue,
                                                     const Id& toValue) override;

protected:
    KMultipleAnimation() = default;

    // Checks that there are children and resets the counts of the run; subclasses call it first, then
    // start children.
    void begin() override;
    // Subclasses stop their children and then call this, which reports the group's stop itself when no
    // child is left running to report it.
    void end() override;

    // Child events, from the children's notifications.
    virtual void animationWillStart(const Ref<KAnimation>& animation);
    virtual void animationDidStart(const Ref<KAnimation>& animation);
    virtual void animationWillStop(const Ref<KAnimation>& animation, bool finished);
    virtual void animationDidStop(const Ref<KAnimation>& animation, bool finished);

    void resetAnimationCounts();
    // Sets "KAnimationDurationOption" from the children, as each kind of group counts it; the base does
    // nothing. Run when the children change, not when a child's own duration or delay changes later.
    virtual void recalculateAnimationDuration() {}
    // The children as a list (empty for none).
    std::vector<Ref<KAnimation>> animationList() const;

private:
    void animationWillStartNotification(const Ref<NSNotification>& notification);
    void animationDidStartNotification(const Ref<NSNotification>& notification);
    void animationWillStopNotification(const Ref<NSNotification>& notification);
    void animationDidStopNotification(const Ref<NSNotification>& notification);
    void postChildEvent(const Ref<NSString>& name, const Ref<NSString>& animationKey,
                        const Ref<KAnimation>& animation, const Ref<NSString>& finishedKey = nullptr,
                        bool finished = false);

    Ref<NSArray> animations_;
    int animationWillStartCount_ = 0;
    int animationDidStartCount_ = 0;
    int animationWillStopCount_ = 0;
    bool willStopAlreadyCalled_ = false;
    int animationDidStopCount_ = 0;
    bool didStopAlreadyCalled_ = false;
};

// Removes the observer from the notification centre of each animation of the array.
void KRemoveAnimationObservers(const Ref<NSArray>& animations, const NSObject* observer);
// For each animation in order: a single-layer animation (single-layer groups included) gets the layer
// of the dictionary named by its userInfo's "layerKey" (nil when either is missing); any other group is
// searched the same way; other animations are left alone.
void KAssignLayersToAnimations(const Ref<NSArray>& animations, const Ref<NSDictionary>& layers);
