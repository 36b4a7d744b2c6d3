#pragma once
// Sound as the audio stand-ins hold it: interleaved 32-bit float samples (full scale is 1) with their
// rate and channel count, read from sound files and written to them with libsndfile, and the levels of
// a window of samples as the platform's meters report them: average power and peak power in dBFS, from
// -160 (silence) to 0 (full scale).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioSamples {
    double sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, frame by frame

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double duration() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }
};

// Decoded sound has a budget: a few kilobytes of a compressed format may decode to any length. One sound
// keeps at most audioSamplesMaximumBytes of samples (16 MiB unless set: 2^22 samples, about 95 s of
// 44.1 kHz mono), and the sounds that live at once take at most audioSamplesMemoryBudget together (64 MiB
// unless set). A sound past either is refused while it is decoded, with a log line and the message.
inline constexpr size_t kAudioSamplesDefaultMaximumBytes = size_t{16} << 20;
inline constexpr size_t kAudioSamplesDefaultMemoryBudget = size_t{64} << 20;
// Setting 0 restores the default. Any thread.
size_t audioSamplesMaximumBytes();
void setAudioSamplesMaximumBytes(size_t bytes);
size_t audioSamplesMemoryBudget();
void setAudioSamplesMemoryBudget(size_t bytes);
// What the decoded sounds that live take now.
size_t audioSamplesMemoryInUse();

// Reads a whole sound file, or sound file bytes, in any format libsndfile reads (CAF, WAV, AIFF, ...),
// within the budget. Nothing on failure, with libsndfile's message or the bound that was passed.
std::shared_ptr<const AudioSamples> AudioSamplesReadFile(const std::string& path, std::string& message);
std::shared_ptr<const AudioSamples> AudioSamplesReadData(const uint8_t* bytes, size_t length, std::string& message);

// A sound file being written. The format is libsndfile's (container | encoding).
class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Whether libsndfile can write the format at that rate and channel count.
    static bool canWrite(int format, double sampleRate, int channels);
    // Creates (or empties) the file, mode 0600 when it is made; false with the reason.
    bool open(const std::string& path, int format, double sampleRate, int channels, std::string& message);
    // Appends interleaved frames; false when the file does not take them.
    bool write(const float* samples, size_t frames);
    void close();
    bool isOpen() const { return file_ != nullptr; }

private:
    void* file_ = nullptr;  // SNDFILE
    int descriptor_ = -1;   // the file's, which libsndfile writes through and the writer closes
};

// Power in dBFS of silence, and the top of the scale.
inline constexpr float kAudioMinimumPower = -160.0f;
inline constexpr float kAudioMaximumPower = 0.0f;

struct AudioLevels {
    float averagePower = kAudioMinimumPower;  // of the mean square of the samples
    float peakPower = kAudioMinimumPower;     // of the largest magnitude
};

// The levels of one channel of a window of `frames` frames that holds `channels` interleaved channels.
AudioLevels AudioMeasureLevels(const float* samples, size_t frames, int channels, int channel);

// The levels that a player's or recorder's meters last read, per channel (silence until they read).
class AudioMeters {
public:
    void setChannels(int channels) { levels_.assign(static_cast<size_t>(channels > 0 ? channels : 0), AudioLevels{}); }
    // Back to silence on every channel.
    void clear() { levels_.assign(levels_.size(), AudioLevels{}); }
    // Reads every channel of a window of interleaved frames.
    void measure(const float* samples, size_t frames, int channels);
    float averagePower(size_t channel) const {
        return channel < levels_.size() ? levels_[channel].averagePower : kAudioMinimumPower;
    }
    float peakPower(size_t channel) const {
        return channel < levels_.size() ? levels_[channel].peakPower : kAudioMinimumPower;
    }

private:
    std::vector<AudioLevels> levels_;
};

// The window a meter reads: the last 50 ms of sound before the position, at the sound's rate.
inline constexpr double kAudioMeteringWindowSeconds = 0.05;
