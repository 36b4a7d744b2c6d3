/*
 * Measures and starts animations that come from the configuration, and drives a user interface
 * component through showing and hiding. KAFAnimationRunSeconds adds up delays and durations
 * through nested groups. KAFStartConfiguredAnimation refuses runs over the limit and turns start
 * failures into a logged false. A component loads its view controller and each animation once,
 * then registers for that animation's will-start and did-stop notifications. On those it calls
 * willShow, didShow, willHide or didHide, which post the matching name on the context's centre.
 */
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/Multiple/KChoreographedMultipleAnimation.h"
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/Multiple/KSequentialMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerNoAnimation.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Categories/UIScreen+KUIScreenEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIViewController.h"

// Each notification name is the string of its own identifier.
const Ref<NSString> KAFViewUIComponentWillShowNotification = ns("KAFViewUIComponentWillShowNotification");
const Ref<NSString> KAFViewUIComponentDidShowNotification = ns("KAFViewUIComponentDidShowNotification");
const Ref<NSString> KAFViewUIComponentWillHideNotification = ns("KAFViewUIComponentWillHideNotification");
const Ref<NSString> KAFViewUIComponentDidHideNotification = ns("KAFViewUIComponentDidHideNotification");

K_DEFINE_CLASS(KAFViewUIComponent)

namespace {
// A number of seconds as long as it keeps an animation running: infinity for one that is no number, and 0
// for a negative one (which the animation refuses as it starts).
double seconds(double value) { return std::isnan(value) ? INFINITY : std::max(value, 0.0); }
}  // namespace

// Recurses into groups. A single animation runs for its delay plus its duration. A sequential
// group adds its children's runs; any other group takes the latest child end, which for a
// choreographed group is offset plus the child's run. For example, a sequential group with delay 1
// over children of 2 and 3 seconds gives 6. A choreographed group with delay 1, offsets 0 and 4
// and the same children gives 1 + max(0 + 2, 4 + 3) = 8.
double KAFAnimationRunSeconds(const Ref<KAnimation>& animation) {
    if (!animation) return 0;
    double delay = seconds(animation->delay());
    auto group = as<KMultipleAnimation>(animation);
    if (!group) return delay + seconds(animation->duration());
    Ref<NSArray> children = group->animations();
    bool sequential = group->isKindOf<KSequentialMultipleAnimation>();
    bool choreographed = group->isKindOf<KChoreographedMultipleAnimation>();
    auto offsets = choreographed
                       ? as<NSArray>(group->valueForOption(KChoreographedMultipleAnimationAnimationStartOffsetsOption))
                       : nullptr;
    double body = 0;
    // A nil children array gives a body of 0, and an entry that as<KAnimation> does not yield
    // counts as 0 through the nil check above.
    for (NSUInteger i = 0; children && i < children->count(); ++i) {
        double child = KAFAnimationRunSeconds(as<KAnimation>(children->objectAtIndex(i)));
        if (sequential) {
            body += child;
        } else {
            // A choreographed child starts after its offset (none, or one that is no number, reads as 0).
            auto offset = offsets && i < offsets->count() ? as<NSNumber>(offsets->objectAtIndex(i)) : nullptr;
            // An offset past the end of the offsets array, or one that is not an NSNumber, counts
            // as 0. A NaN offset becomes infinity through seconds, which makes the whole run too
            // long.
            body = std::max(body, (offset ? seconds(offset->doubleValue()) : 0) + child);
        }
    }
    return delay + body;
}

bool KAFStartConfiguredAnimation(const NSObject* owner, const Ref<KAnimation>& animation) {
    if (!animation) return false;
    try {
        // The negated comparison refuses every value that is not at most the limit, infinity
        // included: a delay of 2 with a duration of 59 gives 61 and is refused.
        if (!(KAFAnimationRunSeconds(animation) <= KAFMaximumConfiguredAnimationSeconds)) {
            KAFLogMessage(owner,
                          NSString::stringWithFormat("The configured animation %@ is not started: it would run longer "
                                                     "than %g seconds",
                                                     animation->className(), KAFMaximumConfiguredAnimationSeconds),
                          NSArray::array(), ns(3));
            return false;
        }
        // Any std::exception thrown while measuring or starting is caught below, logged with
        // KExceptionLogText and answered with false.
        animation->start();
        return true;
    } catch (const std::exception& exception) {
        KAFLogMessage(owner,
                      NSString::stringWithFormat("The configured animation %@ cannot start: %s",
                                                 animation->className(), KExceptionLogText(exception).c_str()),
                      NSArray::array(), ns(3));
        return false;
    }
}

void KAFViewUIComponent::initWithUI(const Ref<KAFViewUI>& UI) { UI_ = UI; }

// follow registered this component on each loaded animation's centre; removing it here keeps those
// centres from holding a registration for a component that is being destroyed.
KAFViewUIComponent::~KAFViewUIComponent() {
    if (showAnimation_) showAnimation_->notificationCenter()->removeObserver(this);
    if (hideAnimation_) hideAnimation_->notificationCenter()->removeObserver(this);
}

// Walks from UI to view to context and yields nil at the first missing link; post relies on this
// to send nothing when there is no context.
Ref<KAFContext> KAFViewUIComponent::context() const {
    auto ui = UI();
    auto view = ui ? ui->view() : nullptr;
    return view ? view->context() : nullptr;
}

// The controller is made once and kept, so every later call returns the same one, including the
// calls from defaultAnimation.
Ref<UIViewController> KAFViewUIComponent::viewController() {
    if (!viewController_) viewController_ = loadViewController();
    return viewController_;
}

// Always raises, so any subclass that is shown must override it.
Ref<UIViewController> KAFViewUIComponent::loadViewController() {
    KAbstractMethodException::exceptionWithMethod("loadViewController", KAFViewUIComponent::classObject(), this, nullptr)
        .raise();
}

// Makes a fresh animation on each call, bound to the controller's view layer; this loads the
// controller and its view if needed.
Ref<KAnimation> KAFViewUIComponent::defaultAnimation() {
    auto animation = KSingleLayerNoAnimation::animation();
    animation->setLayer(viewController()->view()->layer());
    return animation;
}

Ref<KAnimation> KAFViewUIComponent::configuredAnimation(const Ref<NSString>& keyPath, const Ref<CALayer>& layer) {
    // Needs a context, because the configuration is read through context().
    Ref<KAnimation> animation = context()->config()->KAnimationForKeyPath(keyPath);
    if (!animation) return defaultAnimation();
    // Only single-layer animations receive the given layer; any other animation is returned as
    // configured.
    if (auto single = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation)) single->setLayer(layer);
    return animation;
}

Ref<KAnimation> KAFViewUIComponent::loadShowAnimation() { return defaultAnimation(); }
Ref<KAnimation> KAFViewUIComponent::loadHideAnimation() { return defaultAnimation(); }

// Registers for the two notifications only when this animation is the sender, so a centre shared
// by several animations still delivers only this animation's steps.
void KAFViewUIComponent::follow(const Ref<KAnimation>& animation, Observer willStart, Observer didStop) {
    Ref<NSNotificationCenter> center = animation->notificationCenter();
    auto me = self<KAFViewUIComponent>();
    center->addObserver(me, willStart, KAnimationWillStartNotification, animation);
    center->addObserver(me, didStop, KAnimationDidStopNotification, animation);
}

// Loading and following happen together, only once, so the component is never registered twice for
// the same animation.
Ref<KAnimation> KAFViewUIComponent::showAnimation() {
    if (!showAnimation_) {
        showAnimation_ = loadShowAnimation();
        follow(showAnimation_, &KAFViewUIComponent::showAnimationWillStart, &KAFViewUIComponent::showAnimationDidStop);
    }
    return showAnimation_;
}

Ref<KAnimation> KAFViewUIComponent::hideAnimation() {
    if (!hideAnimation_) {
        hideAnimation_ = loadHideAnimation();
        follow(hideAnimation_, &KAFViewUIComponent::hideAnimationWillStart, &KAFViewUIComponent::hideAnimationDidStop);
    }
    return hideAnimation_;
}

// Takes the field itself by reference. On failure, the failed animation's registrations are
// dropped and the field is replaced by a fresh default animation, which is followed and started
// directly without the limit check. For example, a configured hide lasting 90 seconds is refused;
// the default then starts and stops at once, so willHide and didHide still run.
void KAFViewUIComponent::start(Ref<KAnimation>& animation, Observer willStart, Observer didStop) {
    if (KAFStartConfiguredAnimation(this, animation)) return;
    animation->notificationCenter()->removeObserver(this);
    animation = defaultAnimation();
    follow(animation, willStart, didStop);
    animation->start();
}

void KAFViewUIComponent::show() {
    KAFLogMethodCall(this, "show");
    // Called for its side effect: it makes sure the field is loaded and followed before start
    // reads it.
    showAnimation();
    start(showAnimation_, &KAFViewUIComponent::showAnimationWillStart,
          &KAFViewUIComponent::showAnimationDidStop);
}

void KAFViewUIComponent::hide() {
    KAFLogMethodCall(this, "hide");
    hideAnimation();
    start(hideAnimation_, &KAFViewUIComponent::hideAnimationWillStart,
          &KAFViewUIComponent::hideAnimationDidStop);
}

// Each animation notification maps to one step; the notification itself is not used.
void KAFViewUIComponent::showAnimationWillStart(const Ref<NSNotification>&) { willShow(); }
void KAFViewUIComponent::showAnimationDidStop(const Ref<NSNotification>&) { didShow(); }
void KAFViewUIComponent::hideAnimationWillStart(const Ref<NSNotification>&) { willHide(); }
void KAFViewUIComponent::hideAnimationDidStop(const Ref<NSNotification>&) { didHide(); }

void KAFViewUIComponent::post(const Ref<NSString>& name) {
    // Nothing is posted when the component has lost its context.
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->postNotificationName(name, self());
}

void KAFViewUIComponent::willShow() {
    KAFLogMethodCall(this, "willShow");
    auto ui = UI();
    auto view = ui ? ui->view() : nullptr;
    // The frame is set before posting, so will-show observers see the view at the screen's
    // application frame. Without a view component or a main screen, only the notification goes
    // out.
    if (view && view->mainScreen()) {
        viewController()->view()->setFrame(applicationFrameCorrectedForOrientation(view->mainScreen()));
    }
    post(KAFViewUIComponentWillShowNotification);
}

void KAFViewUIComponent::didShow() {
    KAFLogMethodCall(this, "didShow");
    post(KAFViewUIComponentDidShowNotification);
}

// The base hide steps only log and post; a subclass does its own work before calling them.
void KAFViewUIComponent::willHide() {
    KAFLogMethodCall(this, "willHide");
    post(KAFViewUIComponentWillHideNotification);
}

void KAFViewUIComponent::didHide() {
    KAFLogMethodCall(this, "didHide");
    post(KAFViewUIComponentDidHideNotification);
}
