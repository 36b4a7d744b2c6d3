// Sound from outside: sound file bytes decoded for a player and metered, and recorder settings (a
// property list, as configuration holds them) with the file they record.
#include <cmath>
#include <string>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSettings.h"
#include "Platform/AVFoundation/AudioSamples.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

namespace {
// True only for powers within the scale's inclusive bounds, kAudioMinimumPower to
// kAudioMaximumPower.
bool isPower(float power) { return power >= kAudioMinimumPower && power <= kAudioMaximumPower; }
}  // namespace

int fuzzSoundFile(const uint8_t* data, size_t size) {
    constexpr const char* kAudioName = "sound_file";
    Ref<NSError> error;
    auto player = AVAudioPlayer::playerWithData(NSData::dataWithBytes(data, size), &error);
    if (!player) {
        // A refused file must report exactly the unsupported-file-type code; a missing error or
        // any other code fails the check.
        FUZZ_CHECK(error && error->code() == kAudioFileUnsupportedFileTypeError, kAudioName, "no player and no error");
        return 0;
    }
    FUZZ_CHECK(player->numberOfChannels() >= 1 && std::isfinite(player->duration()) && player->duration() >= 0, kAudioName,
               "a player without channels or with a duration that is no time");
    std::string message;
    // The same bytes are read again, outside the player, so every sample slot must belong to a
    // whole frame: frames times channels equals the sample count.
    auto sound = AudioSamplesReadData(data, size, message);
    FUZZ_CHECK(sound && sound->frames() * static_cast<size_t>(sound->channels) == sound->samples.size(), kAudioName,
               "the sound reads differently the second time");
    for (int channel = 0; channel < sound->channels; ++channel) {
        // Each channel is measured on its own, and its average power must not exceed its peak.
        AudioLevels levels = AudioMeasureLevels(sound->samples.data(), sound->frames(), sound->channels, channel);
        FUZZ_CHECK(isPower(levels.averagePower) && isPower(levels.peakPower) && levels.averagePower <= levels.peakPower,
                   kAudioName, "levels outside the scale");
    }
    player->setMeteringEnabled(true);
    // The meters are read from the middle of the sound; a duration of 4 seconds seeks to 2, and a
    // zero duration stays at 0.
    player->setCurrentTime(player->duration() / 2);
    player->updateMeters();
    FUZZ_CHECK(isPower(player->averagePowerForChannel(0)), kAudioName, "a meter outside the scale");
    return 0;
}

int fuzzRecorderSettings(const uint8_t* data, size_t size) {
    constexpr const char* kAudioName = "recorder_settings";
    // The first byte picks the file's extension and the rest are the settings, so an empty input
    // has nothing to choose with.
    if (size < 1) return 0;
    static const char* const kExtensions[] = {"caf", "wav", "aiff", "file"};
    // The byte is taken modulo 4, so byte 7 gives index 3 and the path ends in "take.file".
    std::string path = fuzzFolder() + "/take." + kExtensions[data[0] % 4];
    auto settings = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        NSData::dataWithBytes(data + 1, size - 1), NSPropertyListImmutable, nullptr, nullptr));
    // Settings that are not a property list dictionary are skipped, not counted as a failure.
    if (!settings) return 0;
    Ref<NSError> error;
    auto recorder = AVAudioRecorder::recorderWithURLSettings(NSURL::fileURLWithPath(ns(path)), settings, &error);
    if (!recorder) {
        FUZZ_CHECK(error && error->code() == kAudioFormatUnsupportedDataFormatError, kAudioName,
                   "settings refused without the format error");
        return 0;
    }
    // Starting and stopping at once leaves the file whose channels and rate are compared with the
    // recorder's below; its length is not checked.
    recorder->record();
    recorder->stop();
    std::string message;
    auto recorded = AudioSamplesReadFile(path, message);
    FUZZ_CHECK(recorded, kAudioName, "the recording does not read back: " + message);
    FUZZ_CHECK(recorded->channels == recorder->numberOfChannels() && recorded->sampleRate == recorder->sampleRate(),
               kAudioName, "the recording's channels or rate differ from the settings'");
    return 0;
}
