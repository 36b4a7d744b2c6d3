#include "App/View/AppViewUIResultViewController.h"

#include "App/Context/AppContext.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIScreens.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITextView.h"

K_DEFINE_CLASS(AppViewUIResultViewController)

namespace {
const char* const kMoodsKeyPath = "App.model.result.mood";
const char* const kShowMoodAnimationKeyPath = "App.view.mainUI.result.showMoodAnimation";
}  // namespace

void AppViewUIResultViewController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    KAFViewTopAndBottomAdvertsViewController::initWithNibName(nibName, bundle);
    AppViewUIPrepareScreen(self<UIViewController>());
}

AppViewUIResultViewController::~AppViewUIResultViewController() {
    if (showMoodAnimation_) showMoodAnimation_->notificationCenter()->removeObserver(this);
    if (presentTimeoutTimer_) presentTimeoutTimer_->invalidate();
    stopObservingAdvert();
}

void AppViewUIResultViewController::viewWillAppear(bool animated) {
    AppViewUIFitBetweenBars(self<UIViewController>());
    KAFViewTopAndBottomAdvertsViewController::viewWillAppear(animated);
}

void AppViewUIResultViewController::loadView() {
    KAFViewTopAndBottomAdvertsViewController::loadView();
    view()->setBackgroundColor(UIColor::blackColor());
    const Ref<UIView>& content = contentView();

    moodTextTextView_ = UITextView::textViewWithFrame(CGRectMake(20, 200, 280, 152));
    moodTextTextView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleHeight);
    moodTextTextView_->setBackgroundColor(UIColor::clearColor());
    moodTextTextView_->setTextColor(UIColor::whiteColor());
    moodTextTextView_->setFont(UIFont::systemFontOfSize(20));
    moodTextTextView_->setTextAlignment(NSTextAlignmentCenter);
    moodTextTextView_->setEditable(false);
    moodTextTextView_->setUserInteractionEnabled(false);
    moodTextTextView_->setHidden(true);
    content->addSubview(moodTextTextView_);

    moodTitleLabel_ = UILabel::labelWithFrame(CGRectMake(20, 20, 280, 160));
    moodTitleLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight |
                                         UIViewAutoresizingFlexibleBottomMargin);
    moodTitleLabel_->setBackgroundColor(UIColor::clearColor());
    moodTitleLabel_->setTextColor(colorWithRGBAHex(0x5082FFFF));
    moodTitleLabel_->setFont(UIFont::boldSystemFontOfSize(70));
    moodTitleLabel_->setTextAlignment(NSTextAlignmentCenter);
    moodTitleLabel_->setAdjustsFontSizeToFitWidth(true);
    moodTitleLabel_->setMinimumScaleFactor(1.0 / 7.0);
    moodTitleLabel_->setHidden(true);
    content->addSubview(moodTitleLabel_);

    Ref<KAFConfig> config = AppConfig();
    auto mood =
        as<NSDictionary>(AppRandomElement(config ? config->NSArrayForKeyPath(ns(kMoodsKeyPath)) : nullptr));
    if (mood) {
        moodTitleLabel_->setText(as<NSString>(mood->objectForKey("title")));
        moodTextTextView_->setText(as<NSString>(mood->objectForKey("text")));
    }
}

void AppViewUIResultViewController::viewWillAppearFirstTime(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewWillAppearFirstTime(animated);
    CGSize size = view()->frame().size;
    moodTitleLabel_->setFrame(CGRectMake(20, 20, size.width - 40, size.height / 2 - 40));
    moodTextTextView_->setFrame(CGRectMake(20, size.height / 2 + 20, size.width - 40, size.height / 2 - 40));
    moodTitleLabel_->layer()->setTransform(CATransform3DMakeScale(0.01, 0.01, 1));
    moodTextTextView_->layer()->setOpacity(0);
    CGFloat scale = AppFontScale();
    Ref<UIFont> titleFont = moodTitleLabel_->font();
    moodTitleLabel_->setFont(titleFont->fontWithSize(titleFont->pointSize() * scale));
    Ref<UIFont> textFont = moodTextTextView_->font();
    moodTextTextView_->setFont(textFont->fontWithSize(textFont->pointSize() * scale));
}

void AppViewUIResultViewController::viewDidAppearFirstTime(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewDidAppearFirstTime(animated);
    if (const Ref<KMultipleAnimation>& animation = showMoodAnimation()) {
        animation->start();
    } else {
        // Without an animation the mood and "Try again" show at once.
        moodTitleLabel_->layer()->setTransform(CATransform3DIdentity);
        moodTextTextView_->layer()->setOpacity(1);
        showMoodAnimationWillStart(nullptr);
        showMoodAnimationDidStop(nullptr);
    }
    requestAdverts();
}

const Ref<KMultipleAnimation>& AppViewUIResultViewController::showMoodAnimation() {
    if (showMoodAnimation_) return showMoodAnimation_;
    Ref<KAFConfig> config = AppConfig();
    Ref<KAnimation> animation =
        config ? config->KAnimationForKeyPath(ns(kShowMoodAnimationKeyPath)) : nullptr;
    auto group = as<KMultipleAnimation>(animation);
    Ref<NSArray> children = group ? group->animations() : nullptr;
    auto title = children && children->count() > 0
                     ? std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(children->objectAtIndex(0))
                     : nullptr;
    auto text = children && children->count() > 1
                    ? std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(children->objectAtIndex(1))
                    : nullptr;
    if (!title || !text) {
        if (animation) {
            KAFLogMessage(this, ns("The mood animation needs two single-layer animations"), NSArray::array(),
                          ns(3));
        }
        return showMoodAnimation_;
    }
    title->setLayer(moodTitleLabel_->layer());
    text->setLayer(moodTextTextView_->layer());
    showMoodAnimation_ = group;
    AppObserveAnimation(self<AppViewUIResultViewController>(), showMoodAnimation_,
                        &AppViewUIResultViewController::showMoodAnimationWillStart,
                        &AppViewUIResultViewController::showMoodAnimationDidStop);
    return showMoodAnimation_;
}

void AppViewUIResultViewController::showMoodAnimationWillStart(const Ref<NSNotification>&) {
    moodTitleLabel_->setHidden(false);
    moodTextTextView_->setHidden(false);
}

void AppViewUIResultViewController::showMoodAnimationDidStop(const Ref<NSNotification>&) {
    setToolbarItems(AppToolbarItems(ns("Try again"), self<AppViewUIResultViewController>(),
                                    &AppViewUIResultViewController::restartButtonItemAction),
                    true);
}

void AppViewUIResultViewController::restartButtonItemAction() {
    if (restarting_) return;
    restarting_ = true;
    if (!afterResultAdvert_ || !afterResultAdvert_->didFinishLoadingFirstTime()) {
        goBack();
        return;
    }
    Ref<KModalAdvert> advert = afterResultAdvert_;
    advert->present(true);
    if (advertPresenting_ || wentBack_) return;
    // A loaded advert that does not begin to present (one that failed after its load, or that its
    // network refuses) would never be dismissed: the screen goes back without it after a short wait.
    Weak<AppViewUIResultViewController> weak = weakSelf<AppViewUIResultViewController>();
    presentTimeoutTimer_ =
        NSTimer::scheduledTimerWithTimeInterval(kPresentTimeout, false, [weak](const Ref<NSTimer>&) {
            auto me = weak.lock();
            if (!me) return;
            me->presentTimeoutTimer_ = nullptr;
            if (me->advertPresenting_) return;
            KAFLogMessage(me.get(), ns("The after-result advert did not present: back without it"),
                          NSArray::array(), ns(4));
            me->goBack();
        });
}

Ref<NSString> AppViewUIResultViewController::advertLocation() {
    return ns("result");
}

void AppViewUIResultViewController::advertManagerAdvertsRequestDidFinishLoading(
    const Ref<NSNotification>& notification) {
    KAFViewTopAndBottomAdvertsViewController::advertManagerAdvertsRequestDidFinishLoading(notification);
    // The screen and its base both ask for the plan when it appears: one after-result advert serves.
    if (afterResultAdvert_) return;
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    Ref<KAFAdvertManager> manager = context ? context->advertManager() : nullptr;
    if (!manager) return;
    Ref<NSString> location = NSString::stringWithFormat("mainUI.%@.afterResult", advertLocation());
    Ref<KAdvert> advert =
        manager->newAdvertForLocationContainingViewController(location, navigationController());
    afterResultAdvert_ = as<KModalAdvert>(advert);
    if (advert && !afterResultAdvert_) {
        KAFLogMessage(
            this, NSString::stringWithFormat("The advert of %@ is not a modal advert: not shown", location),
            NSArray::array(), ns(4));
    }
    if (!afterResultAdvert_) return;
    Ref<NSNotificationCenter> center = afterResultAdvert_->notificationCenter();
    auto me = self<AppViewUIResultViewController>();
    center->addObserver(me, &AppViewUIResultViewController::afterResultAdvertWillPresent,
                        KModalAdvertWillPresentNotification, afterResultAdvert_);
    center->addObserver(me, &AppViewUIResultViewController::afterResultAdvertDidDismiss,
                        KModalAdvertDidDismissNotification, afterResultAdvert_);
    afterResultAdvert_->prepareToPresent();
}

void AppViewUIResultViewController::afterResultAdvertWillPresent(const Ref<NSNotification>&) {
    advertPresenting_ = true;
}

void AppViewUIResultViewController::afterResultAdvertDidDismiss(const Ref<NSNotification>&) {
    // A dismissal that "Try again" did not ask for (an advert that unloads by itself) leaves the user
    // reading the mood.
    if (!restarting_) return;
    stopObservingAdvert();
    goBack();
}

void AppViewUIResultViewController::stopObservingAdvert() {
    if (afterResultAdvert_) afterResultAdvert_->notificationCenter()->removeObserver(this);
}

void AppViewUIResultViewController::goBack() {
    if (wentBack_) return;
    wentBack_ = true;
    if (presentTimeoutTimer_) presentTimeoutTimer_->invalidate();
    presentTimeoutTimer_ = nullptr;
    stopObservingAdvert();
    if (auto navigation = as<AppViewUIMainNavigationController>(navigationController())) {
        navigation->pushNextViewController(self<UIViewController>(), true);
    }
}
