#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "App/Context/AppContext.h"
#include "App/Kit/AppClasses.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIResultViewController.h"
#include "App/View/AppViewUIScreens.h"
#include "App/View/AppViewUIVexloViewController.h"
#include "App/View/AppViewUIVoiceRecordViewController.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSequentialMultipleAnimation.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Kestrel/View/Misc/KAudioLevelsGraphView.h"
#include "Kestrel/View/Misc/KDatePickerModalView.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITextView.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/App/AppRoad.h"
#include "tests/App/ScreenTestAdverts.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/AppServer.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// The configured sweep: a delay of 0.5 s, then three legs of 1 s.
constexpr double kSweepDelay = 0.5;
constexpr double kSweep = 3.0;
// The read view's reveal: 0.5 s of delay and 1.5 s of fading in.
constexpr double kReveal = 2.0;
// The mood's reveal: 1 s of growing, then 0.8 s of fading in.
constexpr double kMoodReveal = 1.8;

// The application's screens in a window, with the package's configuration and images, the stand-in
// server answering the advert plan, and a sound file as the microphone.
class ScreensTest : public EnvironmentTest<FrameworkTestEnvironment> {
  protected:
    void SetUp() override {
        registerAppClasses();
        registerNetworkClasses();
        registerScreenTestAdvertKinds();
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(AppRoad::resources())));
        ServiceServer::setURL(server.url(""));
        // Only the components that the screens ask for are made.
        set("KAF.context.preloadComponents.enabled", ns(false));
        server.writeFile("adverts/plan.json", screenTestAdvertPlan("0xC02020FF", "0x2040C0FF",
                                                                   screenTestInterstitialEntry(false)));
        std::string voice = environment.home().root() + "/voice.wav";
        ASSERT_TRUE(writeSineFile(voice, 2.0, 0.5));
        AVAudioInput input;
        input.kind = AVAudioInput::File;
        input.path = voice;
        AVAudioSession::sharedInstance()->setInput(input);
    }
    void TearDown() override {
        window = nullptr;
        navigation = nullptr;
        HTTPTransferEngine::main().reset();
    }

    // A configuration value for the launch (before launch()).
    static void set(const char* keyPath, const Id& value) {
        KAFConfig::setLaunchValueForKeyPath(value, ns(keyPath));
    }

    // The main interface: the navigation controller in the key window, the first plan answered and the
    // banners slid in.
    void launch() {
        context = AppContext::sharedContext();
        // What a check-in would merge, merged before the screens read it.
        if (merged) context->config()->mergeWithConfigInDictionary(merged);
        navigation = make<AppViewUIMainNavigationController>();
        navigation->initWithMainUIComponent(nullptr);
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settle();
    }
    // Lets the plan's answer arrive, then the banners slide in.
    void settle() {
        ASSERT_TRUE(AppServer::runUntil([&] { return !context->advertManager()->advertsRequest(); }));
        advance(0.5);
    }

    template <class Screen>
    Ref<Screen> top() const {
        return as<Screen>(navigation->topViewController());
    }
    CGPoint centreInWindow(const Ref<UIView>& view) const {
        CGRect frame = view->convertRectToView(view->bounds(), window);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    // Holds the finger on the scan screen's button for the time; the finger stays down.
    Ref<UITouch> hold(double seconds) {
        auto scan = top<AppViewUIVexloViewController>();
        EXPECT_TRUE(scan);
        Ref<UITouch> touch = window->beginTouch(centreInWindow(scan->fingerButton()));
        advance(seconds);
        return touch;
    }
    // A whole sweep, the finger lifted after it, the next screen pushed.
    void sweep() {
        Ref<UITouch> touch = hold(kSweepDelay + kSweep + 0.01);
        window->endTouch(touch, touch->locationInView(window));
        advance(kUITransitionDuration);
    }
    // Taps the item of the toolbar with the title; false when the toolbar shows none.
    bool tapToolbarItem(const char* title) {
        Ref<NSArray> items = navigation->toolbar()->items();
        for (NSUInteger i = 0; items && i < items->count(); ++i) {
            auto item = as<UIBarButtonItem>(items->objectAtIndex(i));
            if (item->title() && item->title()->isEqualToString(title)) {
                item->performAction();
                return true;
            }
        }
        return false;
    }
    // The result screen after a sweep without audio input, its mood revealed.
    Ref<AppViewUIResultViewController> resultScreen() {
        AVAudioSession::sharedInstance()->setInputAvailable(false);
        launch();
        sweep();
        auto result = top<AppViewUIResultViewController>();
        EXPECT_TRUE(result);
        advance(kMoodReveal);
        return result;
    }
    // The pixel of the window's rendering at a point of a view, read back from a PNG file.
    uint32_t pixel(const Ref<CGImage>& image, const Ref<UIView>& view, CGPoint point) const {
        CGPoint p = view->convertPointToView(point, window);
        return image->pixelAt(static_cast<size_t>(p.x), static_cast<size_t>(p.y));
    }
    Ref<CGImage> render(const char* name) const {
        Ref<NSString> path = ns(environment.home().root() + "/" + name + ".png");
        EXPECT_TRUE(UIViewRenderToPNGFile(window, path, 1));
        Ref<UIImage> image = UIImage::imageWithContentsOfFile(path);
        return image ? image->CGImage() : nullptr;
    }

    AppServer server;
    Ref<NSMutableDictionary> merged;
    Ref<KAFContext> context;
    Ref<AppViewUIMainNavigationController> navigation;
    Ref<UIWindow> window;
};

uint8_t red(uint32_t p) {
    return p >> 24;
}
uint8_t green(uint32_t p) {
    return (p >> 16) & 0xFF;
}
uint8_t blue(uint32_t p) {
    return (p >> 8) & 0xFF;
}

TEST_F(ScreensTest, TheMainRoadRunsThroughTheThreeScreensAndBackToTheSameScanScreen) {
    launch();
    auto scan = top<AppViewUIVexloViewController>();
    ASSERT_TRUE(scan);
    EXPECT_FALSE(navigation->isToolbarHidden());
    EXPECT_EQ(scan->navigationItem()->title()->utf8(), "Kestrel");
    EXPECT_TRUE(scan->navigationItem()->hidesBackButton());
    EXPECT_EQ(scan->navigationItem()->leftBarButtonItem()->title()->utf8(), "Upgrade");
    EXPECT_EQ(scan->navigationItem()->rightBarButtonItem()->title()->utf8(), "More");
    EXPECT_FALSE(scan->topAdvertView()->isHidden());
    EXPECT_FALSE(scan->bottomAdvertView()->isHidden());
    const Ref<AVAudioPlayer>& sound = scan->scanSound();
    ASSERT_TRUE(sound);

    // The sweep: its delay, then down (the down image), up (the up image) and down again.
    Ref<UITouch> touch = hold(kSweepDelay + 0.5);
    EXPECT_FALSE(scan->scanView()->isHidden());
    EXPECT_FALSE(scan->scanView()->isHighlighted());
    EXPECT_TRUE(sound->isPlaying());
    CGFloat startY = scan->scanView()->layer()->position().y;
    EXPECT_GT(scan->scanView()->layer()->presentationLayer()->position().y, startY);
    advance(1.0);
    EXPECT_TRUE(scan->scanView()->isHighlighted());
    advance(1.0);
    EXPECT_FALSE(scan->scanView()->isHighlighted());
    EXPECT_EQ(top<AppViewUIVexloViewController>(), scan);
    advance(0.51);
    window->endTouch(touch, touch->locationInView(window));
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(sound->currentTime(), 0);
    advance(kUITransitionDuration);

    // Recording from the sound file while the text is revealed; "Next" once it is.
    auto voice = top<AppViewUIVoiceRecordViewController>();
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->navigationItem()->leftBarButtonItem(), scan->navigationItem()->leftBarButtonItem());
    advance(0.1);
    const Ref<AVAudioRecorder>& recorder = voice->audioRecorder();
    ASSERT_TRUE(recorder);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(voice->audioLevelsGraphView()->audioRecorder(), recorder);
    EXPECT_TRUE(voice->readView()->isHidden());
    EXPECT_FALSE(tapToolbarItem("Next"));
    advance(kReveal);
    EXPECT_FALSE(voice->readView()->isHidden());
    EXPECT_EQ(voice->instructionsLabel()->text()->utf8(), "Read these words to measure your mood:");
    auto texts = context->config()->NSArrayForKeyPath(ns("App.model.voiceRecord.read.text"));
    EXPECT_TRUE(texts->containsObject(voice->readTextView()->text()));
    // The graph follows the sine wave at half of full scale: about -9 dBFS, a level of 10^-0.9.
    auto levels = as<NSArray>(voice->audioLevelsGraphView()->levels()->objectForKey("audioRecorder"));
    ASSERT_TRUE(levels);
    ASSERT_GT(levels->count(), 10u);
    EXPECT_NEAR(as<NSNumber>(levels->lastObject())->doubleValue(), 0.126, 0.03);
    ASSERT_TRUE(tapToolbarItem("Next"));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(std::filesystem::exists(recorder->url()->path()->utf8()));
    advance(kUITransitionDuration);

    // The mood grows in, its text fades in, then "Try again" shows the loaded advert and returns after
    // its dismissal.
    auto result = top<AppViewUIResultViewController>();
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->moodTitleLabel()->layer()->transform().m11, 0.01, 1e-6);
    EXPECT_EQ(result->moodTextTextView()->layer()->opacity(), 0);
    auto moods = context->config()->NSArrayForKeyPath(ns("App.model.result.mood"));
    EXPECT_TRUE(moods->containsObject(
        nsdict({{"title", result->moodTitleLabel()->text()}, {"text", result->moodTextTextView()->text()}})));
    advance(kMoodReveal + 0.01);
    EXPECT_FALSE(result->moodTitleLabel()->isHidden());
    EXPECT_NEAR(result->moodTitleLabel()->layer()->presentationLayer()->transform().m11, 1.0, 1e-9);
    EXPECT_NEAR(result->moodTextTextView()->layer()->presentationLayer()->opacity(), 1.0, 1e-6);
    auto advert = as<ScreenTestInterstitial>(result->afterResultAdvert());
    ASSERT_TRUE(advert);
    advert->didFinishLoading();
    ASSERT_TRUE(tapToolbarItem("Try again"));
    ASSERT_TRUE(tapToolbarItem("Try again"));  // a second tap while the advert shows does nothing
    EXPECT_EQ(advert->presentCalls(), 1);
    advance(5);
    EXPECT_EQ(top<AppViewUIResultViewController>(), result);
    advert->dismiss(true);
    advance(kUITransitionDuration);
    EXPECT_EQ(top<UIViewController>(), scan);
    EXPECT_EQ(navigation->viewControllers()->count(), 1u);

    // And round again.
    sweep();
    EXPECT_TRUE(top<AppViewUIVoiceRecordViewController>());
}

// Lifting the finger (or a touch that the system cancels) stops the sweep unfinished: no screen
// follows, the sound stops at its start, and the next hold sweeps again, during the delay as much as
// during a leg.
TEST_F(ScreensTest, AnUnfinishedSweepLeavesTheScanScreenReadyForTheNextHold) {
    launch();
    auto scan = top<AppViewUIVexloViewController>();
    ASSERT_TRUE(scan);
    struct Case {
        double heldFor;
        bool cancelled;
        bool highlighted;
    };
    for (const Case& c : {Case{0.2, false, false}, Case{kSweepDelay + 1.5, false, true},
                          Case{kSweepDelay + 0.5, true, false}, Case{0.1, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.heldFor << (c.cancelled ? " cancelled" : " lifted"));
        Ref<UITouch> touch = hold(c.heldFor);
        if (c.cancelled) {
            window->cancelTouch(touch);
        } else {
            window->endTouch(touch, touch->locationInView(window));
        }
        EXPECT_FALSE(scan->scanAnimation()->isStarted());
        EXPECT_FALSE(scan->scanSound()->isPlaying());
        EXPECT_EQ(scan->scanSound()->currentTime(), 0);
        EXPECT_EQ(scan->scanView()->isHighlighted(), c.highlighted);
        EXPECT_FALSE(scan->scanView()->isHidden());
        advance(kSweepDelay + kSweep + 1);
        EXPECT_EQ(top<UIViewController>(), scan);
    }
    sweep();
    EXPECT_TRUE(top<AppViewUIVoiceRecordViewController>());
}

// Settings that a merged configuration can get wrong (a negative time, one longer than any screen waits):
// the sweep takes the duration and delay that shipped (here 1.5 s and 0.25 s), and the other screens go on
// as they do without their animations.
struct WrongTimes {
    const char* name;
    Id scanDuration;
    Id scanDelay;
    Id readViewOption;
    Id moodOption;
};

void PrintTo(const WrongTimes& times, std::ostream* out) { *out << times.name; }

class ScreensWrongTimesTest : public ScreensTest, public ::testing::WithParamInterface<WrongTimes> {};

TEST_P(ScreensWrongTimesTest, TheSweepTakesTheShippedTimesAndTheOtherScreensGoOnWithoutTheirAnimations) {
    const WrongTimes& times = GetParam();
    constexpr double kShippedSweep = 1.5, kShippedSweepDelay = 0.25;
    const char* const scanOptions = "App.view.mainUI.vexlo.scanAnimation.options";
    set(scanOptions,
        nsdict({{"KAnimationDurationOption", kShippedSweep}, {"KAnimationDelayOption", kShippedSweepDelay}}));
    merged = NSMutableDictionary::dictionary();
    auto remote = KDictionaryFastAccessor::accessorWithDictionary(merged);
    remote->setObjectForKeyPath(nsdict({{"KAnimationDurationOption", times.scanDuration},
                                        {"KAnimationDelayOption", times.scanDelay}}),
                                ns(scanOptions));
    set("App.view.mainUI.voiceRecord.readViewAnimation",
        nsdict({{"class", "KSingleLayerOpacityAnimation"},
                {"options", nsdict({{"KAnimationDelayOption", times.readViewOption}})}}));
    set("App.view.mainUI.result.showMoodAnimation",
        nsdict({{"class", "KSequentialMultipleAnimation"},
                {"animations",
                 nsarray({nsdict({{"class", "KGrowWithDoubleBounceAnimation"}}),
                          nsdict({{"class", "KSingleLayerOpacityAnimation"},
                                  {"options", nsdict({{"KAnimationDurationOption", times.moodOption}})}})})}}));
    launch();
    // The shipped sweep: not over before its 1.75 s, over after them.
    Ref<UITouch> touch = hold(kShippedSweepDelay + kShippedSweep - 0.1);
    EXPECT_TRUE(top<AppViewUIVexloViewController>());
    advance(0.11);
    window->endTouch(touch, touch->locationInView(window));
    advance(kUITransitionDuration + 0.01);
    auto voice = top<AppViewUIVoiceRecordViewController>();
    ASSERT_TRUE(voice);
    EXPECT_FALSE(voice->readView()->isHidden());  // the text shows at once, and "Next" with it
    ASSERT_TRUE(tapToolbarItem("Next"));
    advance(kUITransitionDuration + 0.01);
    auto result = top<AppViewUIResultViewController>();
    ASSERT_TRUE(result);
    EXPECT_FLOAT_EQ(result->moodTextTextView()->layer()->opacity(), 1.0f);  // the mood shows at once
    ASSERT_TRUE(tapToolbarItem("Try again"));
    advance(kUITransitionDuration);
    EXPECT_TRUE(top<AppViewUIVexloViewController>());
}

INSTANTIATE_TEST_SUITE_P(
    Times, ScreensWrongTimesTest,
    ::testing::Values(WrongTimes{"Negative", ns(-3.0), ns(-1.0), ns(-1.0), ns(-0.8)},
                      WrongTimes{"FarTooLong", ns(1e308), ns(1e308), ns(1e308), ns(61.0)},
                      WrongTimes{"NoNumbers", ns("forever"), nsdict({{"a", 1}}), ns(std::nan("")), ns(std::nan(""))}),
    [](const ::testing::TestParamInfo<WrongTimes>& info) { return std::string(info.param.name); });

struct NextScreenCase {
    const char* what;
    bool inputAvailable;
    bool detectorEnabled;
    bool voiceRecordFollows;
};

void PrintTo(const NextScreenCase& c, std::ostream* out) {
    *out << c.what;
}

class NextScreenTest : public ScreensTest, public testing::WithParamInterface<NextScreenCase> {};

TEST_P(NextScreenTest, TheVoiceRecordScreenFollowsOnlyWhenTheDeviceHasAnAudioInput) {
    const NextScreenCase& c = GetParam();
    AVAudioSession::sharedInstance()->setInputAvailable(c.inputAvailable);
    set("KAF.context.components.capabilitiesDetector.enabled", ns(c.detectorEnabled));
    launch();
    sweep();
    if (c.voiceRecordFollows) {
        EXPECT_TRUE(top<AppViewUIVoiceRecordViewController>());
    } else {
        EXPECT_TRUE(top<AppViewUIResultViewController>());
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, NextScreenTest,
                         testing::Values(NextScreenCase{"WithInput", true, true, true},
                                         NextScreenCase{"WithoutInput", false, true, false},
                                         NextScreenCase{"DetectorOff", true, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

struct RecordingCase {
    const char* what;
    bool permission;
    bool audioManagerEnabled;
    const char* recorderURL;
    bool records;
};

void PrintTo(const RecordingCase& c, std::ostream* out) {
    *out << c.what;
}

class RecordingTest : public ScreensTest, public testing::WithParamInterface<RecordingCase> {};

// A refused microphone and a recorder that cannot be made both lead on to the result screen at once,
// the text never shown; without the audio manager there is no one to ask, and recording starts.
TEST_P(RecordingTest, RecordingThatCannotStartLeadsOnToTheResult) {
    const RecordingCase& c = GetParam();
    AVAudioSession::sharedInstance()->setRecordPermissionAnswer(c.permission);
    set("KAF.context.components.audioManager.enabled", ns(c.audioManagerEnabled));
    set("App.view.mainUI.voiceRecord.audioRecorder.URL", ns(c.recorderURL));
    launch();
    Ref<UITouch> touch = hold(kSweepDelay + kSweep + 0.01);
    window->endTouch(touch, touch->locationInView(window));
    auto voice = top<AppViewUIVoiceRecordViewController>();
    ASSERT_TRUE(voice);
    advance(kUITransitionDuration + 0.01);
    if (c.records) {
        EXPECT_EQ(top<UIViewController>(), voice);
        ASSERT_TRUE(voice->audioRecorder());
        EXPECT_TRUE(voice->audioRecorder()->isRecording());
        return;
    }
    advance(kUITransitionDuration);
    EXPECT_TRUE(top<AppViewUIResultViewController>());
    EXPECT_TRUE(voice->readView()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, RecordingTest,
    testing::Values(RecordingCase{"Granted", true, true, "~/tmp/voiceRecord.caf", true},
                    RecordingCase{"Refused", false, true, "~/tmp/voiceRecord.caf", false},
                    RecordingCase{"RecorderOutsideTheHome", true, true, "/voiceRecord.caf", false},
                    RecordingCase{"NoAudioManager", false, false, "~/tmp/voiceRecord.caf", true}),
    [](const auto& info) { return std::string(info.param.what); });

struct TryAgainCase {
    const char* what;
    bool advertInPlan;
    bool refusesToPresent;
    bool loaded;
    double backAfter;  // seconds after the tap; -1: only once the advert is dismissed
};

void PrintTo(const TryAgainCase& c, std::ostream* out) {
    *out << c.what;
}

class TryAgainTest : public ScreensTest, public testing::WithParamInterface<TryAgainCase> {};

// "Try again" always leads back to the scan screen: at once without a loaded advert, after the
// dismissal of one that shows, and after a short wait for one that cannot show.
TEST_P(TryAgainTest, TryAgainAlwaysLeadsBackToTheScanScreen) {
    const TryAgainCase& c = GetParam();
    server.writeFile(
        "adverts/plan.json",
        screenTestAdvertPlan("0xC02020FF", "0x2040C0FF",
                             c.advertInPlan ? screenTestInterstitialEntry(c.refusesToPresent) : ""));
    Ref<AppViewUIResultViewController> result = resultScreen();
    ASSERT_TRUE(result);
    auto scan = as<UIViewController>(navigation->viewControllers()->objectAtIndex(0));
    auto advert = as<ScreenTestInterstitial>(result->afterResultAdvert());
    EXPECT_EQ(advert != nullptr, c.advertInPlan);
    if (advert && c.loaded) advert->didFinishLoading();
    // A dismissal that nobody asked for (an advert that unloads itself) keeps the user on the mood.
    if (advert) advert->didDismiss(false);
    EXPECT_EQ(top<UIViewController>(), result);

    ASSERT_TRUE(tapToolbarItem("Try again"));
    if (c.backAfter < 0) {
        advance(10);
        EXPECT_EQ(top<UIViewController>(), result);
        advert->dismiss(true);
    } else if (c.backAfter > 0) {
        advance(c.backAfter - 0.01);
        EXPECT_EQ(top<UIViewController>(), result);
        advance(0.01);
    }
    advance(kUITransitionDuration);
    EXPECT_EQ(top<UIViewController>(), scan);
    if (advert) EXPECT_EQ(advert->presentCalls(), c.loaded ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Adverts, TryAgainTest,
                         testing::Values(TryAgainCase{"NoAdvertInThePlan", false, false, false, 0},
                                         TryAgainCase{"NotLoaded", true, false, false, 0},
                                         TryAgainCase{"LoadedAndShown", true, false, true, -1},
                                         TryAgainCase{"LoadedButNotShown", true, true, true,
                                                      AppViewUIResultViewController::kPresentTimeout}),
                         [](const auto& info) { return std::string(info.param.what); });

struct FontCase {
    CGFloat width;
    CGFloat instructions, text, title, mood;
};

void PrintTo(const FontCase& c, std::ostream* out) {
    *out << c.width << " points wide";
}

class FontScaleTest : public ScreensTest, public testing::WithParamInterface<FontCase> {};

TEST_P(FontScaleTest, TheFontsScaleWithTheScreensWidth) {
    const FontCase& c = GetParam();
    UIScreen::configureMainScreen(CGSizeMake(c.width, 736), 2);
    launch();
    sweep();
    auto voice = top<AppViewUIVoiceRecordViewController>();
    ASSERT_TRUE(voice);
    EXPECT_NEAR(voice->instructionsLabel()->font()->pointSize(), c.instructions, 1e-4);
    EXPECT_NEAR(voice->readTextView()->font()->pointSize(), c.text, 1e-4);
    voice->nextButtonItemAction();
    advance(kUITransitionDuration);
    auto result = top<AppViewUIResultViewController>();
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->moodTitleLabel()->font()->pointSize(), c.title, 1e-4);
    EXPECT_NEAR(result->moodTextTextView()->font()->pointSize(), c.mood, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Widths, FontScaleTest,
                         testing::Values(FontCase{320, 15, 14, 70, 20},
                                         FontCase{375, 17.578125, 16.40625, 82.03125, 23.4375},
                                         FontCase{414, 19.40625, 18.1125, 90.5625, 25.875}),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param.width)); });

TEST_F(ScreensTest, AnEmptyListGivesNoTextAndAListOfOneAlwaysItsElement) {
    set("App.model.voiceRecord.read.text", NSArray::array());
    set("App.model.result.mood", nsarray({nsdict({{"title", "Only"}, {"text", "The one mood."}})}));
    launch();
    sweep();
    auto voice = top<AppViewUIVoiceRecordViewController>();
    ASSERT_TRUE(voice);
    EXPECT_FALSE(voice->readTextView()->text() && voice->readTextView()->text()->length() > 0);
    voice->nextButtonItemAction();
    advance(kUITransitionDuration);
    auto result = top<AppViewUIResultViewController>();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->moodTitleLabel()->text()->utf8(), "Only");
    EXPECT_EQ(result->moodTextTextView()->text()->utf8(), "The one mood.");
}

TEST(AppRandomPickTest, TheIndexIsTheIntegerPartOfTheCountTimesTheDrawsFraction) {
    struct Case {
        NSUInteger count;
        uint32_t r;
        NSUInteger index;
    };
    for (const Case& c :
         {Case{2, 0, 0}, Case{2, 2147483647, 0}, Case{2, 2147483648u, 1}, Case{3, 4294967294u, 2},
          Case{5, 858993459, 1}, Case{5, 858993458, 0}, Case{1000, 4294967294u, 999}}) {
        EXPECT_EQ(AppRandomIndex(c.count, c.r), c.index) << c.count << " " << c.r;
    }
}

// The green bars and black buttons reach every bar of the application, not only the screens' own: a page
// presented in a navigation controller of its own (as the web page advert shows one) and a picker panel.
TEST_F(ScreensTest, EveryBarIsGreenWithBlackButtons) {
    launch();
    auto expectGreenWithBlackButtons = [&](const Ref<UIView>& bar) {
        Ref<CGImage> image = render("bars");
        ASSERT_TRUE(image);
        EXPECT_EQ(pixel(image, bar, CGPointMake(2, 2)), 0x00FF00FFu) << bar->description()->utf8();
        size_t buttons = 0;
        for (const auto& view : bar->subviews()) {
            if (auto button = as<UIButton>(view)) {
                ++buttons;
                EXPECT_TRUE(button->tintColor()->isEqual(UIColor::blackColor()))
                    << button->currentTitle()->utf8();
            }
        }
        EXPECT_GT(buttons, 0u);
    };
    expectGreenWithBlackButtons(navigation->navigationBar());

    auto page = UIViewController::controller();
    page->navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::itemWithTitle(ns("Cancel"), UIBarButtonItemStyleBordered, nullptr, SEL()));
    auto pageNavigation = UINavigationController::controllerWithRootViewController(page);
    navigation->presentViewController(pageNavigation, false);
    expectGreenWithBlackButtons(pageNavigation->navigationBar());

    auto panel = KDatePickerModalView::datePickerModalView();
    panel->present(false);
    expectGreenWithBlackButtons(panel->toolbar());
}

// Each screen drawn: the green bars, the banners above and below, and the screen's own images and texts.
TEST_F(ScreensTest, EachScreenIsDrawnWithItsImagesAndTexts) {
    launch();
    auto scan = top<AppViewUIVexloViewController>();
    ASSERT_TRUE(scan);
    Ref<CGImage> image = render("scan");
    ASSERT_TRUE(image);
    EXPECT_EQ(pixel(image, navigation->navigationBar(), CGPointMake(2, 2)), 0x00FF00FFu);
    EXPECT_EQ(pixel(image, scan->topAdvertView(), CGPointMake(4, 25)), 0xC02020FFu);
    EXPECT_EQ(pixel(image, scan->bottomAdvertView(), CGPointMake(4, 25)), 0x2040C0FFu);
    // The button's dark disc with its green rim.
    const Ref<UIButton>& button = scan->fingerButton();
    uint32_t rim = pixel(image, button, CGPointMake(100 + 93, 100));
    EXPECT_GT(green(rim), 200);
    EXPECT_LT(red(rim), 100);
    uint32_t disc = pixel(image, button, CGPointMake(100 + 80, 100));
    EXPECT_LT(green(disc), 60);

    Ref<UITouch> touch = hold(kSweepDelay + 0.5);
    Ref<CGImage> sweeping = render("sweep");
    // The bar's bright line runs across the screen where the layer is at this moment.
    CGPoint bar = scan->scanView()->layer()->presentationLayer()->position();
    CGRect bounds = scan->scanView()->bounds();
    CGPoint line =
        scan->contentView()->convertPointToView(CGPointMake(40, bar.y - bounds.size.height / 2 + 36), window);
    EXPECT_GT(green(sweeping->pixelAt(static_cast<size_t>(line.x), static_cast<size_t>(line.y))), 200);
    advance(kSweep);
    window->endTouch(touch, touch->locationInView(window));
    advance(kUITransitionDuration + kReveal + 0.1);

    auto voice = top<AppViewUIVoiceRecordViewController>();
    ASSERT_TRUE(voice);
    image = render("voiceRecord");
    auto countPixels = [&](const Ref<CGImage>& drawn, const Ref<UIView>& view, auto test) {
        CGRect r = view->convertRectToView(view->bounds(), window);
        int n = 0;
        for (auto y = static_cast<size_t>(r.origin.y); y < static_cast<size_t>(CGRectGetMaxY(r)); ++y)
            for (auto x = static_cast<size_t>(r.origin.x); x < static_cast<size_t>(CGRectGetMaxX(r)); ++x)
                n += test(drawn->pixelAt(x, y));
        return n;
    };
    auto white = [](uint32_t p) { return red(p) > 200 && green(p) > 200 && blue(p) > 200; };
    auto moodBlue = [](uint32_t p) { return blue(p) > 200 && red(p) < 120; };
    // The panel's blue frame stretched around the upper half, the graph's green line inside it, and the
    // text in the lower half.
    EXPECT_GT(countPixels(image, voice->audioLevelsScreenView(), moodBlue), 400);
    auto lineGreen = [](uint32_t p) { return green(p) > 200 && red(p) < 100 && blue(p) < 100; };
    EXPECT_GT(countPixels(image, voice->audioLevelsGraphView(), lineGreen), 100);
    EXPECT_GT(countPixels(image, voice->readTextView(), white), 50);
    EXPECT_GT(countPixels(image, voice->instructionsLabel(), moodBlue), 50);

    voice->nextButtonItemAction();
    advance(kUITransitionDuration + kMoodReveal + 0.01);
    auto result = top<AppViewUIResultViewController>();
    ASSERT_TRUE(result);
    image = render("result");
    EXPECT_GT(countPixels(image, result->moodTitleLabel(), moodBlue), 200);
    EXPECT_GT(countPixels(image, result->moodTextTextView(), white), 50);
    EXPECT_EQ(pixel(image, result->topAdvertView(), CGPointMake(4, 25)), 0xC02020FFu);
}

}  // namespace
