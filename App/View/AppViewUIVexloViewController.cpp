/*
 * Runs the scan screen. loadView builds a finger button centred in the content view and a hidden
 * scan bar just above the content's top edge. viewWillAppearFirstTime sizes the button to its
 * image, places the bar at the content's current width and builds the sweep, whose end points come
 * from the bar's layer at that moment. A touch down shows the bar and starts the sweep with the
 * configured duration and delay, and lifting the finger stops it. Notifications from the sweep's
 * own centre play and rewind the sound, switch the bar's image for each leg, and push the next
 * screen after a finished sweep.
 */
#include "App/View/AppViewUIVexloViewController.h"

#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIScreens.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerPositionAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSequentialMultipleAnimation.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"

K_DEFINE_CLASS(AppViewUIVexloViewController)

namespace {
const char* const kScanSoundKeyPath = "App.view.mainUI.vexlo.scanSound";
const char* const kDurationKeyPath = "App.view.mainUI.vexlo.scanAnimation.options.KAnimationDurationOption";
const char* const kDelayKeyPath = "App.view.mainUI.vexlo.scanAnimation.options.KAnimationDelayOption";
// A starting size only: viewWillAppearFirstTime resizes the button to its background image when
// there is one.
constexpr CGFloat kFingerButtonSide = 200;
}  // namespace

void AppViewUIVexloViewController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    KAFViewTopAndBottomAdvertsViewController::initWithNibName(nibName, bundle);
    // Runs after the base initialiser, so the shared title, back button and edges are set once on
    // every new screen.
    AppViewUIPrepareScreen(self<UIViewController>());
}

AppViewUIVexloViewController::~AppViewUIVexloViewController() {
    // Tests the field rather than calling scanAnimation(), which would build a sweep inside the
    // destructor. The field is only set together with the observers added there.
    if (scanAnimation_) scanAnimation_->notificationCenter()->removeObserver(this);
}

void AppViewUIVexloViewController::viewWillAppear(bool animated) {
    // Fits the screen before the base behaviour runs, so anything laid out from the base sees the
    // frame between the bars.
    AppViewUIFitBetweenBars(self<UIViewController>());
    KAFViewTopAndBottomAdvertsViewController::viewWillAppear(animated);
}

void AppViewUIVexloViewController::loadView() {
    KAFViewTopAndBottomAdvertsViewController::loadView();
    view()->setBackgroundColor(UIColor::blackColor());
    const Ref<UIView>& content = contentView();
    CGRect bounds = content->bounds();

    fingerButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    fingerButton_->setFrame(CGRectMake(0, 0, kFingerButtonSide, kFingerButtonSide));
    // The content's bounds can still change once the screen is fitted between the bars. The four
    // flexible margins keep the button centred, and viewWillAppearFirstTime centres it again.
    fingerButton_->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
    fingerButton_->setAutoresizingMask(
        UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    fingerButton_->setBackgroundImage(UIImage::imageNamed(ns("vexlo_fingerButton.png")),
                                      UIControlStateNormal);
    // Both actions hold the screen weakly, so the button, which the screen owns, does not keep the
    // screen alive.
    Weak<AppViewUIVexloViewController> weak = weakSelf<AppViewUIVexloViewController>();
    fingerButton_->addAction(
        [weak](const Id&) {
            if (auto me = weak.lock()) me->fingerButtonTouchDown();
        },
        UIControlEventTouchDown);
    // A touch that the system cancels ends the hold as lifting the finger does.
    fingerButton_->addAction(
        [weak](const Id&) {
            if (auto me = weak.lock()) me->fingerButtonTouchUp();
        },
        UIControlEventTouchUpInside | UIControlEventTouchUpOutside | UIControlEventTouchCancel);
    content->addSubview(fingerButton_);

    scanView_ = UIImageView::imageViewWithFrame(CGRectZero);
    // The bar stays as wide as the content view and pinned to its top.
    scanView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
    // Draws the image at its own size from the top-left corner instead of stretching it to the
    // frame.
    scanView_->setContentMode(UIViewContentModeTopLeft);
    scanView_->setImage(UIImage::imageNamed(ns("vexlo_scan_down.png")));
    // The highlighted image is the one shown while the bar moves up (see
    // scanAnimationAnimationWillStart).
    scanView_->setHighlightedImage(UIImage::imageNamed(ns("vexlo_scan_up.png")));
    // Stays hidden until the first touch down.
    scanView_->setHidden(true);
    placeScanView();
    content->addSubview(scanView_);
}

void AppViewUIVexloViewController::placeScanView() {
    Ref<UIImage> down = UIImage::imageNamed(ns("vexlo_scan_down.png"));
    CGFloat height = down ? down->size().height : 0;
    // The bar sits with its bottom edge on the content's top edge. For example, a 40-point image
    // in a 320-wide content view gives the frame (0, -40, 320, 40). Without the image the height
    // is 0.
    scanView_->setFrame(CGRectMake(0, -height, contentView()->bounds().size.width, height));
}

void AppViewUIVexloViewController::viewDidLoad() {
    KAFViewTopAndBottomAdvertsViewController::viewDidLoad();
    // Making the player here also preloads it, so the first touch does not wait for the sound to
    // load.
    if (const Ref<AVAudioPlayer>& sound = scanSound()) sound->prepareToPlay();
}

void AppViewUIVexloViewController::viewWillAppearFirstTime(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewWillAppearFirstTime(animated);
    Ref<UIImage> background = fingerButton_->backgroundImageForState(UIControlStateNormal);
    if (background) {
        CGRect frame = fingerButton_->frame();
        // Keeps the origin and takes the image's size; the next lines then centre the resized
        // button.
        frame.size = background->size();
        fingerButton_->setFrame(frame);
    }
    CGRect bounds = fingerButton_->superview()->bounds();
    fingerButton_->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
    // The bar is placed at the content view's current width before the sweep takes its start from it,
    // so that the sweep runs where the bar is.
    placeScanView();
    // Called only to build the sweep now; the returned reference is not needed.
    scanAnimation();
}

void AppViewUIVexloViewController::fingerButtonTouchDown() {
    scanView_->setHidden(false);
    // A sweep that the configured duration or delay keeps from starting is over at once.
    if (!KAFStartConfiguredAnimation(this, scanAnimation())) leadOn();
}

void AppViewUIVexloViewController::fingerButtonTouchUp() {
    // scanAnimationDidStop leads on only when the notification reports the sweep finished, so
    // lifting the finger mid-sweep leaves the screen in place.
    if (scanAnimation()->isStarted()) scanAnimation()->stop();
}

const Ref<KSingleLayerSequentialMultipleAnimation>& AppViewUIVexloViewController::scanAnimation() {
    // Built once: later changes to the configuration do not reach an existing sweep.
    if (scanAnimation_) return scanAnimation_;
    // A configured value that is no number of seconds within the bound of configured animations gives way
    // to the shipped one.
    double duration = AppConfiguredSeconds(this, kDurationKeyPath, KAFMaximumConfiguredAnimationSeconds);
    double delay = AppConfiguredSeconds(this, kDelayKeyPath, KAFMaximumConfiguredAnimationSeconds);
    // Loads the view first, so that scanView_, made in loadView, exists.
    view();
    Ref<CALayer> layer = scanView_->layer();
    CGPoint top = layer->position();
    // The bar travels the view's height plus its own height. For example, with the position at y
    // -20, a 480-point view and a 40-point bar, the bottom point is at y 500.
    CGFloat distance = view()->frame().size.height + layer->bounds().size.height;
    CGPoint bottom = CGPointMake(top.x, top.y + distance);

    auto legs = NSMutableArray::array();
    // Down, up, down. Each leg takes a third of the duration: 3 seconds gives 1 second per leg.
    for (auto [from, to] : {std::pair{top, bottom}, std::pair{bottom, top}, std::pair{top, bottom}}) {
        auto leg = KSingleLayerPositionAnimation::animation();
        leg->setValueForOption(NSValue::valueWithCGPoint(from),
                               KSingleLayerPositionAnimationPositionFromOption);
        leg->setValueForOption(NSValue::valueWithCGPoint(to), KSingleLayerPositionAnimationPositionToOption);
        leg->setValueForOption(ns(duration / 3), KAnimationDurationOption);
        legs->addObject(leg);
    }
    scanAnimation_ = KSingleLayerSequentialMultipleAnimation::animation();
    scanAnimation_->setAnimations(legs);
    // The delay is set on the whole sequence only, so it comes before the first leg and not
    // between legs.
    scanAnimation_->setValueForOption(ns(delay), KAnimationDelayOption);
    // Interaction is left on, so that lifting the finger still reaches the button while the sweep
    // runs.
    scanAnimation_->setValueForOption(ns(false), KAnimationShouldIgnoreInteractionEventsOption);
    scanAnimation_->setLayer(layer);

    auto me = self<AppViewUIVexloViewController>();
    AppObserveAnimation(me, scanAnimation_, &AppViewUIVexloViewController::scanAnimationWillStart,
                        &AppViewUIVexloViewController::scanAnimationDidStop);
    // This notification arrives for each leg, and its handler picks the bar's image from the leg's
    // index.
    scanAnimation_->notificationCenter()->addObserver(
        me, &AppViewUIVexloViewController::scanAnimationAnimationWillStart,
        KMultipleAnimationAnimationWillStartNotification, scanAnimation_);
    return scanAnimation_;
}

void AppViewUIVexloViewController::scanAnimationWillStart(const Ref<NSNotification>&) {
    // Plays from the start, because scanAnimationDidStop rewinds the player after every sweep.
    if (const Ref<AVAudioPlayer>& sound = scanSound()) sound->play();
}

void AppViewUIVexloViewController::scanAnimationAnimationWillStart(const Ref<NSNotification>& notification) {
    Ref<NSDictionary> userInfo = notification->userInfo();
    Id leg =
        userInfo
            ? userInfo->objectForKey(KMultipleAnimationAnimationWillStartNotificationUserInfoAnimationKey)
            : nullptr;
    const Ref<NSArray>& legs = scanAnimation_->animations();
    // Without userInfo, or without the leg in it, the loop does not run and the image stays as it
    // was.
    for (NSUInteger i = 0; leg && i < legs->count(); ++i) {
        // The bar shows the up image while it moves up: on the odd legs.
        if (legs->objectAtIndex(i) == leg) scanView_->setHighlighted(i % 2 == 1);
    }
}

void AppViewUIVexloViewController::scanAnimationDidStop(const Ref<NSNotification>& notification) {
    if (const Ref<AVAudioPlayer>& sound = scanSound()) {
        sound->stop();
        // Rewinds the player, so the next touch plays the sound from its beginning.
        sound->setCurrentTime(0);
    }
    Ref<NSDictionary> userInfo = notification->userInfo();
    auto finished =
        userInfo ? as<NSNumber>(userInfo->objectForKey(KAnimationDidStopNotificationUserInfoFinishedKey))
                 : nullptr;
    // A missing flag counts as unfinished, so the screen stays.
    if (finished && finished->boolValue()) leadOn();
}

void AppViewUIVexloViewController::leadOn() {
    // Under any other navigation controller a finished sweep does nothing.
    if (auto navigation = as<AppViewUIMainNavigationController>(navigationController())) {
        navigation->pushNextViewController(self<UIViewController>(), true);
    }
}

const Ref<AVAudioPlayer>& AppViewUIVexloViewController::scanSound() {
    if (!scanSoundMade_) {
        // Set before the attempt, so a missing configuration or a thrown error is not retried: a
        // nil player stays nil.
        scanSoundMade_ = true;
        try {
            if (Ref<KAFConfig> config = AppConfig())
                scanSound_ = config->AVAudioPlayerForKeyPath(ns(kScanSoundKeyPath));
        } catch (const std::exception& e) {
            // The sweep goes on without its sound.
            AppLogCaughtException(this, "The scan sound", e);
        }
    }
    return scanSound_;
}

Ref<NSString> AppViewUIVexloViewController::advertLocation() {
    return ns("vexlo");
}
