#pragma once
// Sound files for tests, written with libsndfile: a sine wave of a given length, amplitude and format.

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AudioSamples.h"

// Writes `seconds` of a sine wave of `frequency` Hz at `amplitude` of full scale (0 for silence) on
// every channel; false when libsndfile refuses.
inline bool writeSineFile(const std::string& path, double seconds, double amplitude = 0.5, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                          double sampleRate = 8000, int channels = 1, double frequency = 400) {
    AudioFileWriter writer;
    std::string message;
    if (!writer.open(path, format, sampleRate, channels, message)) return false;
    auto frames = static_cast<size_t>(std::llround(seconds * sampleRate));
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i) {
        auto s = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate));
        for (int c = 0; c < channels; ++c) samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = s;
    }
    return writer.write(samples.data(), frames);
}
