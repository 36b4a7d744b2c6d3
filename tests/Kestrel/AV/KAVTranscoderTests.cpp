/*
 * Exercises KAVTranscoder end to end on a generated test movie that carries a quarter-turn
 * rotation. The fixture writes that movie, points the transcoder at it and at an MP4 output path
 * through options, and sets a ProgressRecorder as delegate. Each test adds video, audio,
 * time-range or track options, runs the transcoder and inspects the output through AVURLAsset
 * track properties and samples read back by samplesOf. Progress reports reach the recorder only
 * when the main run loop runs, so transcode drains it afterwards while transcodeOnAnotherThread
 * drains it during the run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/packet.h>
}

#include "Kestrel/AV/KAVTranscoder.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReader.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/System/ApplicationHome.h"
#include "tests/support/MovieFixtures.h"
#include "tests/support/VirtualTime.h"

namespace {

// Hears the progress reports, in order.
class ProgressRecorder : public NSObject, public KAVTranscoderDelegate {
public:
    // Appended in delivery order, so later checks can read the last report and whether the reports
    // rise.
    std::vector<float> reports;
    void transcoderDidChangeProgress(const Ref<KAVTranscoder>&, float progress) override { reports.push_back(progress); }
};

// Every sample of a file's first track of the type, as stored (or decoded with the settings).
std::vector<Ref<CMSampleBuffer>> samplesOf(const std::string& path, const Ref<NSString>& type,
                                           const Ref<NSDictionary>& settings = nullptr) {
    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(ns(path)), nullptr);
    // firstObject is null when the file has no track of the type, and as yields null then, which
    // leads to the empty result below.
    auto track = as<AVAssetTrack>(asset->tracksWithMediaType(type)->firstObject());
    std::vector<Ref<CMSampleBuffer>> samples;
    if (!track) return samples;
    auto reader = AVAssetReader::assetReaderWithAsset(asset, nullptr);
    // Null settings read the samples as stored (compressed); settings make the reader decode them.
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track, settings);
    reader->addOutput(output);
    reader->startReading();
    while (Ref<CMSampleBuffer> sample = output->copyNextSampleBuffer()) samples.push_back(sample);
    // Tells a read error apart from a track that is merely short, since both end the loop.
    EXPECT_EQ(reader->status(), AVAssetReaderStatusCompleted) << path;
    return samples;
}

Ref<NSDictionary> videoSettings(int width, int height) {
    return nsdict({{AVVideoCodecKey, AVVideoCodecTypeH264}, {AVVideoWidthKey, width}, {AVVideoHeightKey, height}});
}

Ref<NSDictionary> audioSettings() {
    return nsdict({{AVFormatIDKey, kAudioFormatMPEG4AAC}, {AVSampleRateKey, 22050}, {AVNumberOfChannelsKey, 1}});
}

class KAVTranscoderTest : public VirtualTimeTest {
protected:
    // Every test starts from a freshly written input movie and a transcoder that has the input,
    // output and MP4 type options already set.
    void SetUp() override {
        input = ApplicationHome::temporaryPath() + "/clip.mov";
        output = ApplicationHome::documentsPath() + "/out.mp4";
        TestMovie movie;
        movie.rotationDegrees = 90;
        ASSERT_TRUE(writeTestMovie(input, movie));
        transcoder = KAVTranscoder::transcoder();
        transcoder->setDelegate(recorder);
        transcoder->setValueForOption(NSURL::fileURLWithPath(ns(input)), KAVTranscoderInputFileURLOption);
        transcoder->setValueForOption(NSURL::fileURLWithPath(ns(output)), KAVTranscoderOutputFileURLOption);
        transcoder->setValueForOption(AVFileTypeMPEG4, KAVTranscoderOutputFileTypeOption);
    }

    // Runs the transcoder and delivers its progress reports, which then all read the last progress.
    void transcode() {
        transcoder->transcode();
        // transcode returns only when done, so without this the recorder would still be empty when
        // the test reads it.
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }

    // Runs the transcoder on another thread while this one delivers the progress reports as they come.
    void transcodeOnAnotherThread() {
        // Atomic because the worker writes it while this thread polls it.
        std::atomic<bool> done = false;
        // The worker stores an exception here because one escaping the thread would terminate the
        // process; it is read only after join.
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                transcoder->transcode();
            } catch (...) {
                failure = std::current_exception();
            }
            done = true;
        });
        while (!done) NSRunLoop::mainRunLoop()->runUntilIdle();
        worker.join();
        // Delivers reports posted after the loop's last pass saw done still false.
        NSRunLoop::mainRunLoop()->runUntilIdle();
        // Rethrows on this thread, so the test sees the transcoder's failure.
        if (failure) std::rethrow_exception(failure);
    }

    // Opened anew on each call, so it reflects the file the latest run wrote.
    Ref<AVURLAsset> outputAsset() { return AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(ns(output)), nullptr); }

    std::string input;
    std::string output;
    Ref<KAVTranscoder> transcoder;
    Ref<ProgressRecorder> recorder = make<ProgressRecorder>();
};

TEST_F(KAVTranscoderTest, ReencodesBothTracksKeepingTheRotationAndReportingTheVideoProgress) {
    transcoder->setValueForOption(videoSettings(80, 60), AppAdvancedTranscodingOperationVideoOutputSettingsOption);
    transcoder->setValueForOption(audioSettings(), AppAdvancedTranscodingOperationAudioOutputSettingsOption);
    transcoder->setValueForOption(ns(true), AppTranscodingOperationShouldOptimizeForNetworkUseOption);
    // A file already at the output location is replaced.
    std::ofstream(output) << "an older file";
    // Uses the same-thread run, so every report is delivered afterwards.
    transcode();

    Ref<AVURLAsset> result = outputAsset();
    // On failure, prints the asset's load error.
    ASSERT_TRUE(result->isReadable()) << result->loadError()->localizedDescription()->UTF8String();
    auto video = as<AVAssetTrack>(result->tracksWithMediaType(AVMediaTypeVideo)->firstObject());
    auto audio = as<AVAssetTrack>(result->tracksWithMediaType(AVMediaTypeAudio)->firstObject());
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->naturalSize(), CGSizeMake(80, 60));
    EXPECT_EQ(video->codecParameters()->codec_id, AV_CODEC_ID_H264);
    EXPECT_EQ(audio->codecParameters()->codec_id, AV_CODEC_ID_AAC);
    EXPECT_EQ(audio->codecParameters()->sample_rate, 22050);
    EXPECT_NEAR(CMTimeGetSeconds(result->duration()), 2.0, 0.1);
    // The source's display matrix (a quarter turn) is kept.
    CGAffineTransform transform = video->preferredTransform();
    // A quarter turn has a near 0 and b, c near ±1; the absolute values accept either direction of
    // turn.
    EXPECT_NEAR(transform.a, 0, 1e-4);
    EXPECT_NEAR(std::fabs(transform.b), 1, 1e-4);
    EXPECT_NEAR(std::fabs(transform.c), 1, 1e-4);
    // The input's 30 pictures all come through.
    EXPECT_EQ(samplesOf(output, AVMediaTypeVideo).size(), 30u);

    // Progress follows the video track up to its last picture's start, never 1.
    ASSERT_FALSE(recorder->reports.empty());
    // With 30 evenly spaced pictures over 2 s, the last one starts at 29 × (2/30) = 1.933 s, and
    // 1.933 / 2 = 0.9667 = 29/30.
    EXPECT_NEAR(recorder->reports.back(), 29.0 / 30, 1e-3);
    EXPECT_NEAR(transcoder->progress(), 29.0 / 30, 1e-3);
    // Fast start: the index comes before the samples.
    std::ifstream file(output, std::ios::binary);
    std::string head(64, '\0');
    file.read(head.data(), 64);
    // If mdat is not in the first 64 bytes it counts as position 64, so moov must still lie within
    // that head; a missing moov gives npos and fails.
    EXPECT_LT(head.find("moov"), head.find("mdat") == std::string::npos ? 64 : head.find("mdat"));
}

TEST_F(KAVTranscoderTest, WithoutSettingsPassesTheCompressedSamplesThroughUnchanged) {
    // With no video or audio settings, both tracks are copied; the output type is QuickTime, the
    // same as the .mov input.
    transcoder->setValueForOption(AVFileTypeQuickTimeMovie, KAVTranscoderOutputFileTypeOption);
    transcode();
    for (const Ref<NSString>& type : {AVMediaTypeVideo, AVMediaTypeAudio}) {
        auto before = samplesOf(input, type);
        auto after = samplesOf(output, type);
        ASSERT_EQ(before.size(), after.size()) << type->UTF8String();
        for (size_t i = 0; i < before.size(); ++i) {
            const AVPacket* a = before[i]->packet();
            const AVPacket* b = after[i]->packet();
            // Sizes are checked with ASSERT first, so memcmp never reads past the shorter packet.
            ASSERT_EQ(a->size, b->size) << i;
            EXPECT_EQ(std::memcmp(a->data, b->data, a->size), 0) << i;
            EXPECT_EQ(CMTimeCompare(before[i]->presentationTimeStamp(), after[i]->presentationTimeStamp()), 0) << i;
        }
    }
}

TEST_F(KAVTranscoderTest, ATimeRangeTrimsTheOutputAndMeasuresProgressWithinIt) {
    // Audio alone, from 0.5 s for 1 s: the output starts at zero and lasts the range.
    transcoder->setValueForOption(ns(false), AppAdvancedTranscodingOperationShouldTranscodeVideoOption);
    transcoder->setValueForOption(audioSettings(), AppAdvancedTranscodingOperationAudioOutputSettingsOption);
    // CMTimeMake(1, 2) starts the range at 0.5 s, and CMTimeMake(1, 1) makes it last 1 s.
    transcoder->setValueForOption(
        NSValue::valueWith(CMTimeRangeMake(CMTimeMake(1, 2), CMTimeMake(1, 1))),
        AppAdvancedTranscodingOperationAssetTimeRangeOption);
    // Run on a worker thread so reports arrive during the run, giving the rise check below more
    // than one value.
    transcodeOnAnotherThread();

    Ref<AVURLAsset> result = outputAsset();
    EXPECT_EQ(result->tracksWithMediaType(AVMediaTypeVideo)->count(), 0u);
    EXPECT_NEAR(CMTimeGetSeconds(result->duration()), 1.0, 0.05);
    // Decoding to linear PCM gives timestamps to check the output's start.
    auto samples = samplesOf(output, AVMediaTypeAudio, nsdict({{AVFormatIDKey, kAudioFormatLinearPCM}}));
    ASSERT_FALSE(samples.empty());
    // The 0.03 s tolerance is about one AAC frame (1024 / 44100 ≈ 0.023 s).
    EXPECT_NEAR(CMTimeGetSeconds(samples.front()->presentationTimeStamp()), 0, 0.03);

    // Measured within the range: the last report is for the start of the last frame read (AAC frames
    // of 1024 samples at 44100 Hz, the 65th starting at 1.486 s), 0.986 of the way through the range
    // (from the file's start it would be 0.74); the reports rise towards it.
    double last = 64 * 1024 / 44100.0 - 0.5;
    EXPECT_NEAR(transcoder->progress(), last, 1e-4);
    ASSERT_FALSE(recorder->reports.empty());
    EXPECT_NEAR(recorder->reports.back(), last, 1e-4);
    // Each report is at least the one before it.
    for (size_t i = 1; i < recorder->reports.size(); ++i) EXPECT_GE(recorder->reports[i], recorder->reports[i - 1]);
}

TEST_F(KAVTranscoderTest, RunsAgainWithTheSameTranscoder) {
    transcoder->setValueForOption(videoSettings(64, 48), AppAdvancedTranscodingOperationVideoOutputSettingsOption);
    transcode();
    // The second run replaces the first run's video settings and overwrites its output.
    transcoder->setValueForOption(videoSettings(32, 24), AppAdvancedTranscodingOperationVideoOutputSettingsOption);
    transcode();
    auto video = as<AVAssetTrack>(outputAsset()->tracksWithMediaType(AVMediaTypeVideo)->firstObject());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->naturalSize(), CGSizeMake(32, 24));
    // Progress is that of the second run, 29/30 again, as the same input is used.
    EXPECT_NEAR(transcoder->progress(), 29.0 / 30, 1e-3);
}

TEST_F(KAVTranscoderTest, OneSideOfTheSizeKeepsTheSourcesProportions) {
    // The source is 160 x 120; the side worked out is rounded to an even number of pixels.
    transcoder->setValueForOption(ns(false), AppAdvancedTranscodingOperationShouldTranscodeAudioOption);
    // Each case sets a single size key next to the codec, leaving the other side to be derived.
    struct Case {
        const char* key;
        int side;
        CGSize size;
    } cases[] = {{"AVVideoWidthKey", 80, CGSizeMake(80, 60)},
                 {"AVVideoHeightKey", 30, CGSizeMake(40, 30)},
                 {"AVVideoWidthKey", 100, CGSizeMake(100, 76)}};
    for (const Case& c : cases) {
        transcoder->setValueForOption(nsdict({{AVVideoCodecKey, AVVideoCodecTypeH264}, {c.key, c.side}}),
                                      AppAdvancedTranscodingOperationVideoOutputSettingsOption);
        transcode();
        auto video = as<AVAssetTrack>(outputAsset()->tracksWithMediaType(AVMediaTypeVideo)->firstObject());
        ASSERT_TRUE(video) << c.key << " " << c.side;
        EXPECT_EQ(video->naturalSize(), c.size) << c.key << " " << c.side;
    }
}

TEST_F(KAVTranscoderTest, RefusesBothTracksOffAndInputsThatAreNotMovies) {
    transcoder->setValueForOption(ns(false), AppAdvancedTranscodingOperationShouldTranscodeVideoOption);
    transcoder->setValueForOption(ns(false), AppAdvancedTranscodingOperationShouldTranscodeAudioOption);
    // Turning both tracks off is expected to throw KInvalidArgumentException, with a message
    // showing both values ("NO & NO") and naming both options.
    try {
        transcoder->transcode();
        FAIL() << "both tracks off were accepted";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("NO & NO"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("AppAdvancedTranscodingOperationShouldTranscodeVideoOption & "
                                             "AppAdvancedTranscodingOperationShouldTranscodeAudioOption"),
                  std::string::npos);
    }
    // A refused run leaves no output file behind.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(ns(output)));

    transcoder->setValueForOption(ns(true), AppAdvancedTranscodingOperationShouldTranscodeVideoOption);
    // Replaces the input with text, so the input is no longer a movie.
    std::ofstream(input, std::ios::trunc) << "not a movie";
    EXPECT_THROW(transcoder->transcode(), NSException);
    // A failed read of the input leaves no output file behind either.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(ns(output)));
}

TEST_F(KAVTranscoderTest, SuggestsTheInputNameWithTheOutputTypesExtension) {
    Ref<NSURL> directory = NSURL::fileURLWithPathIsDirectory(ns("/movies"), true);
    for (const auto& [type, name] : {std::pair{AVFileTypeQuickTimeMovie, "/movies/clip.mov"},
                                     std::pair{AVFileTypeMPEG4, "/movies/clip.mp4"}}) {
        transcoder->setValueForOption(type, KAVTranscoderOutputFileTypeOption);
        // The suggestion keeps the input's base name, puts it in the given directory and takes the
        // output type's extension.
        EXPECT_STREQ(transcoder->suggestedOutputFileURLWithDirectory(directory)->path()->UTF8String(), name);
    }
    transcoder->setValueForOption(nullptr, KAVTranscoderOutputFileURLOption);
    // With the output file URL option cleared, asking for a suggestion is expected to throw.
    EXPECT_THROW(transcoder->suggestedOutputFileURLWithDirectory(directory), KInvalidArgumentException);
}

}  // namespace
