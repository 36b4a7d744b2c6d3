/*
 * Wraps the shared audio session for one context. initWithContext subscribes to the session's
 * interruption, route-change and media-service notifications on the default centre and creates the
 * player cache. Only when setActiveOnInitialize reads true does it go on to apply the configured
 * category, sample rate and buffer duration, activate the session and check the speaker override.
 * Each observer logs and reposts under this file's own names on the context's centre through post,
 * which drops the post once the context is gone. Players are cached per sound name, recorders are
 * made anew per call, and failing calls outside the configured settings assert through check.
 */
#include "Kestrel/AppFramework/AudioManager/KAFAudioManager.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/NSBundle+KNSBundleEnhancements.h"
#include "Kestrel/Misc/KCache.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/AVFoundation/AVAudioRecorder.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/AVFoundation/AVAudioSettings.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSURL.h"

// The value of each reposted name is the text of its own identifier, so listeners on the context's
// centre match these exact strings.
const Ref<NSString> KAFAudioManagerAudioSessionInterruptionBeginNotification =
    ns("KAFAudioManagerAudioSessionInterruptionBeginNotification");
const Ref<NSString> KAFAudioManagerAudioSessionInterruptionEndNotification =
    ns("KAFAudioManagerAudioSessionInterruptionEndNotification");
const Ref<NSString> KAFAudioManagerAudioSessionRouteChangeNotification =
    ns("KAFAudioManagerAudioSessionRouteChangeNotification");
const Ref<NSString> KAFAudioManagerAudioSessionMediaServicesWereLostNotification =
    ns("KAFAudioManagerAudioSessionMediaServicesWereLostNotification");
const Ref<NSString> KAFAudioManagerAudioSessionMediaServicesWereResetNotification =
    ns("KAFAudioManagerAudioSessionMediaServicesWereResetNotification");

K_DEFINE_CLASS(KAFAudioManager)

namespace {
// Builds a key path inside this component's "session." group: for example "category" is passed on
// as settingKeyPath(componentName(), "session.category").
Ref<NSString> sessionKeyPath(std::string_view key) {
    return KAFAudioManager::settingKeyPath(KAFAudioManager::componentName(), std::string("session.") + std::string(key));
}

// Fails the assertion with the error's description when the call failed.
void check(bool ok, const Ref<NSError>& error) {
    K_ASSERT(ok, NSLogDescription(error)->utf8());
}
}  // namespace

void KAFAudioManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
    // The session is stored before the observers are added because each registration filters on it
    // as the sender, so only this session's notifications arrive here.
    audioSession_ = AVAudioSession::sharedInstance();
    const Ref<NSNotificationCenter>& center = NSNotificationCenter::defaultCenter();
    auto me = self<KAFAudioManager>();
    center->addObserver(me, &KAFAudioManager::audioSessionInterruption, AVAudioSessionInterruptionNotification,
                        audioSession_);
    center->addObserver(me, &KAFAudioManager::audioSessionRouteChange, AVAudioSessionRouteChangeNotification,
                        audioSession_);
    center->addObserver(me, &KAFAudioManager::audioSessionMediaServicesWereLost,
                        AVAudioSessionMediaServicesWereLostNotification, audioSession_);
    center->addObserver(me, &KAFAudioManager::audioSessionMediaServicesWereReset,
                        AVAudioSessionMediaServicesWereResetNotification, audioSession_);
    // The cache is made before the early return below, so audioPlayerForSound works even when the
    // session is left untouched.
    audioPlayerCache_ = KCache::cache();
    audioPlayerCache_->setName(ns("KAFAudioManager_audioPlayer"));

    Ref<KAFConfig> config = context->config();
    // When this reads false, the category, the preferences, the activation and the speaker check
    // are all skipped; the observers and the cache are already in place.
    if (!config->BOOLForKeyPath(sessionKeyPath("setActiveOnInitialize"))) return;
    // The settings may come from the server's merged configuration: one the session refuses is logged and
    // the session keeps its own, rather than ending the program.
    auto checkSetting = [this](bool ok, const Ref<NSError>& error, const char* key) {
        // Unlike check, a refused setting only logs (empty tag array, ns(3) as the last argument)
        // and initialization carries on to the next setting.
        if (ok) return;
        KAFLogMessage(this, NSString::stringWithFormat("The audio session refuses the configured %s: %@", key, error),
                      NSArray::array(), ns(3));
    };
    // A category that a merge took away leaves the session's own.
    if (Id category = config->settingForKeyPath(sessionKeyPath("category"))) {
        KAFLogMethodCall(this, "setAudioSessionCategory:");
        Ref<NSError> error;
        bool ok = audioSession_->setCategoryError(as<NSString>(category), &error);
        checkSetting(ok, error, "category");
    }
    // Only a present value is applied; without this test doubleForKeyPath would still hand back
    // some number for a missing key and replace the session's own preference.
    if (config->hasObjectForKeyPath(sessionKeyPath("preferredHardwareSampleRate"))) {
        Ref<NSError> error;
        bool ok = audioSession_->setPreferredSampleRateError(
            config->doubleForKeyPath(sessionKeyPath("preferredHardwareSampleRate")), &error);
        checkSetting(ok, error, "preferredHardwareSampleRate");
    }
    if (config->hasObjectForKeyPath(sessionKeyPath("preferredIOBufferDuration"))) {
        Ref<NSError> error;
        bool ok = audioSession_->setPreferredIOBufferDurationError(
            config->doubleForKeyPath(sessionKeyPath("preferredIOBufferDuration")), &error);
        checkSetting(ok, error, "preferredIOBufferDuration");
    }
    // Activation follows the category and the preferences, and the speaker check follows
    // activation; a failed activation asserts through check instead of logging.
    setAudioSessionActive(true);
    checkOverrideAudioRouteToSpeaker();
}

// Only the default centre is cleared, since every observer in initWithContext was added there.
KAFAudioManager::~KAFAudioManager() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void KAFAudioManager::setAudioSessionActive(bool active) {
    KAFLogMethodCall(this, "setAudioSessionActive:");
    Ref<NSError> error;
    bool ok = audioSession_->setActiveError(active, &error);
    check(ok, error);
}

// A category set here asserts on refusal, unlike the configured category in initWithContext, which
// is only logged.
void KAFAudioManager::setAudioSessionCategory(const Ref<NSString>& category) {
    KAFLogMethodCall(this, "setAudioSessionCategory:");
    Ref<NSError> error;
    bool ok = audioSession_->setCategoryError(category, &error);
    check(ok, error);
}

void KAFAudioManager::overrideAudioRouteToSpeaker() {
    KAFLogMethodCall(this, "overrideAudioRouteToSpeaker");
    Ref<NSError> error;
    bool ok = audioSession_->overrideOutputAudioPortError(AVAudioSessionPortOverrideSpeaker, &error);
    // Formats localizedDescription directly rather than going through check, and uses "(null)"
    // when the call gave no error object.
    K_ASSERT(ok, error ? error->localizedDescription()->utf8() : std::string("(null)"));
}

Ref<AVAudioPlayer> KAFAudioManager::audioPlayerForSound(const Ref<NSString>& name) {
    KAFLogMethodCall(this, "audioPlayerForSound:");
    // A cache hit returns the stored player without touching the bundle, so every caller of the
    // same name shares one player and sees its playback state.
    if (auto cached = as<AVAudioPlayer>(audioPlayerCache_->objectForKey(name))) return cached;
    Ref<NSError> error;
    // A nil type makes the lookup use the name as given, so the name must carry its extension:
    // "click.caf" rather than "click".
    auto player = AVAudioPlayer::playerWithContentsOfURL(fileURLForResourceOfType(NSBundle::mainBundle(), name, nullptr),
                                                         &error);
    check(player != nullptr, error);
    // The player is stored only after the assertion, under the name exactly as the caller spelled
    // it.
    audioPlayerCache_->setObjectForKey(player, name);
    return player;
}

Ref<AVAudioRecorder> KAFAudioManager::newAudioRecorderForLevelMetering() {
    KAFLogMethodCall(this, "newAudioRecorderForLevelMetering");
    Ref<KAFContext> ctx = context();
    // The linear-PCM bit depth, endianness and float keys are passed alongside the IMA4 format id,
    // at 44100 Hz mono.
    auto settings = nsdict({{AVFormatIDKey, ns(static_cast<unsigned long>(kAudioFormatAppleIMA4))},
                            {AVSampleRateKey, ns(44100.0)},
                            {AVNumberOfChannelsKey, ns(1)},
                            {AVLinearPCMBitDepthKey, ns(16)},
                            {AVLinearPCMIsBigEndianKey, ns(false)},
                            {AVLinearPCMIsFloatKey, ns(false)}});
    Ref<NSError> error;
    // With the context gone the URL is null; whatever the recorder then returns still goes through
    // the assertion below.
    auto recorder = AVAudioRecorder::recorderWithURLSettings(ctx ? ctx->fileManager()->tempfileURL() : nullptr,
                                                             settings, &error);
    check(recorder != nullptr, error);
    // Level readings need metering enabled on the recorder.
    recorder->setMeteringEnabled(true);
    return recorder;
}

void KAFAudioManager::checkOverrideAudioRouteToSpeaker() {
    KAFLogMethodCall(this, "checkOverrideAudioRouteToSpeaker");
    Ref<KAFContext> ctx = context();
    // The setting is read fresh on each call, so a configuration change takes effect at the next
    // interruption end or route change. When it is off nothing happens, and an override already in
    // place is not undone.
    if (ctx && ctx->config()->BOOLForKeyPath(sessionKeyPath("overrideAudioRouteToSpeaker"))) overrideAudioRouteToSpeaker();
}

void KAFAudioManager::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // The repost names this object as its sender; it is silently dropped when the context no
    // longer exists.
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->postNotificationName(name, self(), userInfo);
}

void KAFAudioManager::audioSessionInterruption(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "audioSessionInterruption:");
    Ref<NSDictionary> info = notification->userInfo();
    auto type = as<NSNumber>(info ? info->objectForKey(AVAudioSessionInterruptionTypeKey) : nullptr);
    // A missing userInfo or type key ends the handler quietly, and any type other than began or
    // ended is ignored.
    if (!type) return;
    if (type->unsignedIntegerValue() == AVAudioSessionInterruptionTypeBegan) {
        post(KAFAudioManagerAudioSessionInterruptionBeginNotification, nullptr);
    } else if (type->unsignedIntegerValue() == AVAudioSessionInterruptionTypeEnded) {
        // At the end of an interruption the speaker override is reapplied before listeners are
        // told.
        checkOverrideAudioRouteToSpeaker();
        // info is non-null here, because type was read from it.
        Id option = info->objectForKey(AVAudioSessionInterruptionOptionKey);
        post(KAFAudioManagerAudioSessionInterruptionEndNotification, option ? nsdict({{"option", option}}) : nullptr);
    }
}

void KAFAudioManager::audioSessionRouteChange(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "audioSessionRouteChange:");
    // The override is reapplied before the route change is reposted, and it is checked even when
    // userInfo is absent.
    checkOverrideAudioRouteToSpeaker();
    Ref<NSDictionary> info = notification->userInfo();
    Id reason = info ? info->objectForKey(AVAudioSessionRouteChangeReasonKey) : nullptr;
    post(KAFAudioManagerAudioSessionRouteChangeNotification, reason ? nsdict({{"reason", reason}}) : nullptr);
}

void KAFAudioManager::audioSessionMediaServicesWereLost(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "audioSessionMediaServicesWereLost:");
    post(KAFAudioManagerAudioSessionMediaServicesWereLostNotification, nullptr);
}

// This only reposts; it does not reapply the configured category, preferences or speaker override
// after a reset.
void KAFAudioManager::audioSessionMediaServicesWereReset(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "audioSessionMediaServicesWereReset:");
    post(KAFAudioManagerAudioSessionMediaServicesWereResetNotification, nullptr);
}
