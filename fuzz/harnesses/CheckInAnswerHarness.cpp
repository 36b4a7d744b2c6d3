// The check-in answer of the application's server: the input is the answer's body, read as JSON and
// handed to the device login of a context of the process's own, which merges its configuration, works
// out the version status and builds the alerts it describes. Each input gets a fresh context, so that
// what one input merges does not reach the next. Whatever the body, the check-in ends (succeeded or
// failed) or stays begun behind an alert, and a body that is not a JSON object fails it. Every button of
// the status and version alerts is then tapped: none raises or opens a link that is not http or https.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzAlerts.h"
#include "fuzz/harnesses/FuzzContextBundle.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIApplication.h"

namespace {

constexpr const char* kCheckInAnswerName = "check_in_answer";

Ref<NSDictionary> alert(const char* title, const Ref<NSArray>& buttons) {
    return nsdict({{"title", title}, {"message", "In %@ (%s)."}, {"buttons", buttons}});
}

// A bundle whose configuration switches on the configuration and the device login.
void useCheckInBundle() {
    static const Ref<NSDictionary> components = [] {
        auto buttons = nsarray({nsdict({{"title", "Quit"}, {"style", 1}}), nsdict({{"title", "Update"}, {"action", "none"}})});
        return nsdict(
            {{"deviceLogin",
              nsdict({{"enabled", true},
                      {"dependencies", nsarray({})},
                      {"perform", false},
                      {"HTTPRequestFailed", nsdict({{"continue", true}})},
                      {"applicationVersionStatus",
                       nsdict({{"alertController", nsdict({{"tooLow", alert("Too old", buttons)},
                                                           {"tooHigh", alert("Too new", buttons)}})}})}})}});
    }();
    fuzzUseContextBundle("check-in", components);
}

}  // namespace

int fuzzCheckInAnswer(const uint8_t* data, size_t size) {
    useCheckInBundle();
    KAFContext::resetSharedContext();
    Ref<KAFContext> context = KAFContext::sharedContext();
    Ref<KAFDeviceLogin> login = context->deviceLogin();
    if (!login) fuzzFailure(kCheckInAnswerName, "no device login");
    Id answer = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size), NSJSONReadingOptions(0), nullptr);
    login->handleDeviceLoginRequestResponse(answer);
    const Ref<NSString>& state = login->state();
    if (!answer || !answer->isKindOf<NSDictionary>()) {
        FUZZ_CHECK(state == KAFDeviceLoginFailedState, kCheckInAnswerName, "an answer that is not an object did not fail");
    } else {
        FUZZ_CHECK(state == KAFDeviceLoginSucceededState || state == KAFDeviceLoginFailedState ||
                       state == KAFDeviceLoginDidInitializeState,
                   kCheckInAnswerName, "the check-in ended in " + state->utf8());
        Ref<UIApplication> application = UIApplication::sharedApplication();
        application->setOpenURLHook([](const Ref<NSURL>& url) {
            Ref<NSString> scheme = url->scheme() ? url->scheme()->lowercaseString() : nullptr;
            FUZZ_CHECK(scheme && (scheme->isEqualToString("http") || scheme->isEqualToString("https")), kCheckInAnswerName,
                       "an alert of the check-in opened " + url->absoluteString()->utf8());
            return true;
        });
        fuzzTapEveryButton(login->applicationStatusAlertController());
        int version = login->applicationVersionStatus();
        if (version == KAFDeviceLoginApplicationVersionStatusTooLow || version == KAFDeviceLoginApplicationVersionStatusTooHigh) {
            fuzzTapEveryButton(login->applicationVersionStatusAlertController());
        }
        application->setOpenURLHook({});
    }
    KAFContext::resetSharedContext();
    return 0;
}
