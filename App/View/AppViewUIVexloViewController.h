#pragma once
// The scan screen: the user holds a finger on a large button; while the finger stays down a scan bar
// sweeps down, up and down again over the screen and the scan sound plays. When the sweep completes
// without the finger being lifted, the navigation controller shows the next screen. Lifting the finger
// (or a touch that the system cancels) stops the sweep unfinished; the next touch starts it again.
//
// Configuration: "App.view.mainUI.vexlo.scanSound" (the player, its "URL" a file of the bundle) and
// "App.view.mainUI.vexlo.scanAnimation.options" ("KAnimationDurationOption" for the whole sweep,
// "KAnimationDelayOption" before it), each a number of seconds up to KAFMaximumConfiguredAnimationSeconds:
// another value (the configuration may come from the server) gives way to the shipped 3 and 0.5 seconds.

#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"
#include "Platform/AVFoundation/AVFoundationFwd.h"

class KSingleLayerSequentialMultipleAnimation;

class AppViewUIVexloViewController : public KAFViewTopAndBottomAdvertsViewController {
    K_CLASS(AppViewUIVexloViewController, KAFViewTopAndBottomAdvertsViewController)

    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    ~AppViewUIVexloViewController() override;

    void loadView() override;
    // Takes the space between the bars, then the base behaviour.
    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;
    void viewWillAppearFirstTime(bool animated) override;

    void fingerButtonTouchDown();
    void fingerButtonTouchUp();

    // Three legs of a third of the duration each, from the scan bar's place to below the screen and back
    // and down again; made on first use.
    const Ref<KSingleLayerSequentialMultipleAnimation>& scanAnimation();
    void scanAnimationWillStart(const Ref<NSNotification>& notification);
    void scanAnimationDidStop(const Ref<NSNotification>& notification);
    void scanAnimationAnimationWillStart(const Ref<NSNotification>& notification);

    // The player of "App.view.mainUI.vexlo.scanSound", made on first use; nil when it cannot be made.
    const Ref<AVAudioPlayer>& scanSound();

    Ref<NSString> advertLocation() override;

    const Ref<UIButton>& fingerButton() const { return fingerButton_; }
    const Ref<UIImageView>& scanView() const { return scanView_; }

  protected:
    AppViewUIVexloViewController() = default;

  private:
    // The scan bar just above the content view's top edge, as wide as the content view.
    void placeScanView();
    // A completed sweep leads on to the next screen.
    void leadOn();

    Ref<UIButton> fingerButton_;
    Ref<UIImageView> scanView_;
    Ref<KSingleLayerSequentialMultipleAnimation> scanAnimation_;
    Ref<AVAudioPlayer> scanSound_;
    bool scanSoundMade_ = false;
};
