/*
 * Plays one decoded sound and keeps its clock in fields rather than asking the output. passStart_
 * is the device time at which the current pass was at zero, so while playing the position is the
 * clock minus passStart_; pausedTime_ holds the position while stopped. play and setCurrentTime
 * start a pass: this schedules a run-loop timer for the pass end and opens a fresh output stream
 * at the matching frame. passDidEnd either moves passStart_ on by one duration for the next loop,
 * or halts and tells the delegate. Timers hold only a weak reference to the player, and halt
 * cancels both timers and closes the output.
 */
#include "Platform/AVFoundation/AVAudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Platform/AVFoundation/AVAudioSettings.h"
#include "Platform/AVFoundation/AudioOutput.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(AVAudioPlayer)

namespace {
// The largest sound file read: more than the longest sound kept, in any encoding it may come in.
constexpr uintmax_t kMaximumFileBytes = uintmax_t{1} << 30;

Ref<NSError> soundError(NSInteger code, const std::string& what) {
    return NSError::errorWithDomain(NSOSStatusErrorDomain, code, NSError::userInfoWithDescription(ns(what)));
}

// A timer on the device's clock that calls the player while it lives.
Ref<NSTimer> scheduleAt(double time, const Weak<AVAudioPlayer>& player, void (*call)(AVAudioPlayer&)) {
    // Fires once at the monotonic time given; if the player has already been freed, the callback
    // does nothing.
    auto timer = NSTimer::timerWithMonotonicFireTime(time, 0, false, [player, call](const Ref<NSTimer>&) {
        if (auto strong = player.lock()) call(*strong);
    });
    NSRunLoop::mainRunLoop()->addTimer(timer);
    return timer;
}
}  // namespace

AVAudioPlayer::AVAudioPlayer() = default;

// The timers are invalidated so they no longer fire for this player.
AVAudioPlayer::~AVAudioPlayer() {
    if (passEndTimer_) passEndTimer_->invalidate();
    if (startTimer_) startTimer_->invalidate();
}

Ref<AVAudioPlayer> AVAudioPlayer::playerWithContentsOfURL(const Ref<NSURL>& url, Ref<NSError>* error) {
    auto player = make<AVAudioPlayer>();
    return player->initWithContentsOfURLError(url, error) ? player : nullptr;
}

Ref<AVAudioPlayer> AVAudioPlayer::playerWithData(const Ref<NSData>& data, Ref<NSError>* error) {
    auto player = make<AVAudioPlayer>();
    return player->initWithDataError(data, error) ? player : nullptr;
}

bool AVAudioPlayer::takeSound(std::shared_ptr<const AudioSamples> sound, const std::string& message,
                              Ref<NSError>* error) {
    // An error the caller has already set is kept. On success, the meters take the sound's channel
    // count.
    if (!sound) {
        if (error && !*error) *error = soundError(kAudioFileUnsupportedFileTypeError, "Cannot decode the sound: " + message);
        return false;
    }
    sound_ = std::move(sound);
    meters_.setChannels(sound_->channels);
    return true;
}

bool AVAudioPlayer::initWithContentsOfURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
    // url_ is kept even when the URL is refused, so url() reports what was asked for.
    url_ = url;
    if (!url || !url->isFileURL()) {
        if (error) *error = soundError(kAudioFileUnspecifiedError, "Not a file URL");
        return false;
    }
    std::string path = url->path()->utf8();
    // Only regular files of a sound's size: a device or a pipe named by configuration would never end.
    std::error_code failed;
    // A failure in either call refuses the file. is_regular_file gives false on error. file_size
    // with an error_code gives uintmax_t(-1), which is above kMaximumFileBytes.
    if (!std::filesystem::is_regular_file(path, failed) || std::filesystem::file_size(path, failed) > kMaximumFileBytes) {
        if (error) *error = soundError(kAudioFileUnspecifiedError, "Cannot open the sound file " + path);
        return false;
    }
    auto data = NSData::dataWithContentsOfFile(url->path());
    if (!data) {
        if (error) *error = soundError(kAudioFileUnspecifiedError, "Cannot open the sound file " + path);
        return false;
    }
    std::string message;
    // A decode failure comes back as a null sound with its reason in message, and takeSound turns
    // that into the unsupported-type error.
    return takeSound(AudioSamplesReadData(data->bytes(), data->length(), message), message, error);
}

bool AVAudioPlayer::initWithDataError(const Ref<NSData>& data, Ref<NSError>* error) {
    data_ = data;
    std::string message = "no data";
    // Nil data skips decoding and reports the message "no data".
    return takeSound(data ? AudioSamplesReadData(data->bytes(), data->length(), message) : nullptr, message, error);
}

NSTimeInterval AVAudioPlayer::deviceCurrentTime() const { return PlatformClock::monotonicNow(); }

NSTimeInterval AVAudioPlayer::currentTime() const {
    if (!playing_) return pausedTime_;
    // Clamped to 0 through duration. A pass-end timer that fires late never reads past the end,
    // and a passStart_ still in the future reads as 0.
    return std::clamp(deviceCurrentTime() - passStart_, 0.0, duration());
}

bool AVAudioPlayer::prepareToPlay() {
    prepared_ = true;
    return true;
}

// A pending playAtTime is cancelled even when the player is already playing. Starting resets
// loopsLeft_ from numberOfLoops_ and places passStart_ so the clock matches pausedTime_. At device
// time 100 with pausedTime_ 1.5, passStart_ becomes 98.5 and currentTime reads 1.5.
bool AVAudioPlayer::play() {
    if (startTimer_) {
        startTimer_->invalidate();
        startTimer_ = nullptr;
    }
    if (playing_) return true;
    prepared_ = true;
    playing_ = true;
    loopsLeft_ = numberOfLoops_;
    passStart_ = deviceCurrentTime() - pausedTime_;
    startPass();
    return true;
}

// Times the end of this pass, and feeds the sound server from the current time when there is one.
void AVAudioPlayer::startPass() {
    if (passEndTimer_) passEndTimer_->invalidate();
    passEndTimer_ = scheduleAt(passStart_ + duration(), weakSelf<AVAudioPlayer>(),
                               [](AVAudioPlayer& player) { player.passDidEnd(); });
    // The old output is reset before the new one opens, so two streams never play at once. The new
    // stream starts at currentTime × sampleRate, so 1.5 s at 44100 Hz is frame 66150. It is given
    // the loops left, with any negative count passed as -1.
    output_.reset();
    auto frame = static_cast<size_t>(std::max(0.0, currentTime()) * sound_->sampleRate);
    output_ = AudioOutputStream::open(sound_, frame, static_cast<int>(std::max<NSInteger>(loopsLeft_, -1)), volume_);
}

// For a later pass, passDidEnd only moves passStart_ on by one duration and times the next end.
// The output stream, opened with the loop count, is not reopened. A negative count never reaches
// 0, so the sound loops until stopped.
void AVAudioPlayer::passDidEnd() {
    passEndTimer_ = nullptr;
    // A sound without samples ends at once, whatever its loops.
    if (loopsLeft_ != 0 && duration() > 0) {
        if (loopsLeft_ > 0) --loopsLeft_;
        passStart_ += duration();
        passEndTimer_ = scheduleAt(passStart_ + duration(), weakSelf<AVAudioPlayer>(),
                                   [](AVAudioPlayer& player) { player.passDidEnd(); });
        return;
    }
    // The position goes back to 0 before the delegate is told.
    halt();
    pausedTime_ = 0;
    if (auto d = delegate()) d->audioPlayerDidFinishPlayingSuccessfully(self<AVAudioPlayer>(), true);
}

bool AVAudioPlayer::playAtTime(NSTimeInterval time) {
    // A later time replaces any earlier scheduled start; the player does not count as playing
    // until the timer fires.
    if (time <= deviceCurrentTime()) return play();
    if (startTimer_) startTimer_->invalidate();
    startTimer_ = scheduleAt(time, weakSelf<AVAudioPlayer>(), [](AVAudioPlayer& player) { player.play(); });
    return true;
}

void AVAudioPlayer::halt() {
    // The position is read before playing_ is cleared, because currentTime only uses the clock
    // while playing.
    if (playing_) pausedTime_ = currentTime();
    playing_ = false;
    if (passEndTimer_) passEndTimer_->invalidate();
    if (startTimer_) startTimer_->invalidate();
    passEndTimer_ = nullptr;
    startTimer_ = nullptr;
    output_.reset();
}

void AVAudioPlayer::pause() { halt(); }

void AVAudioPlayer::stop() {
    halt();
    prepared_ = false;
}

void AVAudioPlayer::setCurrentTime(NSTimeInterval time) {
    // A non-finite time becomes 0 and is then clamped to the sound. While playing, the pass
    // restarts at that time and the output is reopened.
    time = std::clamp(std::isfinite(time) ? time : 0.0, 0.0, duration());
    if (!playing_) {
        pausedTime_ = time;
        return;
    }
    passStart_ = deviceCurrentTime() - time;
    startPass();
}

void AVAudioPlayer::setVolume(float volume) {
    // NaN and infinities become 0, and the running output, if any, takes the new level at once.
    volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (output_) output_->setVolume(volume_);
}

// The pan is only stored here; the output is not told.
void AVAudioPlayer::setPan(float pan) { pan_ = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f); }

void AVAudioPlayer::setMeteringEnabled(bool enabled) {
    // Turning metering on or off drops the last readings.
    meteringEnabled_ = enabled;
    meters_.clear();
}

void AVAudioPlayer::updateMeters() {
    if (!meteringEnabled_ || !sound_) return;
    meters_.clear();
    if (!playing_) return;
    // The window ends at the playing position, capped at the sound's end, and is cut off at the
    // sound's start. At 44100 Hz a 50 ms window is 2205 frames, so at frame 1000 it covers frames
    // 0 to 1000. Samples are interleaved, so the start frame is multiplied by the channel count.
    auto end = std::min(static_cast<size_t>(currentTime() * sound_->sampleRate), sound_->frames());
    auto window = static_cast<size_t>(kAudioMeteringWindowSeconds * sound_->sampleRate);
    size_t start = end > window ? end - window : 0;
    const float* first = sound_->samples.data() + start * static_cast<size_t>(sound_->channels);
    meters_.measure(first, end - start, sound_->channels);
}

float AVAudioPlayer::averagePowerForChannel(NSUInteger channel) const { return meters_.averagePower(channel); }

float AVAudioPlayer::peakPowerForChannel(NSUInteger channel) const { return meters_.peakPower(channel); }
