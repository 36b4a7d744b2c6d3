// The program launched as UIApplicationMain launches it, and the loop that drives it: the virtual clock in
// frames, real time while HTTP requests are in flight.
#include "tests/App/AppRoad.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/Kit/AppClasses.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/System/BuildPath.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/AppServer.h"

namespace AppRoad {

// The programs that compile the road name the package with KESTREL_APP_RESOURCES (overridden by the
// environment variable of that name).
const std::string& resources() {
    static const std::string folder = KESTREL_BUILD_PATH(KESTREL_APP_RESOURCES);
    return folder;
}

// Gives the server the release answers (App/Resources/server).
void serveReleaseAnswers(const AppServer& server) {
    std::filesystem::path answers = std::filesystem::path(resources()) / "server";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(answers)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        server.writeFile(std::filesystem::relative(entry.path(), answers).string(), contents.str());
    }
}

void useReleaseAnswers(const AppServer& server, std::function<void(const std::string&)> console) {
    registerAppClasses();
    registerNetworkClasses();
    NSLogSetOutput(console ? std::move(console) : [](const std::string&) {});
    serveReleaseAnswers(server);
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(resources())));
    ServiceServer::setURL(server.url(""));
}

// Runs the program until the condition holds: false after a minute of virtual time or 60 s of real
// time without it (the real time is only a net: under the sanitizers, on a loaded machine, the heaviest
// rows decode pictures of 64 megapixels for several seconds each).
bool driveUntil(const std::function<bool()>& condition) {
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    double virtualStart = PlatformClock::monotonicNow();
    auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        loop->runUntilIdle();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > realDeadline) return false;
        // While requests are in flight the loop waits for their sockets in real time; when none is ready
        // soon, time moves on a frame, so that a server that trickles or holds its answer meets the
        // requests' time-outs and deadlines as it would on a device.
        if (HTTPTransferEngine::main().count() > 0 && HTTPTransferEngine::main().waitForActivity(0.02)) continue;
        if (PlatformClock::monotonicNow() - virtualStart > 60) return false;
        loop->advanceBy(1.0 / 60);
    }
}

// Launches the phone's delegate and runs until the main interface has shown; its window, nil when it
// did not show. While it waits, each pass of the loop hands the key window to whileWaiting, when given.
Ref<UIWindow> launch(const std::function<void(const Ref<UIWindow>&)>& whileWaiting) {
    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setOwnedDelegate(
        std::dynamic_pointer_cast<UIApplicationDelegate>(AppDelegate_iPhone::classObject()->alloc()));
    application->launchWithOptions(nullptr);
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    if (!context) return nullptr;
    bool shown = false;
    Id token = context->notificationCenter()->addObserverForName(
        KAFViewUIMainDidShowNotification, nullptr, [&](const Ref<NSNotification>&) { shown = true; });
    bool ok = driveUntil([&] {
        if (!shown && whileWaiting && application->keyWindow()) whileWaiting(application->keyWindow());
        return shown;
    });
    context->notificationCenter()->removeObserver(token);
    return ok ? application->keyWindow() : nullptr;
}

}  // namespace AppRoad
