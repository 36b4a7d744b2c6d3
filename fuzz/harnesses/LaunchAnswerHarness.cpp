// The check-in answer as the application meets it at launch: the input is the answer's body, handed to the
// device login of the application's own context (its shipped package, App/Resources), which merges the
// answer's configuration into the shipped one. Then every component the configuration switches on is
// made, the application is launched by its phone delegate and runs for a few seconds of virtual time, so
// that every component reads the merged configuration as it does at launch and the launch and main
// interfaces show from it. Whatever the answer holds, nothing raises out of the launch, nothing ends the
// process and nothing hangs (libFuzzer's timeout), and the application's requests keep bounds no looser
// than the shipped ones.
//
// The launch does not check in itself and asks no server: its server address is a closed port of this
// machine, whatever the answer merges, and the run loop never waits for sockets.
#include <string>

#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/Kit/AppClasses.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/System/BuildPath.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "fuzz/FuzzHarnesses.h"

namespace {

constexpr const char* kLaunchAnswerName = "launch_answer";

// Puts back what one launch leaves behind: its transfers, animations, application, screen and run loop.
void resetPlatform() {
    KAFContext::resetSharedContext();
    HTTPTransferEngine::main().reset();
    CAAnimationEngine::shared().reset();
    CATransaction::reset();
    UIApplication::resetSharedApplication();
    UIScreen::resetMainScreen();
    NSRunLoop::mainRunLoop()->reset();
}

void useApplicationPackage() {
    static const bool done = [] {
        registerAppClasses();
        PlatformClock::useVirtualClock();
        KAFConfig::setLaunchValueForKeyPath(ns(false), ns("KAF.context.components.deviceLogin.perform"));
        return true;
    }();
    (void)done;
    // Each run, as another harness of the same process may have set another address.
    ServiceServer::setURL(NSURL::URLWithString(ns("http://127.0.0.1:9")));
    static const std::string package = KESTREL_BUILD_PATH(KESTREL_APP_RESOURCES);
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(package)));
}

// The server may tighten the bounds of the application's requests, never loosen them: each request that
// the configuration describes keeps a deadline and body limits no looser than a request's defaults (the
// shipped configuration sets none of its own).
void checkRequestBounds(const Ref<KAFConfig>& config) {
    Ref<HTTPRequest> defaults = HTTPRequest::requestWithURL(nullptr);
    for (const char* keyPath : {"KAF.context.components.deviceLogin.HTTPRequest",
                                "KAF.context.components.advertManager.advertsRequest.HTTPRequest"}) {
        if (!config->hasObjectForKeyPath(ns(keyPath))) continue;
        Ref<HTTPRequest> request = config->HTTPRequestForKeyPath(ns(keyPath));
        if (!request) continue;
        FUZZ_CHECK(request->maximumDurationSeconds() > 0 &&
                       request->maximumDurationSeconds() <= defaults->maximumDurationSeconds(),
                   kLaunchAnswerName, std::string(keyPath) + " has a looser deadline");
        FUZZ_CHECK(request->timeOutSeconds() > 0 && request->timeOutSeconds() <= defaults->timeOutSeconds(), kLaunchAnswerName,
                   std::string(keyPath) + " has a looser time-out");
        FUZZ_CHECK(request->maximumResponseDataSize() <= defaults->maximumResponseDataSize() &&
                       request->maximumDownloadFileSize() <= defaults->maximumDownloadFileSize(),
                   kLaunchAnswerName, std::string(keyPath) + " has a looser body limit");
    }
}

}  // namespace

int fuzzLaunchAnswer(const uint8_t* data, size_t size) {
    useApplicationPackage();
    resetPlatform();
    Ref<KAFContext> context = KAFContext::sharedContext();
    Ref<KAFDeviceLogin> login = context->deviceLogin();
    if (!login) fuzzFailure(kLaunchAnswerName, "the application has no device login");
    Id answer = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size), NSJSONReadingOptions(0), nullptr);
    login->handleDeviceLoginRequestResponse(answer);
    checkRequestBounds(context->config());
    for (size_t i = 0; i < KAFComponentCount; ++i) context->component(static_cast<KAFComponentIndex>(i));

    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setOwnedDelegate(
        std::dynamic_pointer_cast<UIApplicationDelegate>(AppDelegate_iPhone::classObject()->alloc()));
    // A configuration may make the application quit: the process goes on to the next input.
    application->setExitHook([](int) {});
    application->launchWithOptions(nullptr);
    // The launch interface, its delay and the main interface's appearance, in frames.
    for (int frame = 0; frame < 6 * 60; ++frame) NSRunLoop::mainRunLoop()->advanceBy(1.0 / 60);
    resetPlatform();
    return 0;
}
