/*
 * Tests that the dictionary value converter builds device objects (locations, headings, circular
 * regions, audio players and recorders, local notifications) from dictionaries, arrays or existing
 * instances. Each test passes a description and a type constant to the shared convert helper and
 * checks the resulting object, nil, or the exception raised. Audio and timing cases run under
 * virtual time, so advance moves the clock and playback or recording changes state only when the
 * test moves it. Files are written and read inside the temporary home from the environment.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>

#include "Kestrel/Dictionary/ValueConverter/CLLocation+KCLLocationEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSettings.h"
#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "tests/Kestrel/Dictionary/ValueConverter/ConvertedValue.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

using kdictionary_converter_tests::convert;

class DeviceValueConverterTest : public VirtualTimeTest {
protected:
    // Files named by descriptions are read inside the application's home.
    std::string file(const std::string& name) const { return environment.home().home() + "/" + name; }
};

// Each case gives one input and what its CLLocation should hold; inputs that must not convert have
// converts set to false and their numbers are not checked.
TEST_F(DeviceValueConverterTest, LocationsFromDictionariesAndArrays) {
    struct Case {
        const char* what;
        Id value;
        bool converts;
        double latitude, longitude, altitude, timestamp;  // timestamp 0: made now, altitude 0 and no extras
    };
    // Read before any conversion. Under virtual time the clock does not move afterwards, so a
    // location stamped at conversion time compares exactly equal to this value.
    const double now = PlatformClock::wallNow();
    // The extras are applied only when a timestamp also comes with them: "three extras" and "five
    // elements" keep altitude 0 and vertical accuracy -1. "coordinate" shows a longitude given as
    // the string "2.25" is still read as a number. The six-element date, 1970-01-01T00:16:40Z, is
    // 16 minutes and 40 seconds after the epoch, which is 1000 seconds.
    const Case cases[] = {
        {"coordinate", nsdict({{"coordinate", nsdict({{"latitude", 48.5}, {"longitude", "2.25"}})}}), true, 48.5, 2.25, 0, 0},
        {"top level", nsdict({{"latitude", -33.9}, {"longitude", 151.2}}), true, -33.9, 151.2, 0, 0},
        {"three extras", nsdict({{"latitude", 1}, {"longitude", 2}, {"altitude", 30}, {"horizontalAccuracy", 5},
                                 {"verticalAccuracy", 6}}), true, 1, 2, 0, 0},
        {"four extras", nsdict({{"latitude", 1}, {"longitude", 2}, {"altitude", 30}, {"horizontalAccuracy", 5},
                                {"verticalAccuracy", 6}, {"timestamp", 1000}}), true, 1, 2, 30, 1000},
        {"five elements", nsarray({1, 2, 30, 5, 6}), true, 1, 2, 0, 0},
        {"six elements", nsarray({1, 2, 30, 5, 6, "1970-01-01T00:16:40Z"}), true, 1, 2, 30, 1000},
        {"one element", nsarray({1}), false, 0, 0, 0, 0},
        {"coordinate not a dictionary", nsdict({{"coordinate", "1,2"}}), false, 0, 0, 0, 0},
        {"text", ns("48.5,2.25"), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto location = convert<CLLocation>(c.value, KDictionaryValueTypeCLLocation);
        ASSERT_EQ(location != nullptr, c.converts);
        // The remaining checks apply only to converted cases; nil was already matched against
        // converts above.
        if (!location) continue;
        EXPECT_DOUBLE_EQ(location->coordinate().latitude, c.latitude);
        EXPECT_DOUBLE_EQ(location->coordinate().longitude, c.longitude);
        EXPECT_DOUBLE_EQ(location->altitude(), c.altitude);
        EXPECT_DOUBLE_EQ(location->timestamp()->timeIntervalSince1970(), c.timestamp ? c.timestamp : now);
        // A nonzero timestamp stands for the cases that carry every extra, including vertical
        // accuracy 6. The others get -1.
        EXPECT_DOUBLE_EQ(location->verticalAccuracy(), c.timestamp ? 6 : -1);
    }
}

TEST_F(DeviceValueConverterTest, LocationsAndHeadingsAsDictionaries) {
    auto location = CLLocation::locationWithCoordinate({52.37, 4.89}, 12.5, 8, 3,
                                                       NSDate::dateWithTimeIntervalSince1970(1'600'000'000.25));
    // Writing a location to a dictionary and reading it back must keep its description and the
    // fractional .25 of its timestamp.
    auto dictionary = dictionaryWithCLLocation(location);
    auto back = locationWithDictionary(dictionary);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->description()->utf8(), location->description()->utf8());
    EXPECT_EQ(back->timestamp()->timeIntervalSince1970(), 1'600'000'000.25);
    // An object that already has the target type is returned as the same instance rather than a
    // copy.
    EXPECT_EQ(convert<CLLocation>(location, KDictionaryValueTypeCLLocation), location);

    // A nil location still gives a dictionary, with every field set to zero.
    EXPECT_EQ(dictionaryWithCLLocation(nullptr)->description()->utf8(),
              "{\n    altitude = 0;\n    coordinate =     {\n        latitude = 0;\n        longitude = 0;\n    };\n"
              "    horizontalAccuracy = 0;\n    verticalAccuracy = 0;\n}");

    CLHeading::Reading reading;
    reading.magneticHeading = 90;
    reading.trueHeading = 91.5;
    reading.headingAccuracy = 5;
    reading.x = -1;
    auto heading = CLHeading::headingWithReading(reading);
    auto written = dictionaryWithCLHeading(heading);
    EXPECT_EQ(as<NSNumber>(written->objectForKey("trueHeading"))->doubleValue(), 91.5);
    EXPECT_EQ(as<NSNumber>(written->objectForKey("x"))->doubleValue(), -1);
    EXPECT_TRUE(written->objectForKey("timestamp"));
    EXPECT_EQ(convert<CLHeading>(heading, KDictionaryValueTypeCLHeading), heading);
    // A heading can be written to a dictionary, but that dictionary does not convert back; only an
    // existing CLHeading passes through.
    EXPECT_FALSE(convert<CLHeading>(written, KDictionaryValueTypeCLHeading));
}

TEST_F(DeviceValueConverterTest, RegionsFromDictionariesAndArrays) {
    auto region = convert<CLCircularRegion>(
        nsdict({{"centerLatitude", 10}, {"centerLongitude", 20}, {"radius", 150}, {"identifier", "home"}}),
        KDictionaryValueTypeCLRegion);
    ASSERT_TRUE(region);
    EXPECT_EQ(region->description()->utf8(),
              "CLCircularRegion (identifier:'home', center:<+10.00000000,+20.00000000>, radius:150.00)");
    // The array form is [centerLatitude, centerLongitude, radius, identifier], so without the
    // identifier (three elements) nothing is made.
    auto fromArray = convert<CLCircularRegion>(nsarray({10, 20, 150, "home"}), KDictionaryValueTypeCLRegion);
    ASSERT_TRUE(fromArray);
    EXPECT_EQ(fromArray->description()->utf8(), region->description()->utf8());
    EXPECT_EQ(convert<CLRegion>(region, KDictionaryValueTypeCLRegion), region);
    EXPECT_FALSE(convert<CLRegion>(nsarray({10, 20, 150}), KDictionaryValueTypeCLRegion));
    // A dictionary that lacks the longitude, radius and identifier also gives nil.
    EXPECT_FALSE(convert<CLRegion>(nsdict({{"centerLatitude", 10}}), KDictionaryValueTypeCLRegion));
}

TEST_F(DeviceValueConverterTest, AudioPlayersPlayFromTheURLBeforeTheConverterReturns) {
    ASSERT_TRUE(writeSineFile(file("url.caf"), 2.0, 0.5, SF_FORMAT_CAF | SF_FORMAT_PCM_16));
    ASSERT_TRUE(writeSineFile(file("data.wav"), 1.0));
    auto data = NSData::dataWithContentsOfFile(ns(file("data.wav")));
    // Both URL and data are set. The URL is the one used, which the 2-second duration checks,
    // because the data file lasts 1 second.
    auto player = convert<AVAudioPlayer>(
        nsdict({{"URL", ns(file("url.caf"))}, {"data", data}, {"numberOfLoops", -1}, {"volume", 0.5},
                {"currentTime", 0.5}, {"meteringEnabled", true}, {"playImmediately", true}}),
        KDictionaryValueTypeAVAudioPlayer);
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->duration(), 2.0);  // the URL's sound, not the data's
    EXPECT_EQ(player->volume(), 0.5f);
    EXPECT_EQ(player->currentTime(), 0.5);
    // With numberOfLoops -1 the sound repeats. Starting at 0.5 s and advancing 10 s gives 10.5 s,
    // which wraps to 0.5 s in a 2-second sound.
    advance(10);
    EXPECT_TRUE(player->isPlaying());  // looping
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);

    // playAtTimeImmediately is a delay from now: at 2.9 s the player is still silent, and at 3.1 s
    // it plays.
    auto fromData = convert<AVAudioPlayer>(nsdict({{"data", data}, {"playAtTimeImmediately", 3}}),
                                           KDictionaryValueTypeAVAudioPlayer);
    ASSERT_TRUE(fromData);
    EXPECT_EQ(fromData->duration(), 1.0);
    advance(2.9);
    EXPECT_FALSE(fromData->isPlaying());
    advance(0.2);
    EXPECT_TRUE(fromData->isPlaying());
}

// A failure to make a player raises. A description that is not a dictionary gives nil instead.
TEST_F(DeviceValueConverterTest, AudioPlayersThatCannotBeMadeRaise) {
    try {
        // Neither URL nor data: an invalid-argument exception, not an error exception.
        convert<AVAudioPlayer>(nsdict({{"volume", 1}}), KDictionaryValueTypeAVAudioPlayer);
        FAIL() << "no exception";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_EQ(e.reasonText(), "Either value.URL or value.data must be set");
    }
    try {
        convert<AVAudioPlayer>(nsdict({{"URL", ns(file("missing.caf"))}}), KDictionaryValueTypeAVAudioPlayer);
        FAIL() << "no exception";
    } catch (const KErrorException& e) {
        // The reason text has the form {code},<domain>, "description", and the description names
        // the path that failed.
        EXPECT_EQ(e.reasonText(), "{2003334207},<NSOSStatusErrorDomain>, \"Cannot open the sound file " +
                                      file("missing.caf") + "\"");
    }
    EXPECT_THROW(convert<AVAudioPlayer>(nsdict({{"data", ns("garbage")}}), KDictionaryValueTypeAVAudioPlayer),
                 KErrorException);
    // A bare string is not accepted as a player description; the result is nil with no exception.
    EXPECT_FALSE(convert<AVAudioPlayer>(ns("sound.caf"), KDictionaryValueTypeAVAudioPlayer));
}

TEST_F(DeviceValueConverterTest, AudioRecordersRecordInsideTheHomeOnly) {
    auto settings = nsdict({{AVFormatIDKey, ns(static_cast<unsigned long>(kAudioFormatLinearPCM))},
                            {AVSampleRateKey, 8000}, {AVNumberOfChannelsKey, 2}});
    // A leading "~" is resolved against the application's home. recordForDurationImmediately
    // starts recording now and stops after 1.5 s, so by the 2-second advance the file exists and
    // recording is over.
    auto recorder = convert<AVAudioRecorder>(
        nsdict({{"URL", "~/Documents/take.wav"}, {"settings", settings}, {"meteringEnabled", true},
                {"recordForDurationImmediately", 1.5}}),
        KDictionaryValueTypeAVAudioRecorder);
    ASSERT_TRUE(recorder);
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_TRUE(recorder->isMeteringEnabled());
    EXPECT_EQ(recorder->numberOfChannels(), 2);
    advance(2);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(std::filesystem::exists(recorder->url()->path()->utf8()));
    EXPECT_EQ(std::filesystem::path(recorder->url()->path()->utf8()).parent_path().filename(), "Documents");

    // Recording starts before the delete request, and a recorder that is still recording keeps its
    // file, so the object is returned and still records.
    auto deleted = convert<AVAudioRecorder>(
        nsdict({{"URL", "~/tmp/"}, {"recordImmediately", true}, {"deleteRecordingImmediately", true}}),
        KDictionaryValueTypeAVAudioRecorder);
    ASSERT_TRUE(deleted);  // still recording: the deletion is refused
    EXPECT_TRUE(deleted->isRecording());

    // A location outside the application's home, here the home's parent, is refused before any file
    // is made or deleted.
    std::string outside = environment.home().root() + "/outside.caf";
    std::filesystem::create_directories(environment.home().root());
    // A link inside the home that points to its parent is used to reach a file outside the home
    // through a path that starts inside it.
    std::filesystem::create_symlink(environment.home().root(), file("parent"));
    // Three ways out: a direct path to the parent, a path through "..", and a path through the
    // link. Each must raise, and outside.caf must not appear.
    for (const std::string& location : {outside, environment.home().root() + "/home/../outside.caf",
                                        file("parent/outside.caf")}) {
        SCOPED_TRACE(location);
        try {
            convert<AVAudioRecorder>(nsdict({{"URL", ns(location)}, {"deleteRecordingImmediately", true}}),
                                     KDictionaryValueTypeAVAudioRecorder);
            FAIL() << "no exception";
        } catch (const KErrorException& e) {
            EXPECT_NE(e.reasonText().find("outside the application's home"), std::string::npos) << e.reasonText();
        }
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
    // Settings with an unusable sample rate make creation fail with an error exception rather than
    // nil.
    EXPECT_THROW(convert<AVAudioRecorder>(nsdict({{"URL", "~/tmp/a.caf"}, {"settings", nsdict({{AVSampleRateKey, 1}})}}),
                                          KDictionaryValueTypeAVAudioRecorder),
                 KErrorException);
}

// Every supported entry is set once and read back. Entries that are left out keep the
// notification's own defaults.
TEST_F(DeviceValueConverterTest, LocalNotificationsTakeTheEntriesThatArePresent) {
    auto notification = convert<UILocalNotification>(
        nsdict({{"fireDate", 2000}, {"timeZone", "Europe/Paris"}, {"repeatInterval", 16}, {"alertBody", "Wake up"},
                {"alertAction", "Open"}, {"soundName", "bell.caf"}, {"hasAction", false},
                {"applicationIconBadgeNumber", 3}, {"userInfo", nsdict({{"k", "v"}})}, {"category", "alarm"},
                {"regionTriggersOnce", false}}),
        KDictionaryValueTypeUILocalNotification);
    ASSERT_TRUE(notification);
    EXPECT_EQ(notification->fireDate()->timeIntervalSince1970(), 2000);
    EXPECT_EQ(notification->timeZone()->name()->utf8(), "Europe/Paris");
    EXPECT_EQ(notification->repeatInterval(), 16u);
    EXPECT_EQ(notification->alertBody()->utf8(), "Wake up");
    EXPECT_EQ(notification->alertAction()->utf8(), "Open");
    EXPECT_EQ(notification->soundName()->utf8(), "bell.caf");
    EXPECT_FALSE(notification->hasAction());
    EXPECT_FALSE(notification->regionTriggersOnce());
    EXPECT_EQ(notification->applicationIconBadgeNumber(), 3);
    EXPECT_EQ(notification->userInfo()->description()->utf8(), "{\n    k = v;\n}");
    EXPECT_EQ(notification->category()->utf8(), "alarm");

    // With only alertBody given, the fire date is the current virtual time, there is no time zone
    // and hasAction is true.
    auto plain = convert<UILocalNotification>(nsdict({{"alertBody", "Now"}}), KDictionaryValueTypeUILocalNotification);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->fireDate()->timeIntervalSince1970(), PlatformClock::wallNow());
    EXPECT_FALSE(plain->timeZone());
    EXPECT_TRUE(plain->hasAction());
    // An existing notification passes through unchanged, as the same instance.
    EXPECT_EQ(convert<UILocalNotification>(plain, KDictionaryValueTypeUILocalNotification), plain);
}

}  // namespace
