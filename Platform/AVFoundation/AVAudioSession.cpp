/*
 * Defines the session's string constants and keeps one shared session behind a mutex. It parses
 * the input option text and checks each setter's value, refusing a bad one with a -50
 * NSOSStatusErrorDomain error and leaving the old value. Events raised on any thread are wrapped
 * in a block on the main run loop, which posts the notification with the session as its object.
 * The record permission is fixed by the first request from the stored answer, and that request's
 * reply also goes through the main run loop.
 */
#include "Platform/AVFoundation/AVAudioSession.h"

#include <cstdlib>
#include <mutex>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"

// Each constant's text is its own name. setCategoryError stores the matching constant itself, not
// the caller's string, so later checks of category_ against these constants compare the same
// objects.
const Ref<NSString> AVAudioSessionCategoryAmbient = ns("AVAudioSessionCategoryAmbient");
const Ref<NSString> AVAudioSessionCategorySoloAmbient = ns("AVAudioSessionCategorySoloAmbient");
const Ref<NSString> AVAudioSessionCategoryPlayback = ns("AVAudioSessionCategoryPlayback");
const Ref<NSString> AVAudioSessionCategoryRecord = ns("AVAudioSessionCategoryRecord");
const Ref<NSString> AVAudioSessionCategoryPlayAndRecord = ns("AVAudioSessionCategoryPlayAndRecord");
const Ref<NSString> AVAudioSessionCategoryMultiRoute = ns("AVAudioSessionCategoryMultiRoute");

const Ref<NSString> AVAudioSessionInterruptionNotification = ns("AVAudioSessionInterruptionNotification");
const Ref<NSString> AVAudioSessionRouteChangeNotification = ns("AVAudioSessionRouteChangeNotification");
const Ref<NSString> AVAudioSessionMediaServicesWereLostNotification =
    ns("AVAudioSessionMediaServicesWereLostNotification");
const Ref<NSString> AVAudioSessionMediaServicesWereResetNotification =
    ns("AVAudioSessionMediaServicesWereResetNotification");
const Ref<NSString> AVAudioSessionInterruptionTypeKey = ns("AVAudioSessionInterruptionTypeKey");
const Ref<NSString> AVAudioSessionInterruptionOptionKey = ns("AVAudioSessionInterruptionOptionKey");
const Ref<NSString> AVAudioSessionRouteChangeReasonKey = ns("AVAudioSessionRouteChangeReasonKey");

K_DEFINE_CLASS(AVAudioSession)

namespace {
// The mutex guards the session pointer, so sharedInstance and resetSharedInstance can run on
// different threads.
struct Shared {
    std::mutex mutex;
    Ref<AVAudioSession> session;
};
Shared& shared() {
    // The holder is allocated once and never destroyed, so it stays usable even during static
    // destruction.
    static Shared* instance = new Shared;
    return *instance;
}

// The platform's answer to a value it does not take (paramErr).
bool refuse(Ref<NSError>* error, const char* what) {
    if (error) {
        *error = NSError::errorWithDomain(NSOSStatusErrorDomain, -50,
                                          NSError::userInfoWithDescription(NSString::stringWithFormat(
                                              "The operation couldn’t be completed. (%s)", what)));
    }
    return false;
}
}  // namespace

// The result is built in a local and copied out only on success, so on any failure the caller's
// input is left as it was.
bool AVAudioInput::parse(const std::string& text, AVAudioInput& input, std::string& message) {
    AVAudioInput parsed;
    if (text == "silence") {
        parsed.kind = Silence;
    } else if (text == "tone" || text.starts_with("tone:")) {
        parsed.kind = Tone;
        if (text != "tone") {
            // Skips the five characters of "tone:". For example, "tone:880" gives 880 Hz.
            const char* start = text.c_str() + 5;
            char* end = nullptr;
            parsed.frequency = std::strtod(start, &end);
            // "tone:" fails because nothing is parsed, "tone:50k" fails on the trailing 'k', and
            // "tone:0" fails the range. NaN also fails, because the negated test is true for it.
            if (end == start || *end != '\0' || !(parsed.frequency > 0 && parsed.frequency <= 20000)) {
                message = "tone:HZ takes a frequency from above 0 to 20000 Hz";
                return false;
            }
        }
    } else if (text.starts_with("file:") && text.size() > 5) {
        parsed.kind = File;
        parsed.path = text.substr(5);
    } else {
        message = "the audio input is silence, tone, tone:HZ or file:PATH";
        return false;
    }
    input = parsed;
    return true;
}

AVAudioSession::AVAudioSession() : category_(AVAudioSessionCategorySoloAmbient) {}

// The session is made lazily under the lock, so two threads calling first still get the same
// session.
Ref<AVAudioSession> AVAudioSession::sharedInstance() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.session) s.session = make<AVAudioSession>();
    return s.session;
}

// Any caller still holding the old session keeps it, but it is no longer the shared one.
void AVAudioSession::resetSharedInstance() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    s.session = make<AVAudioSession>();
}

bool AVAudioSession::setCategoryError(const Ref<NSString>& category, Ref<NSError>* error) {
    // Matching uses isEqual, so an equal string made elsewhere is accepted. An unknown name leaves
    // the category unchanged.
    for (const Ref<NSString>& known :
         {AVAudioSessionCategoryAmbient, AVAudioSessionCategorySoloAmbient, AVAudioSessionCategoryPlayback,
          AVAudioSessionCategoryRecord, AVAudioSessionCategoryPlayAndRecord, AVAudioSessionCategoryMultiRoute}) {
        if (known->isEqual(category)) {
            category_ = known;
            // Another category ends a speaker override that only play-and-record allows.
            if (category_ != AVAudioSessionCategoryPlayAndRecord) portOverride_ = AVAudioSessionPortOverrideNone;
            return true;
        }
    }
    return refuse(error, "unknown audio session category");
}

bool AVAudioSession::setActiveError(bool active, Ref<NSError>* error) {
    (void)error;
    active_ = active;
    return true;
}

bool AVAudioSession::setPreferredSampleRateError(double rate, Ref<NSError>* error) {
    // The negated test also refuses NaN. 8000 and 192000 are accepted, while 7999 is refused.
    if (!(rate >= 8000 && rate <= 192000)) return refuse(error, "sample rate out of range");
    preferredSampleRate_ = rate;
    return true;
}

bool AVAudioSession::setPreferredIOBufferDurationError(double duration, Ref<NSError>* error) {
    // 0 and NaN are refused, and exactly 1 second is accepted.
    if (!(duration > 0 && duration <= 1)) return refuse(error, "I/O buffer duration out of range");
    preferredIOBufferDuration_ = duration;
    return true;
}

bool AVAudioSession::overrideOutputAudioPortError(AVAudioSessionPortOverride portOverride, Ref<NSError>* error) {
    // The enum can carry any NSUInteger, so values other than the two overrides are refused before
    // the category check. None is always accepted.
    if (portOverride != AVAudioSessionPortOverrideNone && portOverride != AVAudioSessionPortOverrideSpeaker) {
        return refuse(error, "unknown output port override");
    }
    if (portOverride == AVAudioSessionPortOverrideSpeaker && category_ != AVAudioSessionCategoryPlayAndRecord) {
        return refuse(error, "the speaker override needs the play-and-record category");
    }
    portOverride_ = portOverride;
    return true;
}

void AVAudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    // Only the first request reads permissionAnswer_. Changing the answer afterwards does not
    // change recordPermission for this session.
    if (permission_ == AVAudioSessionRecordPermissionUndetermined) {
        permission_ = permissionAnswer_ ? AVAudioSessionRecordPermissionGranted : AVAudioSessionRecordPermissionDenied;
    }
    bool granted = permission_ == AVAudioSessionRecordPermissionGranted;
    // With no response the request still fixes the permission; only the reply is skipped.
    if (!response) return;
    // The block owns the moved response and a copy of granted taken now.
    NSRunLoop::mainRunLoop()->performBlock([response = std::move(response), granted] { response(granted); });
}

void AVAudioSession::deliver(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // The session is held until the notification has been posted.
    Ref<AVAudioSession> session = self<AVAudioSession>();
    // name and userInfo are copied into the block, so the caller may drop its references before
    // the block runs.
    NSRunLoop::mainRunLoop()->performBlock([session, name, userInfo] {
        NSNotificationCenter::defaultCenter()->postNotificationName(name, session, userInfo);
    });
}

void AVAudioSession::deliverInterruption(AVAudioSessionInterruptionType type, NSUInteger option) {
    auto userInfo = NSMutableDictionary::dictionary();
    userInfo->setObjectForKey(ns(static_cast<unsigned long>(type)), AVAudioSessionInterruptionTypeKey);
    // Only an ended interruption carries an option. For example, (Ended, ShouldResume) gives type
    // 0 and option 1, while Began gives the type alone.
    if (type == AVAudioSessionInterruptionTypeEnded) {
        userInfo->setObjectForKey(ns(static_cast<unsigned long>(option)), AVAudioSessionInterruptionOptionKey);
    }
    deliver(AVAudioSessionInterruptionNotification, userInfo);
}

void AVAudioSession::deliverRouteChange(AVAudioSessionRouteChangeReason reason) {
    // The reason is boxed as an unsigned long NSNumber under the reason key.
    deliver(AVAudioSessionRouteChangeNotification,
            nsdict({{AVAudioSessionRouteChangeReasonKey, ns(static_cast<unsigned long>(reason))}}));
}

// Posted with nil userInfo, as is the reset notification below.
void AVAudioSession::deliverMediaServicesWereLost() { deliver(AVAudioSessionMediaServicesWereLostNotification, nullptr); }

void AVAudioSession::deliverMediaServicesWereReset() {
    deliver(AVAudioSessionMediaServicesWereResetNotification, nullptr);
}
