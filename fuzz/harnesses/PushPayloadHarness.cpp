// Remote notification payloads: the input is the payload's JSON text, taken in by the push component of
// a context of the process's own (receiving while running, with every setting of the payload's road on)
// and acted on, the View button of its alert touched and every button of the alerts it made tapped; then
// it is no longer kept. The application's URL opener and exit are replaced, and URLs are read by a
// network that answers nothing, so that nothing leaves the process. Nothing a payload holds may raise or
// bring the process down.
#include <filesystem>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzAlerts.h"
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKeptRemoteNotification.h"

namespace {

constexpr const char* kPushPayloadName = "push_payload";

// A bundle whose configuration switches on the push component's receiving, without registration.
void usePushBundle() {
    static const std::string path = [] {
        const std::string bundle = fuzzFolder() + "/push";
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
        components->setObjectForKey(
            nsdict({{"enabled", true},
                    {"dependencies", nsarray({})},
                    {"register", nsdict({{"enabled", false}})},
                    {"receive", nsdict({{"whenRunning", nsdict({{"enabled", true}})},
                                        {"whenNotRunning", nsdict({{"enabled", true}})}})},
                    {"localNotifications", nsdict({{"cancelAllOnLaunch", false}, {"autoSchedule", nsdict({{"enabled", false}})}})}}),
            "pushNotificationsManager");
        auto configuration = nsdict(
            {{"KAF", nsdict({{"application", nsdict({{"identifier", "org.kestrel.fuzz"}, {"name", "Fuzz"}})},
                             {"context", nsdict({{"components", components},
                                                 {"preloadComponents", nsdict({{"enabled", false}})}})}})}});
        auto info = nsdict({{"CFBundleIdentifier", "org.kestrel.fuzz"},
                            {"CFBundleURLTypes", nsarray({nsdict({{"CFBundleURLSchemes", nsarray({"kite"})}})})}});
        bool done = NSPropertyListSerialization::writePropertyListToFile(info, ns(bundle + "/Info.plist"),
                                                                         NSPropertyListXMLFormat_v1_0, true) &&
                    NSPropertyListSerialization::writePropertyListToFile(configuration, ns(bundle + "/configuration.plist"),
                                                                         NSPropertyListXMLFormat_v1_0, true);
        if (!done) fuzzFailure(kPushPayloadName, "the bundle cannot be written");
        return bundle;
    }();
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(path)));
}

}  // namespace

int fuzzPushPayload(const uint8_t* data, size_t size) {
    auto payload = as<NSDictionary>(
        NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size), NSJSONReadingOptions(0), nullptr));
    if (!payload) return 0;
    // What an earlier input left for the run loop (an alert's text read off the main thread) finds its
    // component gone.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    usePushBundle();
    setURLFetchNetworkHandler([](const Ref<NSURL>&, Ref<NSError>*) -> Ref<NSData> { return nullptr; });
    Ref<UIApplication> application = UIApplication::sharedApplication();
    int exits = 0;
    application->setOpenURLHook([](const Ref<NSURL>& url) {
        Ref<NSString> scheme = url->scheme() ? url->scheme()->lowercaseString() : nullptr;
        FUZZ_CHECK(scheme && (scheme->isEqualToString("http") || scheme->isEqualToString("https") ||
                              scheme->isEqualToString("kite")),
                   kPushPayloadName, "a payload opened " + url->absoluteString()->utf8());
        return true;
    });
    application->setExitHook([&exits](int) { ++exits; });
    KAFContext::resetSharedContext();
    Ref<KAFContext> context = KAFContext::sharedContext();
    Ref<KAFPushNotificationsManager> manager = context->pushNotificationsManager();
    if (!manager) fuzzFailure(kPushPayloadName, "no push component");
    manager->applicationDidReceiveRemoteNotification(NSNotification::notificationWithName(
        KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification, nullptr, nsdict({{"userInfo", payload}})));
    manager->applicationDidReceiveRemoteNotificationAndUserTouchedViewButton();
    manager->takeActionForPushNotification(payload);
    fuzzTapEveryButton(manager->simulatePushNotificationAlertController());
    fuzzTapEveryButton(manager->pushNotificationActionAlertController());
    // Handled, the payload is no longer kept.
    FUZZ_CHECK(manager->receivedPushNotifications()->count() == 0 && UIKeptRemoteNotification::memoryBudget().inUse() == 0,
               kPushPayloadName, "a handled payload is still kept");
    // Quits that wait on the run loop never run here.
    NSRunLoop::mainRunLoop()->cancelPreviousPerformRequests(application.get());
    application->setOpenURLHook({});
    application->setExitHook({});
    KAFContext::resetSharedContext();
    return 0;
}
