#pragma once
// The result screen: reveals a mood (a title and a text picked at random from "App.model.result.mood")
// with the two-part animation of "App.view.mainUI.result.showMoodAnimation", then offers "Try again".
// When the advert plan arrives, it prepares the modal advert of "mainUI.result.afterResult"; "Try again"
// presents that advert when it has loaded and returns to the scan screen once it is dismissed, or at once
// when there is none, it has not loaded, or it does not begin to present within kPresentTimeout.

#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"

class KModalAdvert;
class KMultipleAnimation;

class AppViewUIResultViewController : public KAFViewTopAndBottomAdvertsViewController {
    K_CLASS(AppViewUIResultViewController, KAFViewTopAndBottomAdvertsViewController)

    // How long "Try again" waits for a loaded advert to begin presenting before it goes back without it.
    static constexpr NSTimeInterval kPresentTimeout = 1.0;

    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    ~AppViewUIResultViewController() override;

    void loadView() override;
    // Takes the space between the bars, then the base behaviour.
    void viewWillAppear(bool animated) override;
    void viewWillAppearFirstTime(bool animated) override;
    // Starts the mood animation, then asks for the advert plan.
    void viewDidAppearFirstTime(bool animated) override;

    // The configured animation with the title's layer for its first child and the text's for its second;
    // made on first use, nil when the configuration has no such animation.
    const Ref<KMultipleAnimation>& showMoodAnimation();
    void showMoodAnimationWillStart(const Ref<NSNotification>& notification);
    void showMoodAnimationDidStop(const Ref<NSNotification>& notification);
    void restartButtonItemAction();

    Ref<NSString> advertLocation() override;
    // Makes and prepares the after-result advert, once per screen.
    void advertManagerAdvertsRequestDidFinishLoading(const Ref<NSNotification>& notification) override;
    void afterResultAdvertWillPresent(const Ref<NSNotification>& notification);
    void afterResultAdvertDidDismiss(const Ref<NSNotification>& notification);

    const Ref<UILabel>& moodTitleLabel() const { return moodTitleLabel_; }
    const Ref<UITextView>& moodTextTextView() const { return moodTextTextView_; }
    const Ref<KModalAdvert>& afterResultAdvert() const { return afterResultAdvert_; }

  protected:
    AppViewUIResultViewController() = default;

  private:
    void stopObservingAdvert();
    // Back to the scan screen, once.
    void goBack();

    Ref<UILabel> moodTitleLabel_;
    Ref<UITextView> moodTextTextView_;
    Ref<KMultipleAnimation> showMoodAnimation_;
    Ref<KModalAdvert> afterResultAdvert_;
    // "Try again" has been tapped: later taps do nothing, and only now does a dismissal lead back.
    bool restarting_ = false;
    bool advertPresenting_ = false;
    bool wentBack_ = false;
    Ref<NSTimer> presentTimeoutTimer_;
};
