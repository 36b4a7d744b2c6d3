// Which output settings a writer input takes: values it cannot honour refuse the input with a log line,
// keys it does not know are logged and left out, never dropped without a word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAssetWriter.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Copies the settings into a new mutable dictionary before adding the key, so the shared base
// dictionaries stay unchanged for later cases; calls can be nested to add several keys, and an
// existing key is replaced.
Ref<NSDictionary> withEntry(const Ref<NSDictionary>& settings, const char* key, const Id& value) {
    auto all = NSMutableDictionary::dictionaryWithDictionary(settings);
    all->setObjectForKey(value, ns(key));
    return all;
}

// Every case builds one input from a media type and settings, then checks both whether an input
// came back and what was logged while it was being built.
TEST(AVAssetWriterInputSettings, RefusesWhatItCannotHonourAndLogsWhatItIgnores) {
    TestEnvironment environment;
    std::vector<std::string> log;
    // Log output goes into the vector for the whole test, so each case can read exactly the lines
    // it caused.
    NSLogSetOutput([&](const std::string& text) { log.push_back(text); });
    // The smallest settings each media type accepts; most cases add one entry to these.
    auto video = nsdict({{AVVideoCodecKey, AVVideoCodecTypeH264}});
    auto audio = nsdict({{AVFormatIDKey, kAudioFormatMPEG4AAC}});
    // made says whether an input is expected; refusals and ignored keys alike must produce exactly
    // one log line containing the logged text.
    struct Case {
        const char* what;
        Ref<NSString> type;
        Ref<NSDictionary> settings;
        bool made;
        const char* logged;  // a part of the log line, or nullptr for none
    } cases[] = {
        {"the codec alone", AVMediaTypeVideo, video, true, nullptr},
        {"a width alone", AVMediaTypeVideo, withEntry(video, "AVVideoWidthKey", ns(80)), true, nullptr},
        {"a width and height", AVMediaTypeVideo,
         withEntry(withEntry(video, "AVVideoWidthKey", ns(80)), "AVVideoHeightKey", ns(60)), true, nullptr},
        {"a whole number as a double", AVMediaTypeVideo, withEntry(video, "AVVideoHeightKey", ns(60.0)), true, nullptr},
        {"an odd width", AVMediaTypeVideo, withEntry(video, "AVVideoWidthKey", ns(81)), false, "AVVideoWidthKey = 81"},
        {"a zero height", AVMediaTypeVideo, withEntry(video, "AVVideoHeightKey", ns(0)), false, "AVVideoHeightKey = 0"},
        {"a width too large", AVMediaTypeVideo, withEntry(video, "AVVideoWidthKey", ns(20000)), false, "AVVideoWidthKey"},
        {"a width as text", AVMediaTypeVideo, withEntry(video, "AVVideoWidthKey", ns("80")), false, "AVVideoWidthKey"},
        {"a fractional width", AVMediaTypeVideo, withEntry(video, "AVVideoWidthKey", ns(80.5)), false, "AVVideoWidthKey"},
        {"another codec", AVMediaTypeVideo, nsdict({{AVVideoCodecKey, ns("hvc1")}}), false, "hvc1"},
        {"compression that is no dictionary", AVMediaTypeVideo,
         withEntry(video, "AVVideoCompressionPropertiesKey", ns(5)), false, "AVVideoCompressionPropertiesKey"},
        {"a negative bit rate", AVMediaTypeVideo,
         withEntry(video, "AVVideoCompressionPropertiesKey", nsdict({{AVVideoAverageBitRateKey, -1}})), false,
         "AverageBitRate"},
        {"an unknown compression property", AVMediaTypeVideo,
         withEntry(video, "AVVideoCompressionPropertiesKey", nsdict({{"MaxKeyFrameInterval", 30}})), true,
         "MaxKeyFrameInterval is not supported and is ignored"},
        {"an unknown video key", AVMediaTypeVideo, withEntry(video, "AVVideoScalingModeKey", ns("Fit")), true,
         "AVVideoScalingModeKey is not supported and is ignored"},
        {"the format alone", AVMediaTypeAudio, audio, true, nullptr},
        {"nine channels", AVMediaTypeAudio, withEntry(audio, "AVNumberOfChannelsKey", ns(9)), false,
         "AVNumberOfChannelsKey = 9"},
        {"a zero sample rate", AVMediaTypeAudio, withEntry(audio, "AVSampleRateKey", ns(0)), false, "AVSampleRateKey"},
        {"a sample rate as a boolean", AVMediaTypeAudio, withEntry(audio, "AVSampleRateKey", ns(true)), false,
         "AVSampleRateKey"},
        {"a zero bit rate", AVMediaTypeAudio, withEntry(audio, "AVEncoderBitRateKey", ns(0)), false,
         "AVEncoderBitRateKey"},
        {"an unknown audio key", AVMediaTypeAudio, withEntry(audio, "AVEncoderAudioQualityKey", ns(127)), true,
         "AVEncoderAudioQualityKey is not supported and is ignored"},
        {"linear PCM", AVMediaTypeAudio, nsdict({{AVFormatIDKey, kAudioFormatLinearPCM}}), false, "format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing before each case keeps lines from earlier cases out of this case's count.
        log.clear();
        // The returned reference is tested only for presence; a refused input comes back empty.
        EXPECT_EQ(bool(AVAssetWriterInput::assetWriterInputWithMediaType(c.type, c.settings)), c.made);
        if (!c.logged) {
            // The streamed message is only built when the expectation fails, and then the log is
            // not empty, so front() has an element to return.
            EXPECT_TRUE(log.empty()) << log.front();
            continue;
        }
        // Exactly one line is required, so a setting that is both refused and logged as ignored,
        // or logged twice, fails here.
        ASSERT_EQ(log.size(), 1u);
        // A substring match lets the check cover the key and value without depending on the rest
        // of the line's wording.
        EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
    }
}

}  // namespace
