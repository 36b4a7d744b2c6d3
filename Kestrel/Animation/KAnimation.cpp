/*
 * Implements the base animation: an options store for duration, delay and two flags, a start and
 * stop state machine, and four reporting moments (will start, did start, will stop, did stop).
 * start validates the options, marks the animation started and calls the subclass's begin, either
 * at once or from a one-shot timer after the delay. start never reports the moments itself; the
 * subclass's run does, and end cuts a run short. Each moment posts a notification, then runs its
 * one-time block, then its persistent block. A run may make the application ignore touches, and
 * didStop or the destructor undoes this.
 */
#include "Kestrel/Animation/KAnimation.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIApplication.h"

const Ref<NSString> KAnimationDurationOption = ns("KAnimationDurationOption");
const Ref<NSString> KAnimationDelayOption = ns("KAnimationDelayOption");
const Ref<NSString> KAnimationShouldIgnoreInteractionEventsOption = ns("KAnimationShouldIgnoreInteractionEventsOption");
const Ref<NSString> KAnimationLockWhileRunningOption = ns("KAnimationLockWhileRunningOption");
const Ref<NSString> KAnimationWillStartNotification = ns("KAnimationWillStartNotification");
const Ref<NSString> KAnimationDidStartNotification = ns("KAnimationDidStartNotification");
const Ref<NSString> KAnimationWillStopNotification = ns("KAnimationWillStopNotification");
const Ref<NSString> KAnimationDidStopNotification = ns("KAnimationDidStopNotification");
const Ref<NSString> KAnimationWillStopNotificationUserInfoFinishedKey = ns("KAnimationWillStopNotificationUserInfoFinishedKey");
const Ref<NSString> KAnimationDidStopNotificationUserInfoFinishedKey = ns("KAnimationDidStopNotificationUserInfoFinishedKey");

K_DEFINE_ANIMATION_CLASS(KAnimation)

KAnimation::~KAnimation() {
    if (delayedStartTimer_) delayedStartTimer_->invalidate();
    // Destroyed in the middle of a run: the touches it held back are let through again.
    endIgnoringInteractionEvents();
}

void KAnimation::init() {
    // The store calls back through a weak delegate for validation. All four base options must be
    // numbers and may be given through dictionary value conversions.
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KAnimation>());
    optionsStore_->setKDictionaryValueConversionsEnabled(true);
    optionsStore_->setSupportedOptionNames(
        nsarray({KAnimationDurationOption, KAnimationDelayOption,
                 KAnimationShouldIgnoreInteractionEventsOption, KAnimationLockWhileRunningOption}));
    Class number = NSNumber::classObject();
    optionsStore_->setOptionClasses(nsdict({{KAnimationDurationOption, number},
                                            {KAnimationDelayOption, number},
                                            {KAnimationShouldIgnoreInteractionEventsOption, number},
                                            {KAnimationLockWhileRunningOption, number}}));
    // The defaults are a 0.2 second run with no delay, touches ignored while running, and a second
    // start refused while running.
    optionsStore_->setDefaultOptions(nsdict({{KAnimationDurationOption, 0.2},
                                             {KAnimationDelayOption, 0.0},
                                             {KAnimationShouldIgnoreInteractionEventsOption, true},
                                             {KAnimationLockWhileRunningOption, true}}));
    state_ = KAnimationStateInitialized;
}

Ref<NSString> KAnimation::description() const {
    // Gives for example "(<object>name: fade, state: 1, options: ...)"; the name and userInfo
    // parts appear only when set.
    return NSString::stringWithFormat(
        "(%@%@%@state: %d, options: %@)", NSObject::description(),
        name_ ? NSString::stringWithFormat("name: %@, ", name_) : ns(""),
        userInfo_ ? NSString::stringWithFormat("userInfo: %@, ", userInfo_) : ns(""),
        static_cast<int>(state_), optionsStore_);
}

// Lets a subclass add options that all share one class, on top of the four base options.
void KAnimation::addOptions(std::initializer_list<Ref<NSString>> names, const Class& optionClass) {
    auto supported = NSMutableArray::array();
    auto classes = NSMutableDictionary::dictionary();
    for (const Ref<NSString>& name : names) {
        supported->addObject(name);
        classes->setObjectForKey(optionClass, name);
    }
    optionsStore_->addSupportedOptionNames(supported);
    optionsStore_->addOptionClasses(classes);
}

// Splices a subclass's part in before the last ')'. For example, "(x, state: 1, options: o)" with
// part "scale: 2" becomes "(x, state: 1, options: o, scale: 2)". If there is no ')', npos keeps
// the whole text.
Ref<NSString> KAnimation::descriptionAddingPart(const Ref<NSString>& inherited, const Ref<NSString>& part) {
    const std::string& text = inherited->utf8();
    return NSString::stringWithFormat("%@, %@%@", ns(text.substr(0, text.rfind(')'))), part, ns(")"));
}

double KAnimation::doubleOption(const Ref<NSString>& option) {
    // A missing value or one that is not a number reads as 0 here and as false in boolOption.
    auto number = as<NSNumber>(valueForOption(option));
    return number ? number->doubleValue() : 0;
}

bool KAnimation::boolOption(const Ref<NSString>& option) {
    auto number = as<NSNumber>(valueForOption(option));
    return number && number->boolValue();
}

double KAnimation::duration() {
    return doubleOption(KAnimationDurationOption);
}
void KAnimation::setDuration(double duration) {
    setValueForOption(ns(duration), KAnimationDurationOption);
}
double KAnimation::delay() {
    return doubleOption(KAnimationDelayOption);
}
void KAnimation::setDelay(double delay) {
    setValueForOption(ns(delay), KAnimationDelayOption);
}

// ---------------------------------------------------------------------------------------------------
// Starting and stopping

void KAnimation::start() {
    // Held for the whole call, because ending the current run may release the last other
    // reference.
    Ref<KAnimation> keepAlive = self<KAnimation>();
    if (isStarted()) {
        // With the lock on, a second start during a run or during a pending delay is ignored.
        if (boolOption(KAnimationLockWhileRunningOption)) return;
        // Unlocked: the current run ends (its stop events follow from end()) and a new one begins.
        if (begun_) {
            end();
        } else {
            cancelDelayedStart();
        }
    }
    // Validation comes before the state changes, so an option that fails raises and leaves the
    // previous state in place.
    optionsStore_->validate();
    state_ = KAnimationStateStarted;
    begun_ = false;
    double delay = doubleOption(KAnimationDelayOption);
    // A zero delay begins synchronously inside start. Any other delay defers begin to a one-shot
    // timer whose block keeps the animation alive until it fires; negative delays are rejected by
    // validation.
    if (delay == 0) {
        beginRun();
        return;
    }
    delayedStartTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        delay, false, [keepAlive](const Ref<NSTimer>& timer) { keepAlive->delayedStartTimerTick(timer); });
}

void KAnimation::delayedStartTimerTick(const Ref<NSTimer>&) {
    // Cleared first, so that the run sees no pending delay.
    delayedStartTimer_ = nullptr;
    beginRun();
}

void KAnimation::beginRun() {
    // Set before begin, so that a stop called during begin ends the run rather than cancelling a
    // delay.
    begun_ = true;
    try {
        begin();
    } catch (...) {
        // A run that could not begin (an assertion of the subclass) leaves the animation as it was made,
        // so that it can be fixed and started again.
        if (state_ == KAnimationStateStarted) {
            state_ = KAnimationStateInitialized;
            begun_ = false;
        }
        throw;
    }
}

void KAnimation::cancelDelayedStart() {
    if (delayedStartTimer_) delayedStartTimer_->invalidate();
    delayedStartTimer_ = nullptr;
}

void KAnimation::stop() {
    if (!isStarted()) {
        // Stopping while initialized or stopped raises a logic exception.
        KLogicException::exceptionWithReason(ns("Cannot stop if animation is not running"), nullptr).raise();
    }
    Ref<KAnimation> keepAlive = self<KAnimation>();
    if (begun_) {
        // Running, or begun and waiting for its first frame: the subclass ends the run early.
        end();
        return;
    }
    // Still waiting out its delay: it never begins, and the stop is reported so that owners and
    // groups waiting for it go on.
    cancelDelayedStart();
    // Both stop moments report finished as false, as they would for a run cut short.
    willStop(false);
    didStop(false);
}

void KAnimation::start(StopBlock didStop) {
    startDidStartWillStopDidStop(nullptr, nullptr, nullptr, std::move(didStop));
}

void KAnimation::startDidStop(Block willStart, StopBlock didStop) {
    startDidStartWillStopDidStop(std::move(willStart), nullptr, nullptr, std::move(didStop));
}

void KAnimation::startDidStartWillStopDidStop(Block willStart, Block didStart, StopBlock willStop,
                                              StopBlock didStop) {
    // Each block replaces any left from before and is cleared when it runs, so it fires for this
    // start only.
    oneTimeWillStartBlock_ = std::move(willStart);
    oneTimeDidStartBlock_ = std::move(didStart);
    oneTimeWillStopBlock_ = std::move(willStop);
    oneTimeDidStopBlock_ = std::move(didStop);
    start();
}

void KAnimation::begin() {
    // Raises unless a subclass overrides it; end below does the same.
    KAbstractMethodException::exceptionWithMethod("begin", KAnimation::classObject(), this, nullptr).raise();
}

void KAnimation::end() {
    KAbstractMethodException::exceptionWithMethod("end", KAnimation::classObject(), this, nullptr).raise();
}

// ---------------------------------------------------------------------------------------------------
// The four moments

namespace {
// Runs a one-time block: it is taken out of its field first, so that the block may set a new one.
template <class Block, class... A>
void runOnce(Block& field, A... arguments) {
    Block block = std::move(field);
    field = nullptr;
    if (block) block(arguments...);
}

// Runs a persistent block from a copy, so that the block may replace itself.
template <class Block, class... A>
void runPersistent(const Block& field, A... arguments) {
    if (!field) return;
    Block block = field;
    block(arguments...);
}
}  // namespace

void KAnimation::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    if (const Ref<NSNotificationCenter>& center = existingNotificationCenter()) {
        // Nothing is posted when existingNotificationCenter gives null. The animation is the
        // notification's object.
        center->postNotificationName(name, self(), userInfo);
    }
}

void KAnimation::willStart() {
    Ref<KAnimation> keepAlive = self<KAnimation>();
    // The flag makes a repeated willStart in one run begin ignoring only once, so the begin and
    // end calls stay paired. The application is held weakly for ending it later.
    if (!ignoringInteraction_ && boolOption(KAnimationShouldIgnoreInteractionEventsOption)) {
        Ref<UIApplication> application = UIApplication::sharedApplication();
        application->beginIgnoringInteractionEvents();
        ignoringApplication_ = application;
        ignoringInteraction_ = true;
    }
    post(KAnimationWillStartNotification);
    runOnce(oneTimeWillStartBlock_);
    runPersistent(willStartBlock_);
}

void KAnimation::didStart() {
    Ref<KAnimation> keepAlive = self<KAnimation>();
    // The state becomes running only here; between start and didStart it stays at started.
    state_ = KAnimationStateRunning;
    post(KAnimationDidStartNotification);
    runOnce(oneTimeDidStartBlock_);
    runPersistent(didStartBlock_);
}

void KAnimation::willStop(bool finished) {
    Ref<KAnimation> keepAlive = self<KAnimation>();
    // Observers read the flag from the user info under the will-stop key as a boolean number.
    post(KAnimationWillStopNotification,
         nsdict({{KAnimationWillStopNotificationUserInfoFinishedKey, finished}}));
    runOnce(oneTimeWillStopBlock_, finished);
    runPersistent(willStopBlock_, finished);
}

void KAnimation::didStop(bool finished) {
    Ref<KAnimation> keepAlive = self<KAnimation>();
    // State and begun_ are reset before the blocks run, so a block that calls start finds the run
    // over.
    state_ = KAnimationStateStopped;
    begun_ = false;
    // Ends the ignoring that this run began, whatever the option says now.
    endIgnoringInteractionEvents();
    post(KAnimationDidStopNotification,
         nsdict({{KAnimationDidStopNotificationUserInfoFinishedKey, finished}}));
    runOnce(oneTimeDidStopBlock_, finished);
    runPersistent(didStopBlock_, finished);
}

void KAnimation::endIgnoringInteractionEvents() {
    // Returns at once unless this animation began ignoring, which keeps extra calls from the
    // destructor or a second didStop harmless.
    if (!ignoringInteraction_) return;
    ignoringInteraction_ = false;
    // If the application is already gone, only the flag and the weak reference are cleared.
    if (auto application = ignoringApplication_.lock()) application->endIgnoringInteractionEvents();
    ignoringApplication_.reset();
}

// ---------------------------------------------------------------------------------------------------
// Options

void KAnimation::optionsStoreValidate(const Ref<KOptionsStore>&) {
    // Only duration and delay are checked, and only when they are numbers. A delay of -1, for
    // example, raises an invalid-argument exception naming that option.
    for (const Ref<NSString>& option : {KAnimationDurationOption, KAnimationDelayOption}) {
        Id value = valueForOption(option);
        auto number = as<NSNumber>(value);
        if (number && number->doubleValue() < 0) {
            KInvalidArgumentException::exceptionWithArgumentName(option->utf8(), value, this,
                                                                 "setValue:forOption:", nullptr)
                .raise();
        }
    }
}
