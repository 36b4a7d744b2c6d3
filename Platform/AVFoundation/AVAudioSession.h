#pragma once
// The application's audio session: its category, whether it is active, the preferred sample rate and
// I/O buffer duration, the output override, the microphone permission and the system's notifications
// about it. The headless device has no audio hardware of its own: it records from an input chosen by
// the program's options or a test (silence, a tone or a sound file), answers the permission request as
// it was told to, and delivers the interruptions and route changes that the program or a test raises.
// Those notifications reach their observers on the main run loop, on the default centre, with the
// session as their object, whatever thread raised them.

#include <functional>
#include <string>

#include "Platform/Foundation/NSObject.h"

extern const Ref<NSString> AVAudioSessionCategoryAmbient;
extern const Ref<NSString> AVAudioSessionCategorySoloAmbient;
extern const Ref<NSString> AVAudioSessionCategoryPlayback;
extern const Ref<NSString> AVAudioSessionCategoryRecord;
extern const Ref<NSString> AVAudioSessionCategoryPlayAndRecord;
extern const Ref<NSString> AVAudioSessionCategoryMultiRoute;

extern const Ref<NSString> AVAudioSessionInterruptionNotification;
extern const Ref<NSString> AVAudioSessionRouteChangeNotification;
extern const Ref<NSString> AVAudioSessionMediaServicesWereLostNotification;
extern const Ref<NSString> AVAudioSessionMediaServicesWereResetNotification;
// userInfo keys: the interruption's type and (when it ended) option, the route change's reason.
extern const Ref<NSString> AVAudioSessionInterruptionTypeKey;
extern const Ref<NSString> AVAudioSessionInterruptionOptionKey;
extern const Ref<NSString> AVAudioSessionRouteChangeReasonKey;

enum AVAudioSessionInterruptionType : NSUInteger {
    AVAudioSessionInterruptionTypeEnded = 0,
    AVAudioSessionInterruptionTypeBegan = 1,
};
enum AVAudioSessionInterruptionOptions : NSUInteger {
    AVAudioSessionInterruptionOptionShouldResume = 1,
};
enum AVAudioSessionRouteChangeReason : NSUInteger {
    AVAudioSessionRouteChangeReasonUnknown = 0,
    AVAudioSessionRouteChangeReasonNewDeviceAvailable = 1,
    AVAudioSessionRouteChangeReasonOldDeviceUnavailable = 2,
    AVAudioSessionRouteChangeReasonCategoryChange = 3,
    AVAudioSessionRouteChangeReasonOverride = 4,
    AVAudioSessionRouteChangeReasonWakeFromSleep = 6,
    AVAudioSessionRouteChangeReasonNoSuitableRouteForCategory = 7,
    AVAudioSessionRouteChangeReasonRouteConfigurationChange = 8,
};
enum AVAudioSessionPortOverride : NSUInteger {
    AVAudioSessionPortOverrideNone = 0,
    AVAudioSessionPortOverrideSpeaker = 0x73706b72,  // 'spkr'
};
enum AVAudioSessionRecordPermission : NSUInteger {
    AVAudioSessionRecordPermissionUndetermined = 0x756e6474,  // 'undt'
    AVAudioSessionRecordPermissionDenied = 0x64656e79,        // 'deny'
    AVAudioSessionRecordPermissionGranted = 0x67726e74,       // 'grnt'
};

// What the device records from.
struct AVAudioInput {
    enum Kind { Silence, Tone, File };
    Kind kind = Silence;
    double frequency = 440;  // Tone: a sine wave of this frequency, at half of full scale
    std::string path;        // File: a sound file, played over and over

    // "silence", "tone" (440 Hz), "tone:HZ" or "file:PATH"; false with a message for other text.
    static bool parse(const std::string& text, AVAudioInput& input, std::string& message);
};

class AVAudioSession : public NSObject {
    K_CLASS(AVAudioSession, NSObject)
    static Ref<AVAudioSession> sharedInstance();
    // A new shared session as a new process has it: with an input (silence), permission granted when
    // asked, category solo ambient, inactive (tests).
    static void resetSharedInstance();

    // The device: whether there is an audio input, and what it records from.
    bool isInputAvailable() const { return inputAvailable_; }
    void setInputAvailable(bool available) { inputAvailable_ = available; }
    const AVAudioInput& input() const { return input_; }
    void setInput(const AVAudioInput& input) { input_ = input; }

    const Ref<NSString>& category() const { return category_; }
    // An unknown category is refused with an NSOSStatusErrorDomain error (-50).
    bool setCategoryError(const Ref<NSString>& category, Ref<NSError>* error = nullptr);
    bool isActive() const { return active_; }
    bool setActiveError(bool active, Ref<NSError>* error = nullptr);
    double preferredSampleRate() const { return preferredSampleRate_; }
    // Rates from 8 kHz to 192 kHz; others are refused (-50).
    bool setPreferredSampleRateError(double rate, Ref<NSError>* error = nullptr);
    double preferredIOBufferDuration() const { return preferredIOBufferDuration_; }
    // Durations above 0 and at most 1 second; others are refused (-50).
    bool setPreferredIOBufferDurationError(double duration, Ref<NSError>* error = nullptr);
    AVAudioSessionPortOverride outputPortOverride() const { return portOverride_; }
    // The speaker override needs the play-and-record category, as on the platform (-50 otherwise).
    bool overrideOutputAudioPortError(AVAudioSessionPortOverride portOverride, Ref<NSError>* error = nullptr);

    // The microphone permission: undetermined until asked; the first request is answered with the
    // device's answer, later ones with the same. The response comes on the main run loop.
    AVAudioSessionRecordPermission recordPermission() const { return permission_; }
    void requestRecordPermission(std::function<void(bool granted)> response);
    // What the user answers when asked (granted unless told otherwise).
    void setRecordPermissionAnswer(bool granted) { permissionAnswer_ = granted; }

    // The system's events, from any thread: each is posted on the main run loop.
    void deliverInterruption(AVAudioSessionInterruptionType type, NSUInteger option = 0);
    void deliverRouteChange(AVAudioSessionRouteChangeReason reason);
    void deliverMediaServicesWereLost();
    void deliverMediaServicesWereReset();

protected:
    AVAudioSession();

private:
    void deliver(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo);

    bool inputAvailable_ = true;
    AVAudioInput input_;
    Ref<NSString> category_;
    bool active_ = false;
    double preferredSampleRate_ = 0;
    double preferredIOBufferDuration_ = 0;
    AVAudioSessionPortOverride portOverride_ = AVAudioSessionPortOverrideNone;
    AVAudioSessionRecordPermission permission_ = AVAudioSessionRecordPermissionUndetermined;
    bool permissionAnswer_ = true;
};
