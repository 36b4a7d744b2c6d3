#pragma once
// A user interface of the view component: one view controller, shown with a show animation and hidden
// with a hide animation. The component follows each animation on the animation's own centre and
// announces its four steps on the context's centre (sender: the component, no userInfo): will-show when
// the show animation will start (after giving the controller's view the screen's application frame),
// did-show when it has stopped (finished or not), and the same for hiding.
//
// Subclasses make the view controller (loadViewController, abstract here) and may make other
// animations; the default animation is a KSingleLayerNoAnimation on the controller's view, which starts
// and stops at once. A configured animation that the configuration does not give (returnNilObjects), or
// gives in a form that makes no animation or whose run cannot start, falls back to the default one (with
// a log line for the last two), so that an interface always shows and hides.

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFContext;
class KAFViewUI;
class KAnimation;

extern const Ref<NSString> KAFViewUIComponentWillShowNotification;
extern const Ref<NSString> KAFViewUIComponentDidShowNotification;
extern const Ref<NSString> KAFViewUIComponentWillHideNotification;
extern const Ref<NSString> KAFViewUIComponentDidHideNotification;

// The longest that an animation described in the configuration may run, its delays included: the
// configuration may come from the server, and a screen waits for its animations to end.
inline constexpr double KAFMaximumConfiguredAnimationSeconds = 60;

// How long the animation runs from its start until it stops, delays and the children of groups included
// (one after another, together, or each after its offset); infinity when a duration, delay or offset is
// infinite or no number. A negative one counts as 0 here: the animation refuses it as it starts.
double KAFAnimationRunSeconds(const Ref<KAnimation>& animation);

// Starts an animation that the configuration described, for the owner. When the run cannot start (an
// option the configuration got wrong, a group without animations, a single-layer animation without its
// layer), or would run longer than KAFMaximumConfiguredAnimationSeconds, the reason is logged for the
// owner at level 3 and the answer is NO: nothing runs, and the owner goes on as it does without that
// animation. YES when it started (or, locked while running, went on).
bool KAFStartConfiguredAnimation(const NSObject* owner, const Ref<KAnimation>& animation);

class KAFViewUIComponent : public NSObject {
    K_CLASS(KAFViewUIComponent, NSObject)

    // Keeps the UI without owning it.
    virtual void initWithUI(const Ref<KAFViewUI>& UI);
    ~KAFViewUIComponent() override;

    Ref<KAFViewUI> UI() const { return UI_.lock(); }
    // Made on first use by loadViewController.
    Ref<UIViewController> viewController();
    // Made on first use by loadShowAnimation / loadHideAnimation, then followed.
    Ref<KAnimation> showAnimation();
    Ref<KAnimation> hideAnimation();

    // Start the show or the hide animation; one that cannot start is replaced by the default animation.
    void show();
    void hide();

    // Observers of the animations.
    void showAnimationWillStart(const Ref<NSNotification>& notification);
    void showAnimationDidStop(const Ref<NSNotification>& notification);
    void hideAnimationWillStart(const Ref<NSNotification>& notification);
    void hideAnimationDidStop(const Ref<NSNotification>& notification);

    // The four steps.
    virtual void willShow();
    virtual void didShow();
    virtual void willHide();
    virtual void didHide();

protected:
    KAFViewUIComponent() = default;

    // Raises KAbstractMethodException.
    virtual Ref<UIViewController> loadViewController();
    virtual Ref<KAnimation> loadShowAnimation();
    virtual Ref<KAnimation> loadHideAnimation();
    // The no-op animation on the view controller's view.
    Ref<KAnimation> defaultAnimation();
    // The animation described at the key path, acting on the layer when it is a single-layer animation;
    // the default animation when the configuration gives none.
    Ref<KAnimation> configuredAnimation(const Ref<NSString>& keyPath, const Ref<CALayer>& layer);
    Ref<KAFContext> context() const;

private:
    using Observer = void (KAFViewUIComponent::*)(const Ref<NSNotification>&);
    void follow(const Ref<KAnimation>& animation, Observer willStart, Observer didStop);
    // Starts the animation of the field; when it cannot start, the field's animation becomes the default
    // one, followed in its place, and that starts.
    void start(Ref<KAnimation>& animation, Observer willStart, Observer didStop);
    void post(const Ref<NSString>& name);

    Weak<KAFViewUI> UI_;
    Ref<UIViewController> viewController_;
    Ref<KAnimation> showAnimation_;
    Ref<KAnimation> hideAnimation_;
};
