/*
 * Starts each child i at offsetAtIndex(i) seconds after the group begins, using one one-shot timer
 * per child that holds the child as user info. The offsets option must be an array with one number
 * per child. Setting it makes the group's duration the latest end among the children. end() pairs
 * the timers with the children by index: it cancels the timers that have not fired and stops the
 * children already started.
 */
#include "Kestrel/Animation/Multiple/KChoreographedMultipleAnimation.h"

#include <algorithm>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/Multiple/KAnimationTransaction.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"

const Ref<NSString> KChoreographedMultipleAnimationAnimationStartOffsetsOption = ns("KChoreographedMultipleAnimationAnimationStartOffsetsOption");

K_DEFINE_ANIMATION_CLASS(KChoreographedMultipleAnimation)

KChoreographedMultipleAnimation::~KChoreographedMultipleAnimation() {
    cancelStartTimers();
}

void KChoreographedMultipleAnimation::init() {
    KMultipleAnimation::init();
    optionsStore()->addSupportedOptionNames(
        nsarray({KChoreographedMultipleAnimationAnimationStartOffsetsOption}));
    optionsStore()->addRequiredOptionNames(
        nsarray({KChoreographedMultipleAnimationAnimationStartOffsetsOption}));
    optionsStore()->addOptionClasses(
        nsdict({{KChoreographedMultipleAnimationAnimationStartOffsetsOption, NSArray::classObject()}}));
}

// A missing offsets array, an index past its end or an entry that is not an NSNumber all read as
// offset 0.
double KChoreographedMultipleAnimation::offsetAtIndex(size_t index) {
    auto offsets = as<NSArray>(valueForOption(KChoreographedMultipleAnimationAnimationStartOffsetsOption));
    if (!offsets || index >= offsets->count()) return 0;
    auto offset = as<NSNumber>(offsets->objectAtIndex(index));
    return offset ? offset->doubleValue() : 0;
}

// Each child's end is its duration plus its delay plus its offset. For durations 0.2 and 0.3, no
// delays and offsets 0 and 0.25, the ends are 0.2 and 0.55, so the duration is 0.55; with no
// children it is 0.
void KChoreographedMultipleAnimation::recalculateAnimationDuration() {
    std::vector<Ref<KAnimation>> children = animationList();
    double latest = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        double end = children[i]->duration() + children[i]->delay() + offsetAtIndex(i);
        latest = i == 0 ? end : std::max(latest, end);
    }
    setDuration(latest);
}

void KChoreographedMultipleAnimation::optionsStoreDidChangeOptionFromValueToValue(
    const Ref<KOptionsStore>& store, const Ref<NSString>& option, const Id& fromValue, const Id& toValue) {
    KMultipleAnimation::optionsStoreDidChangeOptionFromValueToValue(store, option, fromValue, toValue);
    // Only a change of the offsets recomputes the duration here.
    if (option->isEqual(KChoreographedMultipleAnimationAnimationStartOffsetsOption))
        recalculateAnimationDuration();
}

void KChoreographedMultipleAnimation::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    KMultipleAnimation::optionsStoreValidate(store);
    Id offsets = valueForOption(KChoreographedMultipleAnimationAnimationStartOffsetsOption);
    NSUInteger count = as<NSArray>(offsets) ? as<NSArray>(offsets)->count() : 0;
    NSUInteger children = animations() ? animations()->count() : 0;
    // There must be one offset per child: three children with two offsets raise, and so does a
    // missing offsets option while children exist.
    if (count != children) {
        KInvalidArgumentException::exceptionWithArgumentName(
            KChoreographedMultipleAnimationAnimationStartOffsetsOption->utf8(), offsets, this,
            "setValue:forOption:", nullptr)
            .raise();
    }
}

void KChoreographedMultipleAnimation::begin() {
    KMultipleAnimation::begin();
    // Timers from an earlier run are invalidated first, so end() only sees timers of this run, one
    // per child.
    cancelStartTimers();
    // The timer blocks hold the group strongly, so it stays alive until every start timer has
    // fired or been invalidated.
    Ref<KChoreographedMultipleAnimation> group = self<KChoreographedMultipleAnimation>();
    KAnimationTransaction transaction;
    std::vector<Ref<KAnimation>> children = animationList();
    for (size_t i = 0; i < children.size(); ++i) {
        // A child with offset 0 starts on the run loop's next pass, not inside begin.
        animationStartTimers_.push_back(NSTimer::scheduledTimerWithTimeInterval(
            offsetAtIndex(i), false,
            [group](const Ref<NSTimer>& timer) { group->animationStartTimerTick(timer); }, children[i]));
    }
}

void KChoreographedMultipleAnimation::animationStartTimerTick(const Ref<NSTimer>& timer) {
    // The fired timer stays in the list but is no longer valid, which is how end() knows that this
    // child was already started.
    if (auto child = as<KAnimation>(timer->userInfo())) child->start();
}

void KChoreographedMultipleAnimation::cancelStartTimers() {
    for (const Ref<NSTimer>& timer : animationStartTimers_) {
        if (timer) timer->invalidate();
    }
    animationStartTimers_.clear();
}

void KChoreographedMultipleAnimation::end() {
    {
        KAnimationTransaction transaction;
        std::vector<Ref<KAnimation>> children = animationList();
        // Index i is child i's timer because begin() pushed one timer per child in order; the loop
        // stops at the shorter list.
        for (size_t i = 0; i < animationStartTimers_.size() && i < children.size(); ++i) {
            Ref<NSTimer> timer = animationStartTimers_[i];
            if (!timer) continue;  // cancelled before it fired
            if (timer->isValid()) {
                timer->invalidate();  // the child never starts
                animationStartTimers_[i] = nullptr;
            } else if (children[i]->isStarted()) {
                children[i]->stop();
            } else if (!children[i]->isStopped()) {
                KLogicException::exceptionWithReason(
                    NSString::stringWithFormat(
                        "Animation %d has fired but is not started- this is unexpected", static_cast<int>(i)),
                    nullptr)
                    .raise();
            }
        }
    }
    // The inner block ends first, so the transaction holding the children's stops is committed
    // before the inherited end() runs.
    KMultipleAnimation::end();
}
