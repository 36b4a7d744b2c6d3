#pragma once
// The device's sound output for a player: a stream to the sound server (PulseAudio's simple API) that
// a thread of its own feeds from the player's samples. It exists only while the clock is real and a
// sound server answers; otherwise the player plays to nothing and its time simply advances with the
// run loop's clock, which also times the end of playback in both cases.

#include <atomic>
#include <memory>
#include <thread>

#include "Platform/AVFoundation/AudioSamples.h"

class AudioOutputStream {
public:
    // A stream playing the sound from the frame on, then `loops` times more from the start (-1: until
    // stopped); nothing when there is no server to play to, or the clock is virtual.
    static std::unique_ptr<AudioOutputStream> open(std::shared_ptr<const AudioSamples> sound, size_t startFrame,
                                                   int loops, float volume);
    // Stops the sound (at once: what the server holds is dropped) and ends the thread.
    ~AudioOutputStream();
    AudioOutputStream(const AudioOutputStream&) = delete;
    AudioOutputStream& operator=(const AudioOutputStream&) = delete;

    void setVolume(float volume) { volume_.store(volume); }

private:
    AudioOutputStream(void* connection, std::shared_ptr<const AudioSamples> sound, size_t startFrame, int loops,
                      float volume);
    void feed(size_t startFrame, int loops);

    void* connection_;  // pa_simple
    std::shared_ptr<const AudioSamples> sound_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> finished_{false};
    std::atomic<float> volume_;
    std::thread thread_;
};
