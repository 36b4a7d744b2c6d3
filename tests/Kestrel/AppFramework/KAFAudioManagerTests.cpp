/*
 * Tests the audio manager component. They cover creating it, which sets up the shared audio
 * session from the configuration's session values; forwarding session events as notifications on
 * the context's centre; cached players and metering recorders; and how refused settings are
 * handled. They also cover the configuration's typed getters for locations and audio. SetUp
 * enables the audioManager and fileManager components and sets three session values. manager()
 * writes the bundle, makes the shared context and returns its component. Sound files are written
 * into the bundle folder before the context is started.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "Kestrel/AppFramework/AudioManager/KAFAudioManager.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/Misc/KCache.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"
#include "tests/support/SoundFixtures.h"

namespace {

class KAFAudioManagerTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("audioManager");
        enable("fileManager");
        session("setActiveOnInitialize", ns(true));
        session("category", AVAudioSessionCategoryPlayAndRecord);
        session("overrideAudioRouteToSpeaker", ns(false));
    }
    // Writes a value under the audio manager's session dictionary in the configuration that
    // start() saves.
    void session(const std::string& key, const Id& value) {
        set("KAF.context.components.audioManager.session." + key, value);
    }
    // Each call rewrites the bundle files. Once a shared context exists, it returns that context's
    // component rather than a new one.
    Ref<KAFAudioManager> manager() { return start()->audioManager(); }

    std::vector<Ref<NSNotification>> posted;
    Ref<AVAudioSession> audioSession = AVAudioSession::sharedInstance();
};

// Each case resets the session and the context so that a new manager is made from the changed
// configuration. When the session is not made active on creation, nothing else is applied:
// category, preferences and speaker all keep their defaults.
TEST_F(KAFAudioManagerTest, CreationSetsTheSessionUpFromTheConfiguration) {
    struct Case {
        const char* what;
        bool activeOnInitialize;
        bool preferences;
        bool speaker;
    };
    for (Case c : {Case{"everything", true, true, true}, Case{"no preferences", true, false, false},
                   Case{"left alone", false, true, true}}) {
        SCOPED_TRACE(c.what);
        AVAudioSession::resetSharedInstance();
        KAFContext::resetSharedContext();
        session("setActiveOnInitialize", ns(c.activeOnInitialize));
        session("overrideAudioRouteToSpeaker", ns(c.speaker));
        if (c.preferences) {
            session("preferredHardwareSampleRate", ns(22050.0));
            session("preferredIOBufferDuration", ns(0.01));
        } else {
            // The configuration persists between cases, so the preference keys set by an earlier
            // case are removed here rather than merely left unset.
            auto components = as<NSMutableDictionary>(
                KDictionaryFastAccessor::accessorWithDictionary(configuration)
                    ->objectForKeyPath(ns("KAF.context.components.audioManager.session")));
            components->removeObjectForKey("preferredHardwareSampleRate");
            components->removeObjectForKey("preferredIOBufferDuration");
        }
        auto audio = manager();
        ASSERT_TRUE(audio);
        const Ref<AVAudioSession>& s = audio->audioSession();
        EXPECT_EQ(s, AVAudioSession::sharedInstance());
        EXPECT_EQ(s->isActive(), c.activeOnInitialize);
        // The PlayAndRecord category from SetUp is applied only when the session is activated on
        // creation.
        EXPECT_EQ(s->category() == AVAudioSessionCategoryPlayAndRecord, c.activeOnInitialize);
        EXPECT_EQ(s->preferredSampleRate(), c.activeOnInitialize && c.preferences ? 22050.0 : 0.0);
        EXPECT_EQ(s->preferredIOBufferDuration(), c.activeOnInitialize && c.preferences ? 0.01 : 0.0);
        EXPECT_EQ(s->outputPortOverride() == AVAudioSessionPortOverrideSpeaker, c.activeOnInitialize && c.speaker);
    }
}

// The speaker override is switched on in the running configuration after creation, so only later
// checks apply it. A begin does not check; an end does. An interruption type of 7 posts nothing.
TEST_F(KAFAudioManagerTest, SessionEventsArePostedOnTheContextsCentreAfterTheSpeakerCheck) {
    auto audio = manager();
    record(start()->notificationCenter(), posted);
    start()->config()->setObjectForKeyPath(ns(true), ns("KAF.context.components.audioManager.session.overrideAudioRouteToSpeaker"));
    audioSession->deliverInterruption(AVAudioSessionInterruptionTypeBegan);
    audioSession->deliverInterruption(static_cast<AVAudioSessionInterruptionType>(7));
    // Advancing the virtual clock by zero runs the run loop, which delivers the queued session
    // events.
    advance(0);
    EXPECT_EQ(audioSession->outputPortOverride(), AVAudioSessionPortOverrideNone);  // no check at a begin
    audioSession->deliverInterruption(AVAudioSessionInterruptionTypeEnded, AVAudioSessionInterruptionOptionShouldResume);
    audioSession->deliverRouteChange(AVAudioSessionRouteChangeReasonNewDeviceAvailable);
    audioSession->deliverMediaServicesWereLost();
    audioSession->deliverMediaServicesWereReset();
    // The end, route change and media-service events are still queued, so only the begin
    // notification has arrived.
    EXPECT_EQ(posted.size(), 1u);  // the platform delivers on the run loop
    advance(0);
    EXPECT_EQ(audioSession->outputPortOverride(), AVAudioSessionPortOverrideSpeaker);
    std::vector<std::string> texts;
    for (const auto& n : posted) {
        // Every forwarded notification has the manager as its object. An end carries its option
        // and a route change its reason.
        EXPECT_EQ(n->object(), Id(audio));
        texts.push_back(n->name()->utf8() + (n->userInfo() ? " " + n->userInfo()->description()->utf8() : ""));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "KAFAudioManagerAudioSessionInterruptionBeginNotification",
                         "KAFAudioManagerAudioSessionInterruptionEndNotification {\n    option = 1;\n}",
                         "KAFAudioManagerAudioSessionRouteChangeNotification {\n    reason = 1;\n}",
                         "KAFAudioManagerAudioSessionMediaServicesWereLostNotification",
                         "KAFAudioManagerAudioSessionMediaServicesWereResetNotification"}));
}

// A second request for the same sound returns the cached player. A resource that does not exist
// raises an exception. A bundle file that is not audio fails an assertion whose reason includes
// the decoder's error code.
TEST_F(KAFAudioManagerTest, PlayersAreCachedBySoundAndRecordersMeterIntoTemporaryFiles) {
    ASSERT_TRUE(writeSineFile(bundlePath + "/beep.caf", 0.5, 0.5, SF_FORMAT_CAF | SF_FORMAT_PCM_16));
    auto audio = manager();
    auto player = audio->audioPlayerForSound(ns("beep.caf"));
    ASSERT_TRUE(player);
    EXPECT_EQ(audio->audioPlayerForSound(ns("beep.caf")), player);
    EXPECT_DOUBLE_EQ(player->duration(), 0.5);
    // A missing resource has no URL (the bundle's category raises); one that is no sound fails the assertion.
    EXPECT_THROW(audio->audioPlayerForSound(ns("missing.caf")), NSException);
    // A copy of the Info.plist gives a resource that exists but is not a sound.
    std::filesystem::copy_file(bundlePath + "/Info.plist", bundlePath + "/noise.caf");
    try {
        audio->audioPlayerForSound(ns("noise.caf"));
        FAIL() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameText(), "NSInternalInconsistencyException");
        EXPECT_NE(e.reasonText().find("Code=1954115647"), std::string::npos) << e.reasonText();
    }

    // Each recorder meters without recording, at 44100 Hz and one channel. Its file is in the
    // temporary directory, and two recorders get different paths.
    auto recorder = audio->newAudioRecorderForLevelMetering();
    ASSERT_TRUE(recorder);
    EXPECT_TRUE(recorder->isMeteringEnabled());
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->sampleRate(), 44100);
    EXPECT_EQ(recorder->numberOfChannels(), 1);
    std::string path = recorder->url()->path()->utf8();
    // parent_path() drops the trailing slash, so one is added before comparing with
    // NSTemporaryDirectory().
    EXPECT_EQ(std::filesystem::path(path).parent_path().string() + "/", NSTemporaryDirectory()->utf8());
    EXPECT_NE(audio->newAudioRecorderForLevelMetering()->url()->path()->utf8(), path);
}

// A category the session refuses at creation is logged through the NSLog client to the console,
// and the session keeps its previous category. The same category set by the program's own call
// raises NSInternalInconsistencyException instead.
TEST_F(KAFAudioManagerTest, ConfiguredSettingsTheSessionRefusesAreLoggedAndFailingCallsFailAnAssertion) {
    // The configuration may be the server's: what the session refuses at start is logged, and the
    // component is made.
    enable("log");
    session("category", ns("AVAudioSessionCategoryLoud"));
    Ref<NSString> before = AVAudioSession::sharedInstance()->category();
    auto audio = manager();
    ASSERT_TRUE(audio);
    EXPECT_TRUE(AVAudioSession::sharedInstance()->category()->isEqual(before));
    bool logged = false;
    // Searches every recorded console line for the refusal message.
    for (const std::string& line : console) {
        logged = logged || line.find("The audio session refuses the configured category") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // The program's own call that the session refuses is a programming error.
    try {
        audio->setAudioSessionCategory(ns("AVAudioSessionCategoryLoud"));
        FAIL() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_EQ(e.nameText(), "NSInternalInconsistencyException");
        EXPECT_NE(e.reasonText().find("NSOSStatusErrorDomain Code=-50"), std::string::npos) << e.reasonText();
    }
}

// Values written before start() are read back through typed getters. A latitude/longitude
// dictionary gives a location, and a URL dictionary gives a one-second player. A "~" path with
// metering gives a metering recorder. A dictionary holding only magneticHeading gives no heading.
TEST_F(KAFAudioManagerTest, TheConfigurationsTypedGettersMakeLocationsAndAudio) {
    ASSERT_TRUE(writeSineFile(bundlePath + "/scan.wav", 1.0));
    set("App.place", nsdict({{"latitude", 48.85}, {"longitude", 2.35}}));
    set("App.scanSound", nsdict({{"URL", ns(bundlePath + "/scan.wav")}, {"prepareToPlayImmediately", true}}));
    set("App.voice", nsdict({{"URL", "~/Documents/voice.caf"}, {"meteringEnabled", true}}));
    set("App.heading", nsdict({{"magneticHeading", 3}}));
    Ref<KAFConfig> config = start()->config();
    auto place = config->CLLocationForKeyPath(ns("App.place"));
    ASSERT_TRUE(place);
    EXPECT_DOUBLE_EQ(place->coordinate().latitude, 48.85);
    EXPECT_FALSE(config->CLHeadingForKeyPath(ns("App.heading")));
    auto scan = config->AVAudioPlayerForKeyPath(ns("App.scanSound"));
    ASSERT_TRUE(scan);
    EXPECT_DOUBLE_EQ(scan->duration(), 1.0);
    auto voice = config->AVAudioRecorderForKeyPath(ns("App.voice"));
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->isMeteringEnabled());
}

}  // namespace
