/*
 * Runs the voice-record screen. loadView splits the content view into an upper levels panel (a
 * stretched frame image with the graph inside it) and a hidden lower half holding the instruction
 * and a randomly picked text. viewWillAppearFirstTime splits the halves again at the fitted size
 * and scales both fonts. viewDidAppearFirstTime asks for the microphone. startRecording then
 * starts the recorder, gives it to the graph and starts the reveal. The reveal's will-start and
 * did-stop notifications show the lower half and put "Next" in the toolbar. Every route off the
 * screen goes through pushNext, which leads on once.
 */
#include "App/View/AppViewUIVoiceRecordViewController.h"

#include "App/Context/AppContext.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIScreens.h"
#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimationProtocol.h"
#include "Kestrel/AppFramework/AudioManager/KAFAudioManager.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/View/Misc/KAudioLevelsGraphView.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITextView.h"

K_DEFINE_CLASS(AppViewUIVoiceRecordViewController)

namespace {
const char* const kTextsKeyPath = "App.model.voiceRecord.read.text";
const char* const kLineColorKeyPath = "App.view.mainUI.voiceRecord.audioLevelsGraph.lineColorSetting";
const char* const kRecorderKeyPath = "App.view.mainUI.voiceRecord.audioRecorder";
const char* const kReadViewAnimationKeyPath = "App.view.mainUI.voiceRecord.readViewAnimation";
}  // namespace

void AppViewUIVoiceRecordViewController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    KAFViewTopAndBottomAdvertsViewController::initWithNibName(nibName, bundle);
    AppViewUIPrepareScreen(self<UIViewController>());
}

AppViewUIVoiceRecordViewController::~AppViewUIVoiceRecordViewController() {
    if (readViewAnimation_) readViewAnimation_->notificationCenter()->removeObserver(this);
}

void AppViewUIVoiceRecordViewController::viewWillAppear(bool animated) {
    AppViewUIFitBetweenBars(self<UIViewController>());
    KAFViewTopAndBottomAdvertsViewController::viewWillAppear(animated);
}

void AppViewUIVoiceRecordViewController::loadView() {
    KAFViewTopAndBottomAdvertsViewController::loadView();
    view()->setBackgroundColor(UIColor::blackColor());
    const Ref<UIView>& content = contentView();
    // Sizes taken before the screen is fitted between the bars; viewWillAppearFirstTime lays both
    // halves out again.
    CGFloat width = content->bounds().size.width;
    CGFloat height = content->bounds().size.height;
    Ref<KAFConfig> config = AppConfig();

    audioLevelsView_ = UIView::viewWithFrame(CGRectMake(0, 0, width, height / 2));
    // When the content's height changes, the read view keeps its height (flexible top margin) and
    // this view takes the difference.
    audioLevelsView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    content->addSubview(audioLevelsView_);

    Ref<UIImage> panel = UIImage::imageNamed(ns("voiceRecord_screen.png"));
    audioLevelsScreenView_ = UIImageView::imageViewWithImage(panel);
    audioLevelsScreenView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                                UIViewAutoresizingFlexibleHeight);
    // A 5-point inset on each side: a 320 by 200 panel gives (5, 5, 310, 190).
    audioLevelsScreenView_->setFrame(CGRectInset(audioLevelsView_->bounds(), 5, 5));
    audioLevelsView_->addSubview(audioLevelsScreenView_);
    // Keeps 20-point caps and stretches the middle, so the frame's edges keep their shape at any
    // size. Without the image the view stays empty.
    if (panel) audioLevelsScreenView_->setImage(panel->stretchableImageWithLeftCapWidth(20, 20));

    audioLevelsGraphView_ =
        KAudioLevelsGraphView::viewWithFrame(CGRectInset(audioLevelsView_->bounds(), 10, 10));
    audioLevelsGraphView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                               UIViewAutoresizingFlexibleHeight);
    if (config) {
        // Without a configuration the graph keeps its own line colour.
        audioLevelsGraphView_->setValueForOption(config->UIColorForKeyPath(ns(kLineColorKeyPath)),
                                                 KAudioLevelsGraphViewLineColorOption);
    }
    audioLevelsGraphView_->setValueForOption(ns(6), KAudioLevelsGraphViewXOffsetOption);
    audioLevelsView_->addSubview(audioLevelsGraphView_);

    readView_ = UIView::viewWithFrame(CGRectMake(0, height / 2, width, height / 2));
    readView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    // Shown by readViewAnimationWillStart, either when the reveal starts or straight away when
    // there is no reveal.
    readView_->setHidden(true);
    content->addSubview(readView_);
    CGSize readSize = readView_->bounds().size;

    // A 20-point margin on each side: a 320-wide read view gives a 280-wide label.
    instructionsLabel_ = UILabel::labelWithFrame(CGRectMake(20, 0, readSize.width - 40, 40));
    instructionsLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                            UIViewAutoresizingFlexibleBottomMargin);
    instructionsLabel_->setText(ns("Read these words to measure your mood:"));
    instructionsLabel_->setTextColor(colorWithRGBAHex(0x5082FFFF));
    instructionsLabel_->setNumberOfLines(2);
    instructionsLabel_->setMinimumScaleFactor(2.0 / 3.0);
    instructionsLabel_->setBackgroundColor(UIColor::clearColor());
    instructionsLabel_->setFont(UIFont::systemFontOfSize(15));
    readView_->addSubview(instructionsLabel_);

    CGFloat labelBottom = CGRectGetMaxY(instructionsLabel_->frame());
    readTextView_ = UITextView::textViewWithFrame(
        CGRectMake(20, labelBottom + 10, readSize.width - 40, readSize.height - (labelBottom + 20)));
    readTextView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    readTextView_->setFont(AppFontWithName("Verdana-Italic", 14));
    readTextView_->setBackgroundColor(UIColor::clearColor());
    readTextView_->setTextColor(UIColor::whiteColor());
    readTextView_->setTextAlignment(NSTextAlignmentCenter);
    readTextView_->setEditable(false);
    // The text is only for reading: it cannot be edited and takes no touches.
    readTextView_->setUserInteractionEnabled(false);
    readTextView_->setText(
        as<NSString>(AppRandomElement(config ? config->NSArrayForKeyPath(ns(kTextsKeyPath)) : nullptr)));
    readView_->addSubview(readTextView_);
}

void AppViewUIVoiceRecordViewController::viewWillAppearFirstTime(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewWillAppearFirstTime(animated);
    CGSize size = contentView()->bounds().size;
    audioLevelsView_->setFrame(CGRectMake(0, 0, size.width, size.height / 2));
    // Splits the halves again at the fitted size: content of 320 by 400 gives (0, 0, 320, 200) and
    // (0, 200, 320, 200).
    readView_->setFrame(CGRectMake(0, size.height / 2, size.width, size.height / 2));
    CGFloat scale = AppFontScale();
    Ref<UIFont> labelFont = instructionsLabel_->font();
    // Scales from the current size, so this must run only once. For example, at a width of 375 the
    // scale is about 1.17, and 15 points become about 17.6.
    instructionsLabel_->setFont(labelFont->fontWithSize(labelFont->pointSize() * scale));
    Ref<UIFont> textFont = readTextView_->font();
    readTextView_->setFont(textFont->fontWithSize(textFont->pointSize() * scale));
}

void AppViewUIVoiceRecordViewController::viewDidAppearFirstTime(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewDidAppearFirstTime(animated);
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    Ref<KAFAudioManager> audioManager = context ? context->audioManager() : nullptr;
    Ref<AVAudioSession> session = audioManager ? audioManager->audioSession() : nullptr;
    // With no context, audio manager or session, recording starts without asking.
    if (!session) {
        startRecording();
        return;
    }
    // The block keeps the screen until it has run; the session answers on the main run loop.
    auto me = self<AppViewUIVoiceRecordViewController>();
    // The handler holds the screen strongly, so a screen already popped still records or leads on
    // when the answer comes.
    session->requestRecordPermission([me](bool granted) {
        if (granted) {
            me->startRecording();
        } else {
            me->cannotRecord();
        }
    });
}

void AppViewUIVoiceRecordViewController::viewWillDisappear(bool animated) {
    KAFViewTopAndBottomAdvertsViewController::viewWillDisappear(animated);
    // Stops the recording whenever the screen is about to go, whether it is pushed over or popped.
    if (audioRecorder_) audioRecorder_->stop();
}

void AppViewUIVoiceRecordViewController::startRecording() {
    const Ref<AVAudioRecorder>& recorder = audioRecorder();
    // A recorder that is nil or whose record() returns false leads on at once.
    if (!recorder || !recorder->record()) {
        KAFLogMessage(this, ns("The recorder cannot start: on to the result"), NSArray::array(), ns(3));
        cannotRecord();
        return;
    }
    // The graph starts drawing levels only once the recorder is actually recording.
    audioLevelsGraphView_->setAudioRecorder(recorder);
    // When the reveal starts, the did-stop notification adds "Next" later.
    if (KAFStartConfiguredAnimation(this, readViewAnimation())) return;
    // Without a reveal the text and "Next" show at once.
    readViewAnimationWillStart(nullptr);
    // Both handlers ignore their argument, so nil is enough.
    readViewAnimationDidStop(nullptr);
}

void AppViewUIVoiceRecordViewController::cannotRecord() {
    // Goes through pushNext, so a refusal that comes after "Next" was tapped does not push a
    // second screen.
    pushNext();
}

const Ref<AVAudioRecorder>& AppViewUIVoiceRecordViewController::audioRecorder() {
    if (!audioRecorderMade_) {
        // Set before the attempt: a recorder that failed or had no configuration is not tried
        // again.
        audioRecorderMade_ = true;
        try {
            if (Ref<KAFConfig> config = AppConfig())
                audioRecorder_ = config->AVAudioRecorderForKeyPath(ns(kRecorderKeyPath));
        } catch (const std::exception& e) {
            AppLogCaughtException(this, "The recorder", e);
        }
    }
    return audioRecorder_;
}

const Ref<KAnimation>& AppViewUIVoiceRecordViewController::readViewAnimation() {
    // Only a usable animation is cached. When there is none, each call asks the configuration
    // again.
    if (readViewAnimation_) return readViewAnimation_;
    Ref<KAFConfig> config = AppConfig();
    Ref<KAnimation> animation =
        config ? config->KAnimationForKeyPath(ns(kReadViewAnimationKeyPath)) : nullptr;
    // Only an animation that takes a single layer can be tied to the read view. Any other kind is
    // logged and dropped, and the text then shows at once.
    auto singleLayer = std::dynamic_pointer_cast<KSingleLayerAnimationProtocol>(animation);
    if (!singleLayer) {
        if (animation)
            KAFLogMessage(this, ns("The read view's animation is not a single-layer animation"),
                          NSArray::array(), ns(3));
        return readViewAnimation_;
    }
    // The layer is attached before the observers, so the reveal moves the read view from its first
    // start.
    singleLayer->setLayer(readView_->layer());
    readViewAnimation_ = animation;
    AppObserveAnimation(self<AppViewUIVoiceRecordViewController>(), animation,
                        &AppViewUIVoiceRecordViewController::readViewAnimationWillStart,
                        &AppViewUIVoiceRecordViewController::readViewAnimationDidStop);
    return readViewAnimation_;
}

void AppViewUIVoiceRecordViewController::readViewAnimationWillStart(const Ref<NSNotification>&) {
    readView_->setHidden(false);
}

void AppViewUIVoiceRecordViewController::readViewAnimationDidStop(const Ref<NSNotification>&) {
    // The button holds the screen weakly, through the template in AppViewUIScreens.h.
    setToolbarItems(AppToolbarItems(ns("Next"), self<AppViewUIVoiceRecordViewController>(),
                                    &AppViewUIVoiceRecordViewController::nextButtonItemAction),
                    true);
}

void AppViewUIVoiceRecordViewController::nextButtonItemAction() {
    pushNext();
}

void AppViewUIVoiceRecordViewController::pushNext() {
    // The flag is set even when no main navigation controller is found, so later calls do nothing
    // as well. For example, a second tap on "Next" is ignored.
    if (left_) return;
    left_ = true;
    if (auto navigation = as<AppViewUIMainNavigationController>(navigationController())) {
        navigation->pushNextViewController(self<UIViewController>(), true);
    }
}

Ref<NSString> AppViewUIVoiceRecordViewController::advertLocation() {
    // The advert slot name of this screen.
    return ns("voiceRecord");
}
