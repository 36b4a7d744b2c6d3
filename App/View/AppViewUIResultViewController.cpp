// The result screen: the mood drawn from the configuration, its labels, and the animation that shows it.
#include "App/View/AppViewUIResultViewController.h"

#include "App/Context/AppContext.h"
#include "App/View/AppViewUIScreens.h"
#include "Kestrel/Animation/Multiple/KMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"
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
// An array of mood dictionaries; each one is read for its "title" and "text" entries.
const char* const kMoodsKeyPath = "App.model.result.mood";
// Must be a multiple animation whose first two children are single-layer animations, the title's
// first.
const char* const kShowMoodAnimationKeyPath = "App.view.mainUI.result.showMoodAnimation";
}  // namespace

void AppViewUIResultViewController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    KAFViewTopAndBottomAdvertsViewController::initWithNibName(nibName, bundle);
    // Sets the title, hides the back button and turns off extended edges, which
    // AppViewUIFitBetweenBars requires before it resizes the view.
    AppViewUIPrepareScreen(self<UIViewController>());
}

AppViewUIResultViewController::~AppViewUIResultViewController() {
    // Unregisters from the animation's notifications, stops a pending present timeout and drops
    // the advert observers.
    if (showMoodAnimation_) showMoodAnimation_->notificationCenter()->removeObserver(this);
    if (presentTimeoutTimer_) presentTimeoutTimer_->invalidate();
    stopObservingAdvert();
}

void AppViewUIResultViewController::viewWillAppear(bool animated) {
    // The frame between the bars is set before the base class handles the appearance.
    AppViewUIFitBetweenBars(self<UIViewController>());
    KAFViewTopAndBottomAdvertsViewController::viewWillAppear(animated);
}

void AppViewUIResultViewController::loadView() {
    KAFViewTopAndBottomAdvertsViewController::loadView();
    view()->setBackgroundColor(UIColor::blackColor());
    const Ref<UIView>& content = contentView();

    // These frames assume a 320-point width; viewWillAppearFirstTime replaces them using the real
    // view size.
    moodTextTextView_ = UITextView::textViewWithFrame(CGRectMake(20, 200, 280, 152));
    moodTextTextView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleHeight);
    moodTextTextView_->setBackgroundColor(UIColor::clearColor());
    moodTextTextView_->setTextColor(UIColor::whiteColor());
    moodTextTextView_->setFont(UIFont::systemFontOfSize(20));
    moodTextTextView_->setTextAlignment(NSTextAlignmentCenter);
    moodTextTextView_->setEditable(false);
    moodTextTextView_->setUserInteractionEnabled(false);
    // Both views stay hidden until showMoodAnimationWillStart shows them.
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
    // The 70-point title may shrink to a seventh of its size, 10 points, to fit its width.
    moodTitleLabel_->setMinimumScaleFactor(1.0 / 7.0);
    moodTitleLabel_->setHidden(true);
    content->addSubview(moodTitleLabel_);

    Ref<KAFConfig> config = AppConfig();
    // With no configuration, no array or an empty one, mood is nil and both views keep no text.
    auto mood =
        as<NSDictionary>(AppRandomElement(config ? config->NSArrayForKeyPath(ns(kMoodsKeyPath)) : nullptr));
    if (mood) {
        moodTitleLabel_->setText(as<NSString>(mood->objectForKey("title")));
        moodTextTextView_->setText(as<NSString>(mood->objectForKey("text")));
    }
}

void AppViewUIResultViewController::viewWillAppearFirstTime(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewWillAppearFirstTime(animated);
    // The title takes the upper half and the text the lower, each inset by 20. A 320 by 480 view
    // gives the title (20, 20, 280, 200) and the text (20, 260, 280, 200).
    CGSize size = view()->frame().size;
    moodTitleLabel_->setFrame(CGRectMake(20, 20, size.width - 40, size.height / 2 - 40));
    moodTextTextView_->setFrame(CGRectMake(20, size.height / 2 + 20, size.width - 40, size.height / 2 - 40));
    // The animation's start state: the title at one percent of its size and the text fully
    // transparent.
    moodTitleLabel_->layer()->setTransform(CATransform3DMakeScale(0.01, 0.01, 1));
    moodTextTextView_->layer()->setOpacity(0);
    // Fonts grow with the screen width. At 375 points the scale is 1.171875, so the title's 70
    // points become about 82 and the text's 20 about 23.4.
    CGFloat scale = AppFontScale();
    Ref<UIFont> titleFont = moodTitleLabel_->font();
    moodTitleLabel_->setFont(titleFont->fontWithSize(titleFont->pointSize() * scale));
    Ref<UIFont> textFont = moodTextTextView_->font();
    moodTextTextView_->setFont(textFont->fontWithSize(textFont->pointSize() * scale));
}

void AppViewUIResultViewController::viewDidAppearFirstTime(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewDidAppearFirstTime(animated);
    // When no animation starts, the end state is set here and both handlers are called directly,
    // so the labels appear and "Try again" is offered.
    if (!KAFStartConfiguredAnimation(this, showMoodAnimation())) {
        // Without an animation the mood and "Try again" show at once.
        moodTitleLabel_->layer()->setTransform(CATransform3DIdentity);
        moodTextTextView_->layer()->setOpacity(1);
        showMoodAnimationWillStart(nullptr);
        showMoodAnimationDidStop(nullptr);
    }
    // The plan's arrival leads to advertManagerAdvertsRequestDidFinishLoading, which prepares the
    // after-result advert.
    requestAdverts();
}

const Ref<KMultipleAnimation>& AppViewUIResultViewController::showMoodAnimation() {
    // The result is cached only once a valid animation is built. While none is configured, the
    // lookup repeats on each call and nil is returned.
    if (showMoodAnimation_) return showMoodAnimation_;
    Ref<KAFConfig> config = AppConfig();
    Ref<KAnimation> animation =
        config ? config->KAnimationForKeyPath(ns(kShowMoodAnimationKeyPath)) : nullptr;
    auto group = as<KMultipleAnimation>(animation);
    Ref<NSArray> children = group ? group->animations() : nullptr;
    // Child 0 drives the title and child 1 the text; a child that is not a single-layer animation
    // makes the cast nil.
    auto title = children && children->count() > 0
                     ? std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(children->objectAtIndex(0))
                     : nullptr;
    auto text = children && children->count() > 1
                    ? std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(children->objectAtIndex(1))
                    : nullptr;
    if (!title || !text) {
        // Only a configured animation of the wrong shape is logged; a missing one passes silently.
        if (animation) {
            KAFLogMessage(this, ns("The mood animation needs two single-layer animations"), NSArray::array(),
                          ns(3));
        }
        return showMoodAnimation_;
    }
    title->setLayer(moodTitleLabel_->layer());
    text->setLayer(moodTextTextView_->layer());
    showMoodAnimation_ = group;
    // Registers the start and stop handlers for this animation; the destructor removes the
    // observer.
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
    // The "Try again" button calls restartButtonItemAction and appears only once the mood is fully
    // shown.
    setToolbarItems(AppToolbarItems(ns("Try again"), self<AppViewUIResultViewController>(),
                                    &AppViewUIResultViewController::restartButtonItemAction),
                    true);
}
