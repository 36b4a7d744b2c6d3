#pragma once
// The audio manager component ("audioManager"): holds the application's audio session and sets it up
// from the configuration when it is made, reposts the session's interruptions, route changes and media
// service losses and resets on the context's centre, hands out one cached player per sound of the
// application's bundle and makes recorders for level metering.
//
// Settings under "KAF.context.components.audioManager.session.": "setActiveOnInitialize" (NO leaves
// the session untouched at creation), "category", "preferredHardwareSampleRate" and
// "preferredIOBufferDuration" (each only when present), "overrideAudioRouteToSpeaker" (read at every
// check: at creation, at the end of an interruption and at every route change).
//
// The session's notifications arrive on the main run loop (the platform delivers them there), so the
// reposts and the speaker check run on the main thread like the rest of the framework. Every failing
// audio call fails an assertion with the error's description.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/AVFoundation/AVFoundationFwd.h"
#include "Platform/Foundation/NSString.h"

class KCache;

extern const Ref<NSString> KAFAudioManagerAudioSessionInterruptionBeginNotification;
// userInfo "option": the interruption's option (absent when the system gave none).
extern const Ref<NSString> KAFAudioManagerAudioSessionInterruptionEndNotification;
// userInfo "reason": the route change's reason (absent when the system gave none).
extern const Ref<NSString> KAFAudioManagerAudioSessionRouteChangeNotification;
extern const Ref<NSString> KAFAudioManagerAudioSessionMediaServicesWereLostNotification;
extern const Ref<NSString> KAFAudioManagerAudioSessionMediaServicesWereResetNotification;

class KAFAudioManager : public KAFContextComponent {
    K_CLASS(KAFAudioManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("audioManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFAudioManager() override;

    const Ref<AVAudioSession>& audioSession() const { return audioSession_; }
    void setAudioSessionActive(bool active);
    void setAudioSessionCategory(const Ref<NSString>& category);
    void overrideAudioRouteToSpeaker();
    // The cached player of the bundle resource of that name (with its extension), made on first request.
    Ref<AVAudioPlayer> audioPlayerForSound(const Ref<NSString>& name);
    // A new recorder into a new temporary file: IMA4, 44.1 kHz, one channel, metering on; neither
    // prepared nor started.
    Ref<AVAudioRecorder> newAudioRecorderForLevelMetering();
    void checkOverrideAudioRouteToSpeaker();

    // Observers of the session's notifications on the default centre.
    void audioSessionInterruption(const Ref<NSNotification>& notification);
    void audioSessionRouteChange(const Ref<NSNotification>& notification);
    void audioSessionMediaServicesWereLost(const Ref<NSNotification>& notification);
    void audioSessionMediaServicesWereReset(const Ref<NSNotification>& notification);

protected:
    KAFAudioManager() = default;

private:
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo);

    Ref<AVAudioSession> audioSession_;
    Ref<KCache> audioPlayerCache_;
};
