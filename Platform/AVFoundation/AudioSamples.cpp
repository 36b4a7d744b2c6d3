#include "Platform/AVFoundation/AudioSamples.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/NSLog.h"
#include "Platform/System/ResourceBudget.h"

namespace {

// The virtual file that libsndfile reads sound file bytes through.
struct MemoryFile {
    const uint8_t* bytes;
    sf_count_t length;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) { return static_cast<MemoryFile*>(user)->length; }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->length : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > file->length) return -1;
    file->position = target;
    return target;
}

sf_count_t memoryRead(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    sf_count_t n = std::clamp<sf_count_t>(count, 0, file->length - file->position);
    if (n > 0) std::memcpy(destination, file->bytes + file->position, static_cast<size_t>(n));
    file->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memoryTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

std::atomic<size_t> maximumBytes{kAudioSamplesDefaultMaximumBytes};

// The decoded sounds that live at once. Never destroyed: sounds that outlive the program's static objects
// still give their memory back.
ResourceBudget& soundsBudget() {
    static auto* budget = new ResourceBudget("the decoded sounds", kAudioSamplesDefaultMemoryBudget);
    return *budget;
}

// A sound being decoded and then kept, with the room of its samples charged to the memory of the sounds
// that live for as long as it lives.
struct ChargedSound {
    AudioSamples sound;
    ResourceBudget::Charge charge;
};

// Why a sound of that many bytes of samples is refused: one sound's limit, or what the others leave.
std::string refusal(size_t bytes) {
    ResourceBudget& budget = soundsBudget();
    size_t one = maximumBytes.load();
    if (bytes > one) return "the decoded sound passes the limit of " + std::to_string(one) + " bytes for one sound";
    return budget.doesNotFit("the decoded sound of " + std::to_string(bytes) + " bytes");
}

// Makes room for samples more samples, charged first: false, with the message, past one sound's limit or
// what the other sounds leave.
bool makeRoom(ChargedSound& held, size_t samples, std::string& message) {
    std::vector<float>& kept = held.sound.samples;
    const size_t needed = kept.size() + samples;
    const size_t most = maximumBytes.load() / sizeof(float);
    if (needed > most) {
        message = refusal(needed * sizeof(float));
    } else if (needed > kept.capacity()) {
        // Grown by doubling, never past one sound's limit, and charged first.
        if (soundsBudget().chargeRoom(held.charge, kept.capacity() * sizeof(float), needed * sizeof(float),
                                      (size_t{1} << 16) * sizeof(float), most * sizeof(float))) {
            kept.reserve(held.charge.bytes() / sizeof(float));
            return true;
        }
        message = refusal(needed * sizeof(float));
    } else {
        return true;
    }
    NSLog("AudioSamples: a sound refused: %s", message.c_str());
    return false;
}

// Reads every frame of an open file, in blocks, without trusting the frame count of its header, and stops
// at the budget.
std::shared_ptr<const AudioSamples> readAll(SNDFILE* file, const SF_INFO& info, std::string& message) {
    if (!file) {
        message = sf_strerror(nullptr);
        return nullptr;
    }
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 1) {
        message = "unsupported channel count or sample rate";
        return nullptr;
    }
    auto held = std::make_shared<ChargedSound>();
    held->charge = soundsBudget().charge(0);
    AudioSamples& sound = held->sound;
    sound.sampleRate = info.samplerate;
    sound.channels = info.channels;
    const auto channels = static_cast<size_t>(info.channels);
    // The header's length, when it is within the bounds, is the room to begin with.
    if (info.frames > 0 && static_cast<uint64_t>(info.frames) <= maximumBytes.load() / sizeof(float) / channels &&
        held->charge.resize(static_cast<size_t>(info.frames) * channels * sizeof(float))) {
        sound.samples.reserve(static_cast<size_t>(info.frames) * channels);
    }
    constexpr sf_count_t kBlockFrames = 4096;
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
    std::vector<float>& samples = sound.samples;
    for (;;) {
        sf_count_t got = sf_readf_float(file, block.data(), kBlockFrames);
        if (got <= 0) break;
        size_t count = static_cast<size_t>(got) * channels;
        if (!makeRoom(*held, count, message)) return nullptr;
        samples.insert(samples.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(count));
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        message = sf_strerror(file);
        return nullptr;
    }
    // Decoders may hand out values that are not numbers for damaged data; they count as silence.
    for (float& sample : samples) {
        if (!std::isfinite(sample)) sample = 0;
    }
    samples.shrink_to_fit();
    held->charge.resize(samples.capacity() * sizeof(float));
    return std::shared_ptr<const AudioSamples>(held, &held->sound);
}

float decibels(double ratioOfPower) {
    if (!(ratioOfPower > 0)) return kAudioMinimumPower;
    return static_cast<float>(std::clamp(10 * std::log10(ratioOfPower), double{kAudioMinimumPower},
                                         double{kAudioMaximumPower}));
}

}  // namespace

size_t audioSamplesMaximumBytes() { return maximumBytes.load(); }
void setAudioSamplesMaximumBytes(size_t bytes) { maximumBytes = bytes > 0 ? bytes : kAudioSamplesDefaultMaximumBytes; }
size_t audioSamplesMemoryBudget() { return soundsBudget().limit(); }
void setAudioSamplesMemoryBudget(size_t bytes) { soundsBudget().setLimit(bytes); }
size_t audioSamplesMemoryInUse() { return soundsBudget().inUse(); }

std::shared_ptr<const AudioSamples> AudioSamplesReadFile(const std::string& path, std::string& message) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    return readAll(file, info, message);
}

std::shared_ptr<const AudioSamples> AudioSamplesReadData(const uint8_t* bytes, size_t length, std::string& message) {
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    MemoryFile memory{bytes, static_cast<sf_count_t>(length)};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    return readAll(file, info, message);
}

AudioFileWriter::~AudioFileWriter() { close(); }

bool AudioFileWriter::canWrite(int format, double sampleRate, int channels) {
    SF_INFO info{};
    info.format = format;
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    return sampleRate >= 1 && sampleRate <= 384000 && channels >= 1 && channels <= 64 && sf_format_check(&info);
}

bool AudioFileWriter::open(const std::string& path, int format, double sampleRate, int channels, std::string& message) {
    close();
    SF_INFO info{};
    info.format = format;
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = channels;
    // The file is the user's alone from its making (mode 0600), whatever the umask.
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        message = std::strerror(errno);
        return false;
    }
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        message = sf_strerror(nullptr);
        ::close(fd);
        return false;
    }
    file_ = file;
    descriptor_ = fd;
    return true;
}

bool AudioFileWriter::write(const float* samples, size_t frames) {
    if (!file_) return false;
    return sf_writef_float(static_cast<SNDFILE*>(file_), samples, static_cast<sf_count_t>(frames)) ==
           static_cast<sf_count_t>(frames);
}

void AudioFileWriter::close() {
    if (file_) sf_close(static_cast<SNDFILE*>(file_));
    if (descriptor_ >= 0) ::close(descriptor_);
    file_ = nullptr;
    descriptor_ = -1;
}

AudioLevels AudioMeasureLevels(const float* samples, size_t frames, int channels, int channel) {
    AudioLevels levels;
    if (frames == 0 || channels < 1 || channel < 0 || channel >= channels) return levels;
    double sumOfSquares = 0;
    float largest = 0;
    if (channels == 1) {
        // One channel: a plain pass that the compiler can keep in registers.
        for (size_t i = 0; i < frames; ++i) {
            float s = samples[i];
            sumOfSquares += static_cast<double>(s) * s;
            largest = std::max(largest, std::fabs(s));
        }
    } else {
        const size_t stride = static_cast<size_t>(channels);
        const float* p = samples + channel;
        for (size_t i = 0; i < frames; ++i, p += stride) {
            float s = *p;
            sumOfSquares += static_cast<double>(s) * s;
            largest = std::max(largest, std::fabs(s));
        }
    }
    levels.averagePower = decibels(sumOfSquares / static_cast<double>(frames));
    levels.peakPower = decibels(static_cast<double>(largest) * largest);
    return levels;
}

void AudioMeters::measure(const float* samples, size_t frames, int channels) {
    for (size_t channel = 0; channel < levels_.size() && static_cast<int>(channel) < channels; ++channel) {
        levels_[channel] = AudioMeasureLevels(samples, frames, channels, static_cast<int>(channel));
    }
}
