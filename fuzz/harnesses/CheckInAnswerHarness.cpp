// The check-in answer of the application's server: the input is the answer's body, read as JSON and
// handed to the device login of a context of the process's own, which merges its configuration, works
// out the version status and builds the alerts it describes. Each input gets a fresh context, so that
// what one input merges does not reach the next. Whatever the body, the check-in ends (succeeded or
// failed) or stays begun behind an alert, and a body that is not a JSON object fails it.
#include <filesystem>

#include "fuzz/FuzzHarnesses.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Platform/Foundation/Foundation.h"

namespace {

constexpr const char* kName = "check_in_answer";

Ref<NSDictionary> alert(const char* title, const Ref<NSArray>& buttons) {
    return nsdict({{"title", title}, {"message", "In %@ (%s)."}, {"buttons", buttons}});
}

// A bundle whose configuration switches on the configuration and the device login, made the main
// bundle (other harnesses make theirs the main bundle too).
void useBundle() {
    static const std::string path = [] {
        const std::string bundle = fuzzFolder() + "/check-in";
        std::filesystem::create_directories(bundle);
        auto off = nsdict({{"enabled", false}, {"dependencies", nsarray({})}});
        auto components = NSMutableDictionary::dictionary();
        for (size_t i = 0; i < KAFComponentCount; ++i) {
            components->setObjectForKey(off, KAFContext::componentNameAtIndex(static_cast<KAFComponentIndex>(i)));
        }
        components->setObjectForKey(nsdict({{"enabled", true}, {"dependencies", nsarray({})},
                                            {"useDefaultsReferences", false}, {"useInternalReferences", false},
                                            {"returnNilObjects", true}}),
                                    "config");
        auto buttons = nsarray({nsdict({{"title", "Quit"}, {"style", 1}}), nsdict({{"title", "Update"}, {"action", "none"}})});
        components->setObjectForKey(
            nsdict({{"enabled", true},
                    {"dependencies", nsarray({})},
                    {"perform", false},
                    {"HTTPRequestFailed", nsdict({{"continue", true}})},
                    {"applicationVersionStatus",
                     nsdict({{"alertController", nsdict({{"tooLow", alert("Too old", buttons)},
                                                         {"tooHigh", alert("Too new", buttons)}})}})}}),
            "deviceLogin");
        auto configuration = nsdict(
            {{"KAF", nsdict({{"application", nsdict({{"identifier", "org.kestrel.fuzz"}, {"version", "1.2"}})},
                             {"context", nsdict({{"components", components},
                                                 {"preloadComponents", nsdict({{"enabled", false}})}})}})}});
        bool done = NSPropertyListSerialization::writePropertyListToFile(
                        nsdict({{"CFBundleIdentifier", "org.kestrel.fuzz"}}), ns(bundle + "/Info.plist"),
                        NSPropertyListXMLFormat_v1_0, true) &&
                    NSPropertyListSerialization::writePropertyListToFile(configuration, ns(bundle + "/configuration.plist"),
                                                                         NSPropertyListXMLFormat_v1_0, true);
        if (!done) fuzzFailure(kName, "the bundle cannot be written");
        return bundle;
    }();
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(path)));
}

}  // namespace

int fuzzCheckInAnswer(const uint8_t* data, size_t size) {
    useBundle();
    KAFContext::resetSharedContext();
    Ref<KAFContext> context = KAFContext::sharedContext();
    Ref<KAFDeviceLogin> login = context->deviceLogin();
    if (!login) fuzzFailure(kName, "no device login");
    Id answer = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size), NSJSONReadingOptions(0), nullptr);
    login->handleDeviceLoginRequestResponse(answer);
    const Ref<NSString>& state = login->state();
    if (!answer || !answer->isKindOf<NSDictionary>()) {
        FUZZ_CHECK(state == KAFDeviceLoginFailedState, kName, "an answer that is not an object did not fail");
    } else {
        FUZZ_CHECK(state == KAFDeviceLoginSucceededState || state == KAFDeviceLoginFailedState ||
                       state == KAFDeviceLoginDidInitializeState,
                   kName, "the check-in ended in " + state->utf8());
    }
    KAFContext::resetSharedContext();
    return 0;
}
