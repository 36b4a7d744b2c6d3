/*
 * Implements the group base: setAnimations() subscribes the group to each child's own notification
 * centre, and the four private handlers turn those notifications into
 * animationWillStart/DidStart/WillStop/DidStop calls. Per-run counters pick the moment the group
 * reports its own will-start, did-start, will-stop and did-stop. Two once-per-run flags keep
 * will-stop and did-stop from being reported twice when children and end() both reach them. Each
 * child event is then re-posted on the group's centre, and begin() must reset the counters and
 * flags before any child starts.
 */
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"

const Ref<NSString> KMultipleAnimationAnimationWillStartNotification = ns("KMultipleAnimationAnimationWillStartNotification");
const Ref<NSString> KMultipleAnimationAnimationDidStartNotification = ns("KMultipleAnimationAnimationDidStartNotification");
const Ref<NSString> KMultipleAnimationAnimationWillStopNotification = ns("KMultipleAnimationAnimationWillStopNotification");
const Ref<NSString> KMultipleAnimationAnimationDidStopNotification = ns("KMultipleAnimationAnimationDidStopNotification");
const Ref<NSString> KMultipleAnimationAnimationWillStartNotificationUserInfoAnimationKey = ns("KMultipleAnimationAnimationWillStartNotificationUserInfoAnimationKey");
const Ref<NSString> KMultipleAnimationAnimationDidStartNotificationUserInfoAnimationKey = ns("KMultipleAnimationAnimationDidStartNotificationUserInfoAnimationKey");
const Ref<NSString> KMultipleAnimationAnimationWillStopNotificationUserInfoAnimationKey = ns("KMultipleAnimationAnimationWillStopNotificationUserInfoAnimationKey");
const Ref<NSString> KMultipleAnimationAnimationWillStopNotificationUserInfoFinishedKey = ns("KMultipleAnimationAnimationWillStopNotificationUserInfoFinishedKey");
const Ref<NSString> KMultipleAnimationAnimationDidStopNotificationUserInfoAnimationKey = ns("KMultipleAnimationAnimationDidStopNotificationUserInfoAnimationKey");
const Ref<NSString> KMultipleAnimationAnimationDidStopNotificationUserInfoFinishedKey = ns("KMultipleAnimationAnimationDidStopNotificationUserInfoFinishedKey");

K_DEFINE_ANIMATION_CLASS(KMultipleAnimation)

KMultipleAnimation::~KMultipleAnimation() {
    // Unsubscribes from every child's centre, so no child notification reaches a destroyed group.
    KRemoveAnimationObservers(animations_, this);
}

Ref<NSString> KMultipleAnimation::description() const {
    return descriptionAddingPart(KAnimation::description(),
                                 NSString::stringWithFormat("animations: %@", animations_));
}

std::vector<Ref<KAnimation>> KMultipleAnimation::animationList() const {
    std::vector<Ref<KAnimation>> list;
    if (!animations_) return list;
    list.reserve(animations_->count());
    // static_pointer_cast relies on setAnimations() having rejected every element that is not a
    // KAnimation.
    for (const Id& element : *animations_) list.push_back(std::static_pointer_cast<KAnimation>(element));
    return list;
}

void KMultipleAnimation::setAnimations(const Ref<NSArray>& animations) {
    // Pointer equality covers nil to nil; setting nil while children exist is not equal, so it
    // goes on, drops the observers and recomputes the duration.
    if (animations == animations_ || (animations && animations->isEqual(animations_))) return;
    if (isStarted()) {
        KLogicException::exceptionWithReason(ns("Cannot set .animations while animation is started"), nullptr)
            .raise();
    }
    // Every check runs before the old observers are removed, so a raise leaves the previous
    // children and subscriptions in place.
    if (animations) {
        for (const Id& element : *animations) {
            if (!as<KAnimation>(element)) {
                KInvalidArgumentException::exceptionWithArgumentName("animations", animations, this,
                                                                     "setAnimations:", nullptr)
                    .raise();
            }
        }
    }
    KRemoveAnimationObservers(animations_, this);
    animations_ = animations;
    Ref<KMultipleAnimation> me = self<KMultipleAnimation>();
    // Each observer is filtered by the child as sender, so a handler only hears that child's
    // notifications.
    for (const Ref<KAnimation>& child : animationList()) {
        Ref<NSNotificationCenter> center = child->notificationCenter();
        center->addObserver(me, &KMultipleAnimation::animationWillStartNotification,
                            KAnimationWillStartNotification, child);
        center->addObserver(me, &KMultipleAnimation::animationDidStartNotification,
                            KAnimationDidStartNotification, child);
        center->addObserver(me, &KMultipleAnimation::animationWillStopNotification,
                            KAnimationWillStopNotification, child);
        center->addObserver(me, &KMultipleAnimation::animationDidStopNotification,
                            KAnimationDidStopNotification, child);
    }
    // Only here is the duration recomputed; a child's later duration or delay change is not picked
    // up.
    recalculateAnimationDuration();
}

void KMultipleAnimation::assignLayersToAnimations(const Ref<NSDictionary>& layers) {
    KAssignLayersToAnimations(animations_, layers);
}

Ref<KAnimation> KMultipleAnimation::animationWithName(const Ref<NSString>& name) const {
    for (const Ref<KAnimation>& child : animationList()) {
        // A match on the child itself wins before its own descendants are searched, which gives
        // depth-first order.
        if (child->name() && child->name()->isEqual(name)) return child;
        if (auto group = as<KMultipleAnimation>(child)) {
            if (auto found = group->animationWithName(name)) return found;
        }
    }
    return nullptr;
}

Ref<NSArray> KMultipleAnimation::animationsWithTag(const Id& tag) const {
    auto found = NSMutableArray::array();
    for (const Ref<KAnimation>& child : animationList()) {
        if (auto info = as<NSDictionary>(child->userInfo())) {
            auto tags = as<NSArray>(info->objectForKey("tags"));
            // A child that matches and is also a group is added before its descendants; there is
            // no deduplication, so an animation reached twice is listed twice.
            if (tags && tags->containsObject(tag)) found->addObject(child);
        }
        if (auto group = as<KMultipleAnimation>(child))
            found->addObjectsFromArray(group->animationsWithTag(tag));
    }
    return found;
}

void KMultipleAnimation::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store,
                                                                     const Ref<NSString>& option,
                                                                     const Id& fromValue, const Id& toValue) {
    KAnimation::optionsStoreDidChangeOptionFromValueToValue(store, option, fromValue, toValue);
    // Only this one option is forwarded, including a nil new value; every other option stays on
    // the group.
    if (!option->isEqual(KAnimationShouldIgnoreInteractionEventsOption)) return;
    for (const Ref<KAnimation>& child : animationList()) child->setValueForOption(toValue, option);
}

void KMultipleAnimation::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    KAnimation::optionsStoreValidate(store);
    K_ASSERT(animations_ && animations_->count() > 0, "You must set some animations before starting");
    // Recurses through nested groups, since each child's own optionsStoreValidate runs its own
    // checks.
    for (const Ref<KAnimation>& child : animationList()) validateOptionsOf(*child);
}

// ---------------------------------------------------------------------------------------------------
// Running

void KMultipleAnimation::begin() {
    // Repeats the validation check here because subclasses call front() on the child list right
    // after this returns.
    K_ASSERT(animations_ && animations_->count() > 0, "You must set some animations before starting");
    // Counters and flags are per run, so a restarted group reports its first will-start and its
    // stop again.
    resetAnimationCounts();
    willStopAlreadyCalled_ = false;
    didStopAlreadyCalled_ = false;
}

void KMultipleAnimation::end() {
    // Nothing to do for a group that is not running, so a repeated stop is harmless.
    if (!isStarted()) return;
    for (const Ref<KAnimation>& child : animationList()) {
        // An early return leaves the group's report to animationDidStop, which the running child's
        // stop notification reaches later.
        if (child->isStarted()) return;  // its stop reaches the group
    }
    // Each flag stops a second report when a child's stop has already produced it.
    if (!willStopAlreadyCalled_) {
        willStopAlreadyCalled_ = true;
        willStop(false);
    }
    if (!didStopAlreadyCalled_) {
        didStopAlreadyCalled_ = true;
        didStop(false);
    }
}

void KMultipleAnimation::resetAnimationCounts() {
    animationWillStartCount_ = 0;
    animationDidStartCount_ = 0;
    animationWillStopCount_ = 0;
    animationDidStopCount_ = 0;
}

void KMultipleAnimation::postChildEvent(const Ref<NSString>& name, const Ref<NSString>& animationKey,
                                        const Ref<KAnimation>& animation, const Ref<NSString>& finishedKey,
                                        bool finished) {
    // Without a centre nothing is posted and no dictionary is built.
    const Ref<NSNotificationCenter>& center = existingNotificationCenter();
    if (!center) return;
    auto info = NSMutableDictionary::dictionary();
    if (animation) info->setObjectForKey(animation, animationKey);
    // Only stop events pass a finished key; start events carry just the animation.
    if (finishedKey) info->setObjectForKey(ns(finished), finishedKey);
    center->postNotificationName(name, self(), info);
}

void KMultipleAnimation::animationWillStart(const Ref<KAnimation>& animation) {
    // The group's will-start comes from the first child's will-start of the run; later children
    // only re-post.
    if (animationWillStartCount_ == 0) willStart();
    ++animationWillStartCount_;
    postChildEvent(KMultipleAnimationAnimationWillStartNotification,
                   KMultipleAnimationAnimationWillStartNotificationUserInfoAnimationKey, animation);
}

void KMultipleAnimation::animationDidStart(const Ref<KAnimation>& animation) {
    if (animationDidStartCount_ == 0) didStart();
    ++animationDidStartCount_;
    postChildEvent(KMultipleAnimationAnimationDidStartNotification,
                   KMultipleAnimationAnimationDidStartNotificationUserInfoAnimationKey, animation);
}

void KMultipleAnimation::animationWillStop(const Ref<KAnimation>& animation, bool finished) {
    ++animationWillStopCount_;
    // A child stopping unfinished decides at once; otherwise the last one decides, e.g. with 3
    // children the third finished will-stop reports willStop(true).
    bool decides = !finished || animationWillStopCount_ == static_cast<int>(animationList().size());
    // The flag also covers end(), which may already have reported will-stop unfinished.
    if (decides && !willStopAlreadyCalled_) {
        willStopAlreadyCalled_ = true;
        willStop(finished);
    }
    postChildEvent(KMultipleAnimationAnimationWillStopNotification,
                   KMultipleAnimationAnimationWillStopNotificationUserInfoAnimationKey, animation,
                   KMultipleAnimationAnimationWillStopNotificationUserInfoFinishedKey, finished);
}

void KMultipleAnimation::animationDidStop(const Ref<KAnimation>& animation, bool finished) {
    ++animationDidStopCount_;
    bool decides = !finished || animationDidStopCount_ == static_cast<int>(animationList().size());
    // The flag is set before end() runs, so end() can report will-stop if it is still due but
    // never a second did-stop.
    if (decides && !didStopAlreadyCalled_) {
        didStopAlreadyCalled_ = true;
        // A child stopped unfinished: the others still running stop too before the group reports.
        if (!finished && isStarted()) end();
        // Reported before the child's did-stop is re-posted, so observers of the group see its
        // stop first.
        didStop(finished);
    }
    postChildEvent(KMultipleAnimationAnimationDidStopNotification,
                   KMultipleAnimationAnimationDidStopNotificationUserInfoAnimationKey, animation,
                   KMultipleAnimationAnimationDidStopNotificationUserInfoFinishedKey, finished);
}

namespace {
bool finishedFlag(const Ref<NSNotification>& notification, const Ref<NSString>& key) {
    const Ref<NSDictionary>& info = notification->userInfo();
    // A missing userInfo, missing key or non-number value all count as not finished.
    auto number = info ? as<NSNumber>(info->objectForKey(key)) : nullptr;
    return number && number->boolValue();
}
}  // namespace

void KMultipleAnimation::animationWillStartNotification(const Ref<NSNotification>& notification) {
    // The sender is the child, because the observer was registered with the child as object.
    animationWillStart(as<KAnimation>(notification->object()));
}

void KMultipleAnimation::animationDidStartNotification(const Ref<NSNotification>& notification) {
    animationDidStart(as<KAnimation>(notification->object()));
}

void KMultipleAnimation::animationWillStopNotification(const Ref<NSNotification>& notification) {
    animationWillStop(as<KAnimation>(notification->object()),
                      finishedFlag(notification, KAnimationWillStopNotificationUserInfoFinishedKey));
}

void KMultipleAnimation::animationDidStopNotification(const Ref<NSNotification>& notification) {
    animationDidStop(as<KAnimation>(notification->object()),
                     finishedFlag(notification, KAnimationDidStopNotificationUserInfoFinishedKey));
}

// ---------------------------------------------------------------------------------------------------

void KRemoveAnimationObservers(const Ref<NSArray>& animations, const NSObject* observer) {
    // A nil array has no observers to remove.
    if (!animations) return;
    for (const Id& element : *animations) {
        // Non-animation elements are skipped; removeObserver drops every notification name for
        // this observer.
        if (auto animation = as<KAnimation>(element))
            animation->notificationCenter()->removeObserver(observer);
    }
}

void KAssignLayersToAnimations(const Ref<NSArray>& animations, const Ref<NSDictionary>& layers) {
    if (!animations) return;
    for (const Id& element : *animations) {
        auto animation = as<KAnimation>(element);
        if (!animation) continue;
        // The single-layer test comes first, so a group that is also single-layer gets its own
        // layer and its children are not searched.
        if (auto singleLayer = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation)) {
            auto info = as<NSDictionary>(animation->userInfo());
            Id key = info ? info->objectForKey("layerKey") : nullptr;
            // A missing layerKey, a missing dictionary or a non-layer value all set the layer to
            // nil, clearing any earlier one.
            singleLayer->setLayer(key && layers ? as<CALayer>(layers->objectForKey(key)) : nullptr);
        } else if (auto group = as<KMultipleAnimation>(animation)) {
            // Nested groups get layers from the same dictionary.
            KAssignLayersToAnimations(group->animations(), layers);
        }
    }
}
