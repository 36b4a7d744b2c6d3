#pragma once
// The base of every animated transition: the options (duration, delay, interaction ignoring, locking),
// the life cycle, the notifications on the animation's own centre and the completion blocks. Subclasses
// do the visible work in begin() and end() and report the four moments of a run through willStart(),
// didStart(), willStop() and didStop().
//
// A run: start() -> state 2 -> begin() (at once, or after the delay) -> willStart() (still 2) ->
// didStart() -> state 3 -> willStop(finished) (still 3) -> didStop(finished) -> state 4. From state 4
// the animation may be started again. At every moment the observers of the notification run first, then
// the one-time block (set by a start variant, run once and dropped), then the persistent block.
//
// The class KAnimation stands for both the protocol and the class of that name: every animation derives
// from it, so "conforms to KAnimation" is isKindOf<KAnimation>().

#include <functional>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIKitFwd.h"

extern const Ref<NSString> KAnimationDurationOption;
extern const Ref<NSString> KAnimationDelayOption;
extern const Ref<NSString> KAnimationShouldIgnoreInteractionEventsOption;
extern const Ref<NSString> KAnimationLockWhileRunningOption;

extern const Ref<NSString> KAnimationWillStartNotification;
extern const Ref<NSString> KAnimationDidStartNotification;
extern const Ref<NSString> KAnimationWillStopNotification;
extern const Ref<NSString> KAnimationDidStopNotification;
extern const Ref<NSString> KAnimationWillStopNotificationUserInfoFinishedKey;
extern const Ref<NSString> KAnimationDidStopNotificationUserInfoFinishedKey;

enum KAnimationState : int {
    KAnimationStateInitialized = 1,
    // Waiting for its delay, or begun and waiting for its first frame.
    KAnimationStateStarted = 2,
    KAnimationStateRunning = 3,
    KAnimationStateStopped = 4,
};

// Declares an animation class: its record (K_CLASS) and `static Ref<Name> animation()`, which makes an
// instance and runs its init(). K_DEFINE_ANIMATION_CLASS(Name) in the class's .cpp defines both.
#define K_ANIMATION_CLASS(Name, Super) \
    K_CLASS(Name, Super)               \
    static Ref<Name> animation();

#define K_DEFINE_ANIMATION_CLASS(Name)   \
    K_DEFINE_CLASS(Name)                 \
    Ref<Name> Name::animation() {        \
        auto animation = ::make<Name>(); \
        animation->init();               \
        return animation;                \
    }

class KAnimation : public NSObject,
                   public KNotificationCenterOwner,
                   public KOptionsOwner,
                   public KOptionsStoreDelegate {
    K_ANIMATION_CLASS(KAnimation, NSObject)
    using Block = std::function<void()>;
    using StopBlock = std::function<void(bool finished)>;

    ~KAnimation() override;

    // Designated initialiser: the options store with the four options, state 1. Subclasses override it,
    // call their superclass's first and then add their own options ("add" declarations).
    virtual void init();

    // "(<inherited>name: %@, userInfo: %@, state: %d, options: %@)", the name and user info parts only
    // when set.
    Ref<NSString> description() const override;

    double duration();
    void setDuration(double duration);
    double delay();
    void setDelay(double delay);

    bool isInitialized() const { return state_ == KAnimationStateInitialized; }
    bool isStarted() const { return state_ == KAnimationStateStarted || state_ == KAnimationStateRunning; }
    bool isStopped() const { return state_ == KAnimationStateStopped; }

    // Starts a run. While started and locked ("KAnimationLockWhileRunningOption" YES) it does nothing;
    // unlocked, it ends the current run first. Validates the options, then begins at once (no delay) or
    // after the delay. Raises for a negative duration or delay.
    virtual void start();
    // Ends a run early: the stop is reported with finished NO. Stopped while it waits out its delay, the
    // animation never begins and reports will-stop and did-stop NO at once. Raises KLogicException when
    // not started.
    virtual void stop();
    // The start variants replace the one-time blocks (nil clears one) and then call start(); a locked
    // start starts nothing, but the new blocks run at the current run's moments.
    void start(StopBlock didStop);
    void startDidStop(Block willStart, StopBlock didStop);
    void startDidStartWillStopDidStop(Block willStart, Block didStart, StopBlock willStop, StopBlock didStop);

    const Block& willStartBlock() const { return willStartBlock_; }
    void setWillStartBlock(Block block) { willStartBlock_ = std::move(block); }
    const Block& didStartBlock() const { return didStartBlock_; }
    void setDidStartBlock(Block block) { didStartBlock_ = std::move(block); }
    const StopBlock& willStopBlock() const { return willStopBlock_; }
    void setWillStopBlock(StopBlock block) { willStopBlock_ = std::move(block); }
    const StopBlock& didStopBlock() const { return didStopBlock_; }
    void setDidStopBlock(StopBlock block) { didStopBlock_ = std::move(block); }

    const Ref<NSString>& name() const { return name_; }
    void setName(const Ref<NSString>& name) { name_ = name; }
    // Free data; when it is a dictionary, groups read its "tags" and "layerKey" entries.
    const Id& userInfo() const { return userInfo_; }
    void setUserInfo(const Id& userInfo) { userInfo_ = userInfo; }

    // KOptionsStoreDelegate: changes are allowed as asked; validation checks the duration and the delay.
    // Subclasses add what else a run needs (a layer, children), so that start() raises for it before the
    // run is under way.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

protected:
    KAnimation() = default;

    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }
    // A subclass's description: the inherited one without its closing ")", then ", ", the part and ")".
    static Ref<NSString> descriptionAddingPart(const Ref<NSString>& inherited, const Ref<NSString>& part);
    KAnimationState state() const { return state_; }
    // Declares options of one class (supported, with that class), after the inherited declaration.
    void addOptions(std::initializer_list<Ref<NSString>> names, const Class& optionClass);
    // Validates another animation's options as its start() does (groups check their children so).
    static void validateOptionsOf(KAnimation& animation) { animation.optionsStore_->validate(); }
    // The option's value as a number (0 / NO when it has none).
    double doubleOption(const Ref<NSString>& option);
    bool boolOption(const Ref<NSString>& option);

    // Makes the animation run (calling willStart() before the visible work and didStart() once it has
    // started), and makes it stop early (which must lead to willStop(NO) and didStop(NO)). The base
    // raises KAbstractMethodException.
    virtual void begin();
    virtual void end();

    // The four moments of a run; subclasses call them and may extend them.
    virtual void willStart();
    virtual void didStart();
    virtual void willStop(bool finished);
    virtual void didStop(bool finished);

    void delayedStartTimerTick(const Ref<NSTimer>& timer);

private:
    void beginRun();
    void cancelDelayedStart();
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo = nullptr);
    void endIgnoringInteractionEvents();

    Ref<KOptionsStore> optionsStore_;
    KAnimationState state_ = KAnimationStateInitialized;
    // begin() has run in this run: a stop must go through end().
    bool begun_ = false;
    Ref<NSString> name_;
    Id userInfo_;
    Ref<NSTimer> delayedStartTimer_;
    Block willStartBlock_, didStartBlock_;
    StopBlock willStopBlock_, didStopBlock_;
    Block oneTimeWillStartBlock_, oneTimeDidStartBlock_;
    StopBlock oneTimeWillStopBlock_, oneTimeDidStopBlock_;
    // The application on which this run began ignoring touches, so that it ends exactly once.
    Weak<UIApplication> ignoringApplication_;
    bool ignoringInteraction_ = false;
};
