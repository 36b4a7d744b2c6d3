/*
 * Plays a shared sound through a PulseAudio simple connection. open rejects what cannot play and
 * connects with native-endian float samples and a short target buffer; the constructor then starts
 * a thread running feed. feed writes blocks scaled by the volume of that moment, looping as asked,
 * and marks the stream finished when it ends without being stopped. The destructor stops and joins
 * the thread before it drains or flushes the connection and frees it.
 */
#include "Platform/AVFoundation/AudioOutput.h"

#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/simple.h>

#include <algorithm>
#include <vector>

#include "Platform/System/PlatformClock.h"

std::unique_ptr<AudioOutputStream> AudioOutputStream::open(std::shared_ptr<const AudioSamples> sound,
                                                           size_t startFrame, int loops, float volume) {
    // The sample rate is truncated to a whole number; pa_sample_spec_valid then rejects a rate the
    // server cannot take.
    if (PlatformClock::isVirtual() || !sound || sound->channels < 1 || sound->channels > static_cast<int>(PA_CHANNELS_MAX)) return nullptr;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<uint32_t>(sound->sampleRate);
    spec.channels = static_cast<uint8_t>(sound->channels);
    if (!pa_sample_spec_valid(&spec)) return nullptr;
    // A short buffer, so that a stop is heard at once.
    pa_buffer_attr buffer;
    buffer.maxlength = static_cast<uint32_t>(-1);
    // A 100 ms target: 48 kHz stereo float gives 48000 × 0.1 × 2 × 4 = 38400 bytes; each -1 field
    // leaves the server's default.
    buffer.tlength = static_cast<uint32_t>(pa_usec_to_bytes(100000, &spec));
    buffer.prebuf = static_cast<uint32_t>(-1);
    buffer.minreq = static_cast<uint32_t>(-1);
    buffer.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* connection =
        pa_simple_new(nullptr, "kestrel", PA_STREAM_PLAYBACK, nullptr, "sound", &spec, nullptr, &buffer, &error);
    if (!connection) return nullptr;
    return std::unique_ptr<AudioOutputStream>(
        new AudioOutputStream(connection, std::move(sound), startFrame, loops, volume));
}

AudioOutputStream::AudioOutputStream(void* connection, std::shared_ptr<const AudioSamples> sound, size_t startFrame,
                                     int loops, float volume)
    : connection_(connection), sound_(std::move(sound)), volume_(volume) {
    // Started in the body, after connection_, sound_ and volume_ are set, because feed reads them.
    thread_ = std::thread([this, startFrame, loops] { feed(startFrame, loops); });
}

AudioOutputStream::~AudioOutputStream() {
    // Setting stopped first lets feed leave after its current write; the connection is touched
    // here only once the thread has ended.
    stopped_.store(true);
    if (thread_.joinable()) thread_.join();
    auto* connection = static_cast<pa_simple*>(connection_);
    int error = 0;
    // A sound that was fed to its end plays out what the server still holds; one stopped early is cut.
    if (finished_.load()) {
        pa_simple_drain(connection, &error);
    } else {
        pa_simple_flush(connection, &error);
    }
    pa_simple_free(connection);
}

void AudioOutputStream::feed(size_t startFrame, int loops) {
    constexpr size_t kBlockFrames = 1024;
    const size_t channels = static_cast<size_t>(sound_->channels);
    const size_t frames = sound_->frames();
    std::vector<float> block(kBlockFrames * channels);
    auto* connection = static_cast<pa_simple*>(connection_);
    // A start past the end clamps, so the first pass wraps at once into a loop or ends.
    size_t frame = std::min(startFrame, frames);
    while (!stopped_.load()) {
        if (frame >= frames) {
            // A negative count never decreases, so it loops until stopped; an empty sound ends
            // here. With loops 1 the rest plays, then the whole sound once more.
            if (loops == 0 || frames == 0) break;
            if (loops > 0) --loops;
            frame = 0;
        }
        // A pass of 2500 frames goes out as 1024, 1024 and 452.
        size_t n = std::min(kBlockFrames, frames - frame);
        float volume = volume_.load();
        const float* source = sound_->samples.data() + frame * channels;
        for (size_t i = 0; i < n * channels; ++i) block[i] = source[i] * volume;
        int error = 0;
        // A failed write ends the loop, and, like the natural end, leaves the stream marked
        // finished.
        if (pa_simple_write(connection, block.data(), n * channels * sizeof(float), &error) < 0) break;
        frame += n;
    }
    // Only an end the destructor did not cause counts as finished, so only then is the tail
    // drained.
    if (!stopped_.load()) finished_.store(true);
}
