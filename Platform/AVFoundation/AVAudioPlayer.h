#pragma once
// A player of one sound: a sound file or sound file bytes (CAF, WAV, AIFF and the other formats that
// libsndfile reads), decoded whole when the player is made. It plays through the sound server when the
// clock is real and one answers, otherwise to nothing; either way its time runs on the run loop's clock,
// so under the tests' virtual clock a sound of two seconds ends when the test has advanced two seconds.
// Its meters read the samples at the playing position.

#include <memory>

#include "Platform/AVFoundation/AVFoundationFwd.h"
#include "Platform/AVFoundation/AudioSamples.h"
#include "Platform/Foundation/NSObject.h"

class AudioOutputStream;
class NSTimer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    // The sound has played to its end (and through its loops).
    virtual void audioPlayerDidFinishPlayingSuccessfully(const Ref<AVAudioPlayer>& player, bool flag) {
        (void)player;
        (void)flag;
    }
};

class AVAudioPlayer : public NSObject {
    K_CLASS(AVAudioPlayer, NSObject)
    // A player, or nil with the platform's error: NSOSStatusErrorDomain kAudioFileUnspecifiedError for a
    // file that cannot be opened, kAudioFileUnsupportedFileTypeError for bytes that are no sound it reads.
    static Ref<AVAudioPlayer> playerWithContentsOfURL(const Ref<NSURL>& url, Ref<NSError>* error = nullptr);
    static Ref<AVAudioPlayer> playerWithData(const Ref<NSData>& data, Ref<NSError>* error = nullptr);
    bool initWithContentsOfURLError(const Ref<NSURL>& url, Ref<NSError>* error);
    bool initWithDataError(const Ref<NSData>& data, Ref<NSError>* error);
    ~AVAudioPlayer() override;

    bool prepareToPlay();
    // Plays from the current time; YES.
    bool play();
    // Plays when deviceCurrentTime reaches the time (at once for a time already past).
    bool playAtTime(NSTimeInterval time);
    // Stops where it is; play() goes on from there.
    void pause();
    // Stops, keeping the current time, and undoes prepareToPlay.
    void stop();
    bool isPlaying() const { return playing_; }

    NSTimeInterval duration() const { return sound_ ? sound_->duration() : 0; }
    NSUInteger numberOfChannels() const { return sound_ ? static_cast<NSUInteger>(sound_->channels) : 0; }
    // The position in the sound, in seconds, within this pass of a loop.
    NSTimeInterval currentTime() const;
    void setCurrentTime(NSTimeInterval time);
    // The device's clock (the monotonic one), for playAtTime.
    NSTimeInterval deviceCurrentTime() const;

    float volume() const { return volume_; }
    void setVolume(float volume);
    float pan() const { return pan_; }
    void setPan(float pan);
    // Further passes after the first; a negative number loops until stopped.
    NSInteger numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(NSInteger loops) { numberOfLoops_ = loops; }

    bool isMeteringEnabled() const { return meteringEnabled_; }
    void setMeteringEnabled(bool enabled);
    // Reads the levels of the last 50 ms before the playing position (silence when not playing).
    void updateMeters();
    // The levels of the last updateMeters, in dBFS (-160 for a channel it does not have).
    float averagePowerForChannel(NSUInteger channel) const;
    float peakPowerForChannel(NSUInteger channel) const;

    const Ref<NSURL>& url() const { return url_; }
    const Ref<NSData>& data() const { return data_; }
    Ref<AVAudioPlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<AVAudioPlayerDelegate>& delegate) { delegate_ = delegate; }

protected:
    AVAudioPlayer();

private:
    bool takeSound(std::shared_ptr<const AudioSamples> sound, const std::string& message, Ref<NSError>* error);
    void startPass();
    void passDidEnd();
    void halt();

    std::shared_ptr<const AudioSamples> sound_;
    Ref<NSURL> url_;
    Ref<NSData> data_;
    Weak<AVAudioPlayerDelegate> delegate_;
    bool prepared_ = false;
    bool playing_ = false;
    double passStart_ = 0;      // deviceCurrentTime at which this pass was at time 0
    double pausedTime_ = 0;     // the current time while not playing
    NSInteger loopsLeft_ = 0;
    float volume_ = 1;
    float pan_ = 0;
    NSInteger numberOfLoops_ = 0;
    bool meteringEnabled_ = false;
    AudioMeters meters_;
    Ref<NSTimer> passEndTimer_;
    Ref<NSTimer> startTimer_;
    std::unique_ptr<AudioOutputStream> output_;
};
