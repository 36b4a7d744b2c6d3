#pragma once
// A recorder into one sound file. The headless device records from the audio session's input (silence,
// a tone or a sound file, chosen by the program's options or a test) at the pace of the run loop's
// clock: recording for two seconds of virtual time gives a file of two seconds. The file is written
// with libsndfile in the container its extension names ("wav", "aif"/"aiff", else CAF) and the format
// of the settings (AVAudioSettings.h): linear PCM of 8 to 32 bits (32 or 64 bits floating), or IMA4,
// which is IMA ADPCM in WAV and AIFF and 16-bit linear PCM in CAF, where libsndfile has no IMA4.
// The meters read the input's samples at the recording position, as the platform's do.

#include <memory>

#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVFoundationFwd.h"
#include "Platform/AVFoundation/AudioSamples.h"
#include "Platform/Foundation/NSObject.h"

class NSTimer;

class AVAudioRecorderDelegate {
public:
    virtual ~AVAudioRecorderDelegate() = default;
    // The recording has stopped (stop, or the end of recordForDuration) and its file is complete.
    virtual void audioRecorderDidFinishRecordingSuccessfully(const Ref<AVAudioRecorder>& recorder, bool flag) {
        (void)recorder;
        (void)flag;
    }
};

class AVAudioRecorder : public NSObject {
    K_CLASS(AVAudioRecorder, NSObject)
    // A recorder whose file has been made (empty), or nil with the platform's error:
    // NSOSStatusErrorDomain kAudioFormatUnsupportedDataFormatError for settings it cannot record,
    // kAudioFileUnspecifiedError for a location that is no file it can write.
    static Ref<AVAudioRecorder> recorderWithURLSettings(const Ref<NSURL>& url, const Ref<NSDictionary>& settings,
                                                        Ref<NSError>* error = nullptr);
    bool initWithURLSettingsError(const Ref<NSURL>& url, const Ref<NSDictionary>& settings, Ref<NSError>* error);
    ~AVAudioRecorder() override;

    // Makes the file anew (empty); NO when it cannot.
    bool prepareToRecord();
    // Records from the input, after what was recorded before a pause; NO when the device has no input.
    bool record();
    // Records and stops by itself once that many seconds are recorded.
    bool recordForDuration(NSTimeInterval duration);
    void pause();
    // Ends the recording and completes the file; the delegate hears of it.
    void stop();
    // Removes the file; NO while recording or when there is no file.
    bool deleteRecording();
    bool isRecording() const { return recording_; }
    // Seconds recorded, while recording (0 otherwise).
    NSTimeInterval currentTime() const;
    NSTimeInterval deviceCurrentTime() const;

    bool isMeteringEnabled() const { return meteringEnabled_; }
    void setMeteringEnabled(bool enabled);
    // Reads the levels of the last 50 ms recorded (silence when not recording).
    void updateMeters();
    float averagePowerForChannel(NSUInteger channel) const;
    float peakPowerForChannel(NSUInteger channel) const;

    const Ref<NSURL>& url() const { return url_; }
    const Ref<NSDictionary>& settings() const { return settings_; }
    double sampleRate() const { return sampleRate_; }
    int numberOfChannels() const { return channels_; }
    // libsndfile's format of the file (container | encoding).
    int fileFormat() const { return format_; }
    Ref<AVAudioRecorderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<AVAudioRecorderDelegate>& delegate) { delegate_ = delegate; }

protected:
    AVAudioRecorder();

private:
    size_t framesRecorded() const;
    // The input's samples of the frames, interleaved.
    void fillInput(size_t firstFrame, size_t frames, float* out) const;
    // Writes the input up to the present into the file.
    void writeUpToNow();
    void finish();

    Ref<NSURL> url_;
    Ref<NSDictionary> settings_;
    Weak<AVAudioRecorderDelegate> delegate_;
    int format_ = 0;
    double sampleRate_ = 44100;
    int channels_ = 1;
    AVAudioInput input_;
    std::shared_ptr<const AudioSamples> inputSound_;
    AudioFileWriter writer_;
    bool recording_ = false;
    double segmentStart_ = 0;   // deviceCurrentTime when recording last (re)started
    size_t framesWritten_ = 0;  // frames in the file
    bool meteringEnabled_ = false;
    AudioMeters meters_;
    Ref<NSTimer> durationTimer_;
};
