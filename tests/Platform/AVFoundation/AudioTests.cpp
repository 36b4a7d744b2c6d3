/*
 * Exercises the audio layer against a virtual clock: players, recorders, meters, the shared
 * session, the budget for decoded samples and the parsing of the input option. Each test writes
 * its sound fixtures into the test home folder with writeSineFile and moves time with advance.
 * Results that come later, such as delegate finishes, permission answers and session
 * notifications, appear only once advance has run. FinishRecorder serves as delegate for both
 * players and recorders and keeps the clock time of every finish, so tests can compare it with the
 * exact end they expect. Frame counts and formats of written files are read back with libsndfile.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>
#include <thread>

#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVAudioSettings.h"
#include "Platform/AVFoundation/AudioSamples.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// Records the clock time of every finish from players and recorders alike and expects each one to
// report success.
class FinishRecorder : public NSObject, public AVAudioPlayerDelegate, public AVAudioRecorderDelegate {
public:
    void audioPlayerDidFinishPlayingSuccessfully(const Ref<AVAudioPlayer>&, bool flag) override {
        finishes.push_back(PlatformClock::monotonicNow());
        EXPECT_TRUE(flag);
    }
    void audioRecorderDidFinishRecordingSuccessfully(const Ref<AVAudioRecorder>&, bool flag) override {
        finishes.push_back(PlatformClock::monotonicNow());
        EXPECT_TRUE(flag);
    }
    std::vector<double> finishes;
};

class AudioTest : public VirtualTimeTest {
protected:
    // Paths live under the test environment's home root, so every fixture file belongs to the
    // current test.
    std::string file(const std::string& name) const { return environment.home().root() + "/" + name; }
    Ref<NSURL> url(const std::string& name) const { return NSURL::fileURLWithPath(ns(file(name))); }

    // The frames of a sound file and its libsndfile format.
    static std::pair<size_t, int> fileFrames(const std::string& path) {
        std::string message;
        // A zeroed SF_INFO lets libsndfile work out the format itself when reading.
        SF_INFO info{};
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f) return {0, 0};
        sf_close(f);
        return {static_cast<size_t>(info.frames), info.format};
    }

    Ref<FinishRecorder> delegate = make<FinishRecorder>();
};

TEST_F(AudioTest, PlayersPlayWAVAndCAFForTheirDurationOnTheRunLoopClock) {
    for (int container : {SF_FORMAT_WAV, SF_FORMAT_CAF}) {
        SCOPED_TRACE(container);
        // Both containers write to the same name, so the second pass overwrites the first file.
        ASSERT_TRUE(writeSineFile(file("sound"), 2.0, 0.5, container | SF_FORMAT_PCM_16));
        Ref<NSError> error;
        auto player = AVAudioPlayer::playerWithContentsOfURL(url("sound"), &error);
        ASSERT_TRUE(player) << (error ? error->description()->utf8() : "");
        EXPECT_DOUBLE_EQ(player->duration(), 2.0);
        EXPECT_EQ(player->numberOfChannels(), 1u);
        player->setDelegate(delegate);
        delegate->finishes.clear();
        double start = PlatformClock::monotonicNow();
        EXPECT_TRUE(player->play());
        advance(0.5);
        EXPECT_TRUE(player->isPlaying());
        // The position equals the virtual time elapsed, with no rounding to buffer sizes.
        EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
        advance(1.6);
        EXPECT_FALSE(player->isPlaying());
        // After 2.1 s the 2 s sound has ended, and the position is back at 0.
        EXPECT_EQ(player->currentTime(), 0);
        ASSERT_EQ(delegate->finishes.size(), 1u);
        // The finish is stamped at the sound's end, start + 2.0, not at the end of the advance at
        // start + 2.1.
        EXPECT_DOUBLE_EQ(delegate->finishes[0], start + 2.0);
    }
}

TEST_F(AudioTest, LoopsPauseAndPlayAtTime) {
    ASSERT_TRUE(writeSineFile(file("one.wav"), 1.0));
    auto player = AVAudioPlayer::playerWithContentsOfURL(url("one.wav"));
    player->setDelegate(delegate);
    double start = PlatformClock::monotonicNow();
    // Two loops mean three passes of one second each, so 2.5 s lands half a second into the third
    // pass.
    player->setNumberOfLoops(2);
    player->play();
    advance(2.5);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);  // third pass
    player->pause();
    advance(10);
    EXPECT_TRUE(delegate->finishes.empty());
    player->setNumberOfLoops(0);
    player->play();  // the rest of the pass
    advance(1);
    ASSERT_EQ(delegate->finishes.size(), 1u);
    // 2.5 s of play, 10 s paused and the remaining 0.5 s of the pass give 13 s.
    EXPECT_DOUBLE_EQ(delegate->finishes[0], start + 13.0);

    // -1 loops without end, so the player is still playing 100 s later, and stop brings no further
    // finish.
    player->setNumberOfLoops(-1);
    player->playAtTime(player->deviceCurrentTime() + 5);
    advance(4.9);
    EXPECT_FALSE(player->isPlaying());
    advance(100);
    EXPECT_TRUE(player->isPlaying());
    player->stop();
    EXPECT_EQ(delegate->finishes.size(), 1u);
}

TEST_F(AudioTest, PlayersThatCannotBeMadeSayWhy) {
    Ref<NSError> error;
    EXPECT_FALSE(AVAudioPlayer::playerWithContentsOfURL(url("missing.caf"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain()->utf8(), "NSOSStatusErrorDomain");
    EXPECT_EQ(error->code(), kAudioFileUnspecifiedError);
    // Clearing the error ensures the second check sees only what the second call set.
    error = nullptr;
    EXPECT_FALSE(AVAudioPlayer::playerWithData(ns("not a sound")->dataUsingEncoding(NSUTF8StringEncoding), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kAudioFileUnsupportedFileTypeError);
}

TEST_F(AudioTest, DecodedSoundsHaveABudgetForOneSoundAndForAllThatLive) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    // Resets both limits to 0, which means no limit, when the test leaves scope, including an
    // early return from a failed ASSERT.
    struct Restore {
        ~Restore() {
            setAudioSamplesMaximumBytes(0);
            setAudioSamplesMemoryBudget(0);
        }
    } restore;
    // Gives the description only for an unsupported-file-type error and "" otherwise, so a wrong
    // error fails the find with an empty message.
    auto refusal = [](const Ref<NSError>& error) {
        return error && error->code() == kAudioFileUnsupportedFileTypeError ? error->localizedDescription()->utf8() : "";
    };

    // A minute of silence in FLAC is a few hundred bytes that decode to 480000 samples.
    ASSERT_TRUE(writeSineFile(file("silence.flac"), 60, 0, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    EXPECT_LT(std::filesystem::file_size(file("silence.flac")), 20000u);
    setAudioSamplesMaximumBytes(size_t{1} << 20);
    Ref<NSError> error;
    EXPECT_FALSE(AVAudioPlayer::playerWithContentsOfURL(url("silence.flac"), &error));
    EXPECT_NE(refusal(error).find("passes the limit of 1048576 bytes for one sound"), std::string::npos) << refusal(error);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("AudioSamples: a sound refused"), std::string::npos) << logged[0];
    setAudioSamplesMaximumBytes(0);
    EXPECT_TRUE(AVAudioPlayer::playerWithContentsOfURL(url("silence.flac"), nullptr));

    // Twenty seconds of 8 kHz take 640000 bytes: two do not fit a budget of one MiB at once.
    ASSERT_TRUE(writeSineFile(file("tone.wav"), 20));
    // The budget is set relative to what other live sounds already use, so only this test's
    // decoded sounds count against the extra MiB.
    const size_t before = audioSamplesMemoryInUse();
    setAudioSamplesMemoryBudget(before + (size_t{1} << 20));
    auto first = AVAudioPlayer::playerWithContentsOfURL(url("tone.wav"), nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(audioSamplesMemoryInUse(), before + 640000);
    error = nullptr;
    // A second 640000-byte decode would bring the total to 1280000 bytes, which exceeds the
    // 1048576 left in the budget.
    EXPECT_FALSE(AVAudioPlayer::playerWithContentsOfURL(url("tone.wav"), &error));
    EXPECT_NE(refusal(error).find("bytes does not fit in what is left of the decoded sounds"), std::string::npos)
        << refusal(error);
    // Releasing the first player returns its bytes, so the same decode fits again.
    first = nullptr;
    EXPECT_EQ(audioSamplesMemoryInUse(), before);
    EXPECT_TRUE(AVAudioPlayer::playerWithContentsOfURL(url("tone.wav"), nullptr));
}

TEST_F(AudioTest, MetersReadThePowerOfTheSamplesInDBFS) {
    // A sine at half of full scale: mean square 1/8 (-9.03 dB), peak 0.5 (-6.02 dB).
    ASSERT_TRUE(writeSineFile(file("sine.wav"), 1.0, 0.5, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 2));
    ASSERT_TRUE(writeSineFile(file("silence.wav"), 1.0, 0.0));
    auto sine = AVAudioPlayer::playerWithContentsOfURL(url("sine.wav"));
    auto silence = AVAudioPlayer::playerWithContentsOfURL(url("silence.wav"));
    sine->updateMeters();
    // Before metering is enabled, readings stay at the minimum even after updateMeters.
    EXPECT_EQ(sine->averagePowerForChannel(0), kAudioMinimumPower);  // metering is off
    for (auto& player : {sine, silence}) {
        player->setMeteringEnabled(true);
        player->play();
    }
    advance(0.25);
    for (auto& player : {sine, silence}) player->updateMeters();
    for (NSUInteger channel : {0u, 1u}) {
        EXPECT_NEAR(sine->averagePowerForChannel(channel), -9.03, 0.05);
        EXPECT_NEAR(sine->peakPowerForChannel(channel), -6.02, 0.05);
    }
    // The sine has only channels 0 and 1, so asking for channel 2 gives the minimum.
    EXPECT_EQ(sine->averagePowerForChannel(2), kAudioMinimumPower);
    EXPECT_EQ(silence->averagePowerForChannel(0), kAudioMinimumPower);
    EXPECT_EQ(silence->peakPowerForChannel(0), kAudioMinimumPower);
    sine->stop();
    sine->updateMeters();
    // A stopped player reads the minimum on its next update.
    EXPECT_EQ(sine->averagePowerForChannel(0), kAudioMinimumPower);
    // Full scale is the top of the scale.
    float full[4] = {1, -1, 1, -1};
    // Samples of ±1 have a mean square of 1, which is 0 dB.
    EXPECT_EQ(AudioMeasureLevels(full, 4, 1, 0).averagePower, 0.0f);
}

TEST_F(AudioTest, RecordersRecordTheChosenInputAtThePaceOfTheClock) {
    struct Case {
        AVAudioInput::Kind kind;
        float averagePower;
    };
    // The input file is half a second long at 22050 Hz, while the take records two seconds.
    ASSERT_TRUE(writeSineFile(file("input.wav"), 0.5, 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050));
    for (Case c : {Case{AVAudioInput::Silence, kAudioMinimumPower}, Case{AVAudioInput::Tone, -9.03f},
                   Case{AVAudioInput::File, -9.03f}}) {
        SCOPED_TRACE(c.kind);
        AVAudioInput input;
        input.kind = c.kind;
        input.path = file("input.wav");
        // The session's input is set before the recorder is made, so each case records its own
        // source.
        AVAudioSession::sharedInstance()->setInput(input);
        Ref<NSError> error;
        // nullptr settings use the recorder's defaults; the frame counts below imply 44100 frames
        // per second and one channel.
        auto recorder = AVAudioRecorder::recorderWithURLSettings(url("take.wav"), nullptr, &error);
        ASSERT_TRUE(recorder) << (error ? error->description()->utf8() : "");
        recorder->setMeteringEnabled(true);
        recorder->setDelegate(delegate);
        EXPECT_TRUE(recorder->record());
        advance(1.5);
        recorder->pause();
        advance(3);
        recorder->record();
        advance(0.5);
        // 1.5 s recorded, 3 s paused and not counted, then 0.5 s more give 2.0 s.
        EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.0);
        recorder->updateMeters();
        EXPECT_NEAR(recorder->averagePowerForChannel(0), c.averagePower, 0.05);
        recorder->stop();
        // Two seconds at 44100 Hz are 88200 frames; the pause adds none.
        EXPECT_EQ(fileFrames(file("take.wav")).first, 88200u);
        std::string message;
        auto recorded = AudioSamplesReadFile(file("take.wav"), message);
        ASSERT_TRUE(recorded);
        EXPECT_NEAR(AudioMeasureLevels(recorded->samples.data(), recorded->frames(), 1, 0).averagePower,
                    c.averagePower, 0.05);
    }
    // Each of the three cases stops once and reports one finish.
    EXPECT_EQ(delegate->finishes.size(), 3u);
}

TEST_F(AudioTest, RecordForDurationStopsByItselfAndRecordingsCanBeDeleted) {
    auto recorder = AVAudioRecorder::recorderWithURLSettings(url("take.caf"), nullptr);
    recorder->setDelegate(delegate);
    double start = PlatformClock::monotonicNow();
    EXPECT_TRUE(recorder->recordForDuration(1.25));
    advance(5);
    EXPECT_FALSE(recorder->isRecording());
    ASSERT_EQ(delegate->finishes.size(), 1u);
    // The recording ends on its own at 1.25 s, not at the end of the five-second advance.
    EXPECT_DOUBLE_EQ(delegate->finishes[0], start + 1.25);
    // 1.25 s × 44100 Hz = 55125 frames.
    EXPECT_EQ(fileFrames(file("take.caf")).first, 55125u);
    EXPECT_TRUE(recorder->deleteRecording());
    EXPECT_FALSE(std::filesystem::exists(file("take.caf")));
    // A second delete has no file left to remove, so it returns false.
    EXPECT_FALSE(recorder->deleteRecording());

    AVAudioSession::sharedInstance()->setInputAvailable(false);
    // With no input available, record is refused.
    EXPECT_FALSE(recorder->record());
}

TEST_F(AudioTest, RecorderSettingsChooseTheFileFormat) {
    struct Case {
        const char* name;
        Ref<NSDictionary> settings;
        int format;  // 0: refused with kAudioFormatUnsupportedDataFormatError
    };
    auto ima4 = nsdict({{AVFormatIDKey, ns(static_cast<unsigned long>(kAudioFormatAppleIMA4))},
                        {AVSampleRateKey, ns(44100.0)}, {AVNumberOfChannelsKey, ns(1)}});
    const Case cases[] = {
        {"a.caf", nullptr, SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        {"a.wav", ima4, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
        {"a.caf", ima4, SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        {"a.aiff", nsdict({{AVLinearPCMBitDepthKey, ns(24)}, {AVLinearPCMIsBigEndianKey, ns(true)}}),
         SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"a.wav", nsdict({{AVLinearPCMBitDepthKey, ns(32)}, {AVLinearPCMIsFloatKey, ns(true)}}),
         SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"a.wav", nsdict({{AVLinearPCMBitDepthKey, ns(8)}}), SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"a.caf", nsdict({{AVFormatIDKey, ns(0x61616320)}}), 0},  // 'aac '
        {"a.caf", nsdict({{AVSampleRateKey, ns(100.0)}}), 0},
        {"a.caf", nsdict({{AVNumberOfChannelsKey, ns(0)}}), 0},
        {"a.caf", nsdict({{AVNumberOfChannelsKey, ns(1.5)}}), 0},
        {"a.caf", nsdict({{AVLinearPCMBitDepthKey, ns(12)}}), 0},
        {"a.caf", nsdict({{AVSampleRateKey, ns("44100")}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.settings ? c.settings->description()->utf8() : "nil"));
        Ref<NSError> error;
        auto recorder = AVAudioRecorder::recorderWithURLSettings(url(c.name), c.settings, &error);
        if (c.format == 0) {
            EXPECT_FALSE(recorder);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), kAudioFormatUnsupportedDataFormatError);
            continue;
        }
        ASSERT_TRUE(recorder) << (error ? error->description()->utf8() : "");
        // A tenth of a second of recording makes sure the file exists with the chosen format
        // before it is read back.
        recorder->record();
        advance(0.1);
        recorder->stop();
        // The masks keep only the container and encoding bits of the libsndfile format.
        EXPECT_EQ(fileFrames(file(c.name)).second & (SF_FORMAT_TYPEMASK | SF_FORMAT_SUBMASK), c.format);
    }
    Ref<NSError> error;
    // A URL that is not a file is refused; only the folder case below checks the error code.
    EXPECT_FALSE(AVAudioRecorder::recorderWithURLSettings(NSURL::URLWithString(ns("http://example.com/a.caf")), nullptr,
                                                          &error));
    EXPECT_FALSE(AVAudioRecorder::recorderWithURLSettings(url("no/such/folder/a.caf"), nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kAudioFileUnspecifiedError);
}

TEST_F(AudioTest, TheSessionKeepsItsSettingsAndAsksForPermissionOnce) {
    auto session = AVAudioSession::sharedInstance();
    Ref<NSError> error;
    EXPECT_FALSE(session->setCategoryError(ns("Loud"), &error));
    EXPECT_EQ(error->code(), -50);
    // The speaker override is refused until the category allows recording, and accepted right
    // after that category is set.
    EXPECT_FALSE(session->overrideOutputAudioPortError(AVAudioSessionPortOverrideSpeaker));
    EXPECT_TRUE(session->setCategoryError(AVAudioSessionCategoryPlayAndRecord));
    EXPECT_TRUE(session->overrideOutputAudioPortError(AVAudioSessionPortOverrideSpeaker));
    EXPECT_FALSE(session->setPreferredSampleRateError(-1));
    EXPECT_TRUE(session->setPreferredIOBufferDurationError(0.005));
    EXPECT_TRUE(session->setActiveError(true));
    EXPECT_TRUE(session->isActive());

    session->setRecordPermissionAnswer(false);
    std::vector<bool> answers;
    session->requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty());  // the answer comes on the run loop
    advance(0);
    session->setRecordPermissionAnswer(true);
    session->requestRecordPermission([&](bool granted) { answers.push_back(granted); });
    advance(0);
    // The second request also gets false even though the answer was changed to true, because the
    // first answer is kept.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(session->recordPermission(), AVAudioSessionRecordPermissionDenied);
}

TEST_F(AudioTest, SessionEventsFromAnyThreadReachObserversOnTheMainRunLoop) {
    auto session = AVAudioSession::sharedInstance();
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    // A nullptr name with the session as sender receives every notification the session posts.
    Id token = NSNotificationCenter::defaultCenter()->addObserverForName(nullptr, session, [&](const Ref<NSNotification>& n) {
        heard.push_back(n->name()->utf8() + " " + (n->userInfo() ? n->userInfo()->description()->utf8() : "-"));
        threads.push_back(std::this_thread::get_id());
    });
    std::thread([&] {
        session->deliverInterruption(AVAudioSessionInterruptionTypeBegan);
        session->deliverInterruption(AVAudioSessionInterruptionTypeEnded, AVAudioSessionInterruptionOptionShouldResume);
        session->deliverRouteChange(AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
        session->deliverMediaServicesWereLost();
        session->deliverMediaServicesWereReset();
    }).join();
    // Events delivered from another thread wait for the main run loop, so none are heard before
    // advance runs it.
    EXPECT_TRUE(heard.empty());
    advance(0);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    ASSERT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[0], "AVAudioSessionInterruptionNotification {\n    AVAudioSessionInterruptionTypeKey = 1;\n}");
    EXPECT_EQ(heard[2], "AVAudioSessionRouteChangeNotification {\n    AVAudioSessionRouteChangeReasonKey = 2;\n}");
    EXPECT_EQ(heard[3], "AVAudioSessionMediaServicesWereLostNotification -");
    // Every observer call runs on the test's thread, even though the events came from another
    // thread.
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(AudioInputTest, TheProgramsOptionNamesTheInput) {
    struct Case {
        const char* text;
        bool valid;
        AVAudioInput::Kind kind;
        double frequency;
    };
    // Without a frequency the parsed input keeps 440; a missing number or path, a negative or
    // malformed number, or an unknown kind is refused.
    for (Case c : {Case{"silence", true, AVAudioInput::Silence, 440}, Case{"tone", true, AVAudioInput::Tone, 440},
                   Case{"tone:1000", true, AVAudioInput::Tone, 1000}, Case{"file:/a.wav", true, AVAudioInput::File, 440},
                   Case{"tone:", false, {}, 0}, Case{"tone:-3", false, {}, 0}, Case{"tone:5x", false, {}, 0},
                   Case{"file:", false, {}, 0}, Case{"noise", false, {}, 0}}) {
        SCOPED_TRACE(c.text);
        AVAudioInput input;
        std::string message;
        ASSERT_EQ(AVAudioInput::parse(c.text, input, message), c.valid);
        // A message is given exactly when parsing fails.
        EXPECT_EQ(message.empty(), c.valid);
        if (c.valid) {
            EXPECT_EQ(input.kind, c.kind);
            EXPECT_EQ(input.frequency, c.frequency);
        }
    }
}

}  // namespace
