/*
 * Tests the push notifications manager of an application launched through KAFApplicationDelegate,
 * talking to a local AppServer. They cover how the token is reported to the application's server,
 * registered with the push service and cached in user defaults, and how a failed registration is
 * reported. They check that the push service's credentials are held back from non-https,
 * non-loopback URLs. They also check how payloads are acted on while running and at launch, how
 * kept payloads are charged to a memory budget, and how local notifications are cancelled,
 * scheduled and capped. SetUp builds the configuration and sends URL opening and exit into
 * vectors, so tests see them without anything being opened or the process ending. Tests call set()
 * before launch(), which switches on preloading of the push component.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <optional>
#include <string>
#include <vector>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Device/KAFDevice.h"
#include "Kestrel/AppFramework/KAFApplicationDelegate.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasicViewController.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKeptRemoteNotification.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"
#include "tests/support/SoundFixtures.h"
#include "tools/app-server/JSONText.h"

namespace {

// The main view controller named in the view configuration. It ignores the component and
// initializes with no nib, which is enough to put a main interface on screen.
class PushMainViewController : public KAFViewBasicViewController, public KAFViewUIMainBasicViewController {
    K_CLASS(PushMainViewController, KAFViewBasicViewController)
    void initWithMainUIComponent(const Ref<KAFViewUIComponent>&) override { initWithNibName(nullptr, nullptr); }

protected:
    PushMainViewController() = default;
};
K_DEFINE_CLASS(PushMainViewController)

using Strings = std::vector<std::string>;

// The push component of an application launched through the framework's delegate, with its main
// interface on screen at once, against the stand-in application server.
class KAFPushNotificationsManagerTest : public NetworkFrameworkTest {
protected:
    // Configures log, lifecycle, view and push components. The badge reset is off, and the view UI
    // skips its launch screen and shows the main interface with no animation.
    void SetUp() override {
        NetworkFrameworkTest::SetUp();
        registerClasses<PushMainViewController>();
        enable("log");
        enable("appLifecycle");
        enable("view");
        enable("pushNotificationsManager");
        set("KAF.application.name", ns("Kite"));
        set("KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber.enabled", ns(false));
        set("KAF.context.components.view.UI",
            nsdict({{"skipLaunch", true},
                    {"main", nsdict({{"class", "KAFViewUIMainBasic"},
                                     {"showAnimation", nsdict({{"class", "KSingleLayerNoAnimation"}})},
                                     {"viewController", nsdict({{"class", "PushMainViewController"}})}})}}));
        set("KAF.context.components.view.autorotation",
            nsdict({{"shouldAutorotate", nsdict({{"0", true}, {"1", true}})},
                    {"supportedInterfaceOrientations", nsdict({{"0", nsarray({1})}, {"1", nsarray({1})}})}}));
        // Loopback host and port of the local server, used for the application-server endpoints
        // below.
        std::string host = "127.0.0.1:" + std::to_string(server.port());
        set("KAF.context.components.pushNotificationsManager",
            nsdict({{"enabled", true},
                    {"dependencies", nsarray({})},
                    {"register", nsdict({{"enabled", true},
                                         {"transmitToken", true},
                                         {"transmitTokenIfUnchanged", false},
                                         {"cacheToken", nsdict({{"enabled", true}, {"key", "pushToken"}})},
                                         {"transmitTokenToServer", nsdict({{"enabled", true}, {"host", host}, {"path", "push/token"}})},
                                         {"companyReverseDNS", "org.kestrel"},
                                         {"developerID", "dev7"},
                                         {"transmitTokenToUA", nsdict({{"enabled", true},
                                                                       {"URL", server.urlText("")},
                                                                       {"applicationKey", "appkey"},
                                                                       {"applicationSecret", "s3cret"}})},
                                         {"transmitRegisterErrorToServer",
                                          nsdict({{"enabled", true}, {"host", host}, {"path", "push/error"}})}})},
                    {"receive", nsdict({{"whenRunning", nsdict({{"enabled", true}})},
                                        {"whenNotRunning", nsdict({{"enabled", true}})}})},
                    {"localNotifications", nsdict({{"cancelAllOnLaunch", true},
                                                   {"autoSchedule", nsdict({{"enabled", false}, {"notifications", nsarray({})}})}})}}));
        info->setObjectForKey(nsarray({nsdict({{"CFBundleURLSchemes", nsarray({"kite"})}})}), "CFBundleURLTypes");
        // Both endpoints answer with an empty JSON object unless a test writes settings for them.
        server.writeFile("push/token.json", "{}");
        server.writeFile("push/error.json", "{}");
        application = UIApplication::sharedApplication();
        // Records each URL the application is asked to open and reports it opened.
        application->setOpenURLHook([this](const Ref<NSURL>& url) {
            opened.push_back(url->absoluteString()->utf8());
            return true;
        });
        // Records the exit status instead of ending the process; tests check for a single 0.
        application->setExitHook([this](int status) { exits.push_back(status); });
        delegate = make<KAFApplicationDelegate>();
        application->setDelegate(delegate);
    }

    // Launches with the options; the push component is made before launching ends, as the preload makes it.
    void launch(const Ref<NSDictionary>& options = nullptr) {
        set("KAF.context.preloadComponents",
            nsdict({{"enabled", true},
                    {"occasions", nsdict({{"init", true}, {"deviceLoginDidEnd", false}})},
                    {"components", nsdict({{"pushNotificationsManager", true}})}}));
        writeBundle();
        // Launching makes the push component before it ends because of the preload just set.
        // advance(0.5) lets launch-time work run.
        application->launchWithOptions(options);
        context = KAFContext::existingSharedContext();
        ASSERT_TRUE(context);
        manager = context->pushNotificationsManager();
        ASSERT_TRUE(manager);
        advance(0.5);
    }

    // Waits until the server has logged the number of requests.
    std::vector<LoggedRequest> requests(size_t count) {
        // Fails the test if the server never logs count requests. The extra 0.2 s lets log lines
        // from the answers reach console before the list is read.
        EXPECT_TRUE(AppServer::runUntil([&] { return server.requests().size() >= count; })) << count;
        // The report's log lines come back to the main thread after the answer.
        AppServer::runUntil([&] { return false; }, 0.2);
        return server.requests();
    }

    // Gives nullptr while the delegate has no window or no alert is on top.
    Ref<UIAlertContentView> alert() const { return delegate->window() ? delegate->window()->topAlert() : nullptr; }
    Strings alertButtons() const {
        Strings titles;
        if (auto shown = alert()) {
            for (const auto& title : shown->buttonTitles()) titles.push_back(title->utf8());
        }
        return titles;
    }
    // Delivers the JSON as a push event, then advances a second so handling, sounds and alerts
    // settle.
    void receive(const std::string& json) {
        std::string message;
        ASSERT_TRUE(application->sendEvent("push", json, &message)) << message;
        advance(1);
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : console) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // The remote notifications' memory is back to its default limit after each test.
    struct PayloadBudgetLimit {
        ~PayloadBudgetLimit() { UIKeptRemoteNotification::memoryBudget().setLimit(0); }
    } payloadBudgetLimit;
    AppServer server;
    Ref<UIApplication> application;
    Ref<KAFApplicationDelegate> delegate;
    Ref<KAFContext> context;
    Ref<KAFPushNotificationsManager> manager;
    Strings opened;
    std::vector<int> exits;
};

TEST_F(KAFPushNotificationsManagerTest, TheTokenIsReportedRegisteredAndCached) {
    // The token endpoint answers with a cookie, so the test can check that its value never reaches
    // the log.
    server.writeFile("push/token.settings", R"({"headers": {"Set-Cookie": "session=c00kie"}})");
    launch();
    // Two requests: the token report to the application's server, then the registration with the
    // push service.
    std::vector<LoggedRequest> sent = requests(2);
    ASSERT_EQ(sent.size(), 2u);
    Ref<NSString> token = as<NSString>(NSUserDefaults::standardUserDefaults()->objectForKey(ns("pushToken")));
    ASSERT_TRUE(token);
    std::string hex = token->utf8();
    // The cached token is 64 lowercase hexadecimal characters.
    EXPECT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The report to the application's own server: its query carries the token and the two identifiers.
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/push/token");
    std::string target = sent[0].target;
    for (std::string part : {"device[token]=" + hex, std::string("application[companyReverseDNS]=org.kestrel"),
                             std::string("application[developerID]=dev7"), std::string("application[ID]=org.kestrel.test")}) {
        EXPECT_NE(target.find(part), std::string::npos) << part << " in " << target;
    }
    // The registration with the push service: the upper-case token in the path, basic authentication,
    // JSON of the alias and the tags.
    std::string upper = token->uppercaseString()->utf8();
    EXPECT_EQ(sent[1].method, "PUT");
    EXPECT_EQ(sent[1].path, "/api/device_tokens/" + upper + "/");
    EXPECT_EQ(sent[1].headers["Authorization"], "***");
    EXPECT_EQ(sent[1].headers["Content-Type"], "application/json");
    std::optional<Json::Value> body = appserver::parseJSON(sent[1].body);
    ASSERT_TRUE(body) << sent[1].body;
    // The alias is the device's unique identifier.
    EXPECT_EQ((*body)["alias"].asString(), context->device()->deviceUniqueIdentifier()->utf8());
    std::vector<std::string> tags;
    for (const Json::Value& tag : (*body)["tags"]) tags.push_back(tag.asString());
    // Tags in this order: bundle ID, app version, system name and version, locale, then the
    // company's reverse DNS and the developer ID.
    EXPECT_EQ(tags, (std::vector<std::string>{"appBundleID_org.kestrel.test", "appVersion_1.2", "systemName_iOS",
                                              "systemVersion_8.4", "locale_en_US", "org.kestrel", "dev7"}));
    // The token went into that request only: the network manager's later queries are without it.
    Ref<NSMutableDictionary> later = context->networkManager()->newHTTPRequestDefaultContextParameters();
    EXPECT_FALSE(as<NSDictionary>(later->objectForKey("device"))->objectForKey("token"));
    EXPECT_FALSE(as<NSDictionary>(later->objectForKey("application"))->objectForKey("developerID"));
    // Neither the secret, the key nor the server's cookie is in any line.
    EXPECT_TRUE(logged("Transmitting to UA..."));
    EXPECT_TRUE(logged("\tPayload: {"));
    // The cookie header is logged, but with its value replaced.
    EXPECT_TRUE(logged("Set-Cookie = \"***\""));
    for (const std::string& line : console) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("appkey"), std::string::npos) << line;
        EXPECT_EQ(line.find("c00kie"), std::string::npos) << line;
    }

    // The same token again is not reported, and stays cached.
    application->registerForRemoteNotificationTypes(7);
    advance(1);
    EXPECT_TRUE(logged("Token unchanged, will not transmit"));
    AppServer::runUntil([&] { return false; }, 0.3);
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("pushToken"))->isEqual(token));
}

TEST_F(KAFPushNotificationsManagerTest, MadeAfterLaunchItDoesNotWaitForADeviceLoginThatWillNeverCheckIn) {
    // Device login is enabled, but this launch does not go through launch(), so nothing is
    // preloaded and no component exists after launching.
    enable("deviceLogin");
    writeBundle();
    application->launchWithOptions(nullptr);
    context = KAFContext::existingSharedContext();
    ASSERT_TRUE(context);
    ASSERT_FALSE(context->existingComponent(KAFComponentDeviceLogin));
    // Asking for the device login makes it now, too late to hear that launching has finished.
    manager = context->pushNotificationsManager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(context->existingComponent(KAFComponentDeviceLogin));
    // The manager registers and reports right away rather than waiting for a device login that was
    // made after launching ended.
    EXPECT_EQ(requests(2).size(), 2u);  // registered at once: the token is reported
    EXPECT_TRUE(logged("will not check in"));
}

TEST_F(KAFPushNotificationsManagerTest, TheFailureRoads) {
    // A registration that fails is reported with its error.
    set("KAF.context.components.pushNotificationsManager.register.transmitTokenToUA.enabled", ns(false));
    // The injected error makes the registration fail with domain "push" and code 3010.
    application->setRemoteNotificationRegistrationError(
        NSError::errorWithDomain(ns("push"), 3010, NSError::userInfoWithDescription(ns("no service"))));
    launch();
    std::vector<LoggedRequest> sent = requests(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, "/push/error");
    std::string target = sent[0].target;
    // The report's query carries the error's domain, code and URL-encoded description, along with
    // the developer ID.
    for (const char* part : {"error[domain]=push", "error[code]=3010", "error[localizedDescription]=no%20service",
                             "application[developerID]=dev7"}) {
        EXPECT_NE(target.find(part), std::string::npos) << part << " in " << target;
    }
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("pushToken")));

    // A token report that the server refuses leaves no cached token, so the next registration reports again.
    server.writeFile("push/token.settings", R"({"status": 500})");
    application->setRemoteNotificationRegistrationError(nullptr);
    // With the error cleared, the registration succeeds and reports the token.
    application->registerForRemoteNotificationTypes(7);
    advance(1);
    // Counts are cumulative: the error report plus the refused token report.
    EXPECT_EQ(requests(2).size(), 2u);
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("pushToken")));
    application->registerForRemoteNotificationTypes(7);
    advance(1);
    // Since nothing was cached, the next registration reports again, making a third request.
    EXPECT_EQ(requests(3).size(), 3u);
}

TEST_F(KAFPushNotificationsManagerTest, ARegistrationWithoutATokenIsNeitherReportedNorCached) {
    set("KAF.context.components.pushNotificationsManager.register.enabled", ns(false));
    launch();
    // A null token and an empty one are each logged and dropped.
    for (const Ref<NSData>& token : {Ref<NSData>(), NSData::data()}) {
        console.clear();
        application->deliverDeviceToken(token);
        EXPECT_TRUE(logged("The registration carries no device token"));
    }
    AppServer::runUntil([&] { return false; }, 0.3);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey(ns("pushToken")));
}

TEST_F(KAFPushNotificationsManagerTest, ThePushServiceGetsItsCredentialsOnlyOverHttpsOrOnThisMachine) {
    const std::string service = "KAF.context.components.pushNotificationsManager.register.transmitTokenToUA.URL";
    set("KAF.context.components.pushNotificationsManager.register.transmitTokenToServer.enabled", ns(false));
    set("KAF.context.components.pushNotificationsManager.register.transmitTokenIfUnchanged", ns(true));
    set(service, ns("http://push.example"));
    launch();
    // A plain http host, a host that only starts like a loopback address, the non-loopback IPv6
    // [::2], and ftp to a loopback address are all refused.
    for (const char* url : {"http://push.example", "http://127.0.0.1.example", "http://[::2]", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(url);
        console.clear();
        context->config()->setObjectForKeyPath(ns(url), ns(service));
        application->registerForRemoteNotificationTypes(7);
        advance(1);
        EXPECT_TRUE(logged("The push service's URL is neither https nor a loopback address"));
    }
    AppServer::runUntil([&] { return false; }, 0.3);
    // None of the refused URLs led to a request.
    EXPECT_TRUE(server.requests().empty());
    // This machine's server gets the registration.
    context->config()->setObjectForKeyPath(ns(server.urlText("")), ns(service));
    application->registerForRemoteNotificationTypes(7);
    advance(1);
    ASSERT_EQ(requests(1).size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "PUT");
}

TEST_F(KAFPushNotificationsManagerTest, PayloadsWhileRunning) {
    // Sound files in the bundle that payload sounds resolve to.
    ASSERT_TRUE(writeSineFile(bundlePath + "/ping.aiff", 5, 0.5, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    ASSERT_TRUE(writeSineFile(bundlePath + "/chime.wav", 5));
    server.writeFile("alerts/sale.json", R"({"title": "Sale", "message": "Today", "buttons": [{"title": "OK"}]})");
    set("KAF.context.components.pushNotificationsManager.register.enabled", ns(false));
    launch();
    const std::string alertURL = server.urlText("/alerts/sale");
    // One payload, with the sound file expected to play, the alert's buttons, the button tapped,
    // the URLs expected opened and whether the exit hook is expected to record 0.
    struct Case {
        std::string payload;
        std::string sound;      // the file the notification's sound plays; "" for none
        Strings buttons;        // of the alert shown
        std::string tap;        // the button tapped, if any
        Strings opened;
        bool quits;
    };
    // Expectations as listed. "ping" resolves to ping.aiff and "chime.wav.x" to chime.wav. The
    // kite and https URLs open but file URLs do not. An alert fetched from the server's URL shows
    // its own buttons, and a non-numeric "c" does nothing.
    const Case cases[] = {
        // Sound and alert first; the action waits for "View".
        {R"({"aps": {"sound": "ping", "alert": "Hello"}, "a": 1, "b": 1, "c": 3})", "ping.aiff", {"Close", "View"}, "View", {}, true},
        {R"({"aps": {"sound": "chime.wav.x", "alert": {"body": "Hi", "show-view": false}}, "a": 1, "b": 1, "c": 3})",
         "chime.wav", {"Close"}, "Close", {}, false},
        // Without "b" the action runs at once, alert or not; a missing sound is left out.
        {R"({"aps": {"sound": "missing", "alert": "Go"}, "a": 1, "c": 1, "d": "https://example.org/news"})", "", {}, "",
         {"https://example.org/news"}, true},
        {R"({"c": 1, "d": "kite://item/7"})", "", {}, "", {"kite://item/7"}, true},
        {R"({"c": 1, "d": "file:///etc/passwd"})", "", {}, "", {}, false},
        {R"({"c": 2, "d": {"t": "Offer", "m": "%@%n%s", "b": [{"t": "Later"}, {"t": "Read", "a": "openURL",
             "i": {"URL": "file:///etc/passwd", "failWithException": true}}]}})", "", {"Later", "Read"}, "Read", {}, false},
        {R"({"c": 2, "d": ")" + alertURL + R"("})", "", {"OK"}, "OK", {}, false},
        {R"({"c": 2, "d": "file:///etc/hosts"})", "", {}, "", {}, false},
        {R"({"c": 3})", "", {}, "", {}, true},
        {R"({"c": "7", "a": "yes"})", "", {}, "", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        opened.clear();
        exits.clear();
        receive(c.payload);
        // The alert for a URL is fetched from the server, so the loop waits until it shows.
        if (c.payload.find(alertURL) != std::string::npos) {
            ASSERT_TRUE(AppServer::runUntil([&] { return alert() != nullptr; }));
            advance(1);
        }
        if (!c.sound.empty()) {
            ASSERT_TRUE(manager->soundPlayer());
            EXPECT_EQ(manager->soundPlayer()->url()->lastPathComponent()->utf8(), c.sound);
            EXPECT_TRUE(manager->soundPlayer()->isPlaying());
        }
        EXPECT_EQ(alertButtons(), c.buttons);
        if (!c.buttons.empty()) {
            // The format sequences in the message are shown as written.
            if (c.payload.find("%@") != std::string::npos) EXPECT_EQ(alert()->message()->utf8(), "%@%n%s");
            EXPECT_TRUE(alert()->tapButtonWithTitle(ns(c.tap)));
        }
        advance(1);
        EXPECT_EQ(opened, c.opened);
        // Only the cases marked as quitting record an exit with status 0.
        EXPECT_EQ(exits, c.quits ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_FALSE(alert());
        // Handled, the payload is no longer kept.
        EXPECT_EQ(manager->receivedPushNotifications()->count(), 0u);
        EXPECT_EQ(UIKeptRemoteNotification::memoryBudget().inUse(), 0u);
    }
}

TEST_F(KAFPushNotificationsManagerTest, ViewActsOnThePayloadWhoseAlertItShows) {
    set("KAF.context.components.pushNotificationsManager.register.enabled", ns(false));
    launch();
    // The first payload shows an alert with View; the second arrives while that alert is up.
    receive(R"({"aps": {"alert": "Leaving"}, "b": 1, "c": 3})");
    receive(R"({"c": 0})");
    ASSERT_EQ(alertButtons(), (Strings{"Close", "View"}));
    // View acts on the first payload, the one whose alert is shown, and records the exit.
    alert()->tapButtonWithTitle(ns("View"));
    advance(1);
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(KAFPushNotificationsManagerTest, APayloadAtLaunchActsAtOnce) {
    set("KAF.context.components.pushNotificationsManager.register.enabled", ns(false));
    launch(NSDictionary::dictionaryWithObjectForKey(nsdict({{"c", 1}, {"d", "kite://launch"}}),
                                                    UIApplicationLaunchOptionsRemoteNotificationKey));
    advance(1);
    // A payload in the launch options is acted on without any alert.
    EXPECT_EQ(opened, Strings{"kite://launch"});
    EXPECT_EQ(exits, std::vector<int>{0});
    // Handled; the launch options keep the payload, charged once.
    EXPECT_EQ(manager->receivedPushNotifications()->count(), 0u);
    Id payload = context->appLifecycle()->launchOptions()->objectForKey(UIApplicationLaunchOptionsRemoteNotificationKey);
    ASSERT_TRUE(payload);
    // The payload stays in the launch options and is charged once, by its payload byte size.
    EXPECT_EQ(UIKeptRemoteNotification::memoryBudget().inUse(), UIRemoteNotificationPayloadBytes(payload));
}

// Many large payloads, each within its own bound: only those waiting for the person are kept, within the
// remote notifications' memory; one that does not fit is dropped with a log line and not acted on.
TEST_F(KAFPushNotificationsManagerTest, PayloadsAreKeptUntilHandledAndWithinTheirBudget) {
    set("KAF.context.components.pushNotificationsManager.register.enabled", ns(false));
    launch();
    ResourceBudget& budget = UIKeptRemoteNotification::memoryBudget();
    // A one-million-byte pad makes each payload large.
    const std::string padding(1'000'000, 'p');
    // Builds a JSON object with the pad followed by the rest.
    auto large = [&](const char* rest) { return R"({"pad": ")" + padding + "\", " + rest + "}"; };
    // Each of the twelve payloads replaces the previous alert, so only one is kept and the budget
    // stays between one and two pad sizes.
    for (int i = 0; i < 12; ++i) {
        receive(large(R"("aps": {"alert": "Hi"}, "b": 1, "c": 3)"));
        // The alert it replaced is done with, and so is its payload.
        EXPECT_EQ(manager->receivedPushNotifications()->count(), 1u);
        EXPECT_GT(budget.inUse(), padding.size());
        EXPECT_LT(budget.inUse(), 2 * padding.size());
    }
    // Closing the last alert frees its payload without acting on it.
    alert()->tapButtonWithTitle(ns("Close"));
    advance(1);
    EXPECT_EQ(manager->receivedPushNotifications()->count(), 0u);
    EXPECT_EQ(budget.inUse(), 0u);
    EXPECT_TRUE(exits.empty());

    struct Case {
        const char* name;
        size_t limit;
        bool acted;
    };
    // A limit of 0 keeps the default, and the payload fits and is acted on. A limit of half the
    // pad cannot hold it, so it is dropped with a log line. Either way nothing stays in use.
    for (const Case& c : {Case{"fits", 0, true}, Case{"larger than the budget", padding.size() / 2, false}}) {
        SCOPED_TRACE(c.name);
        exits.clear();
        console.clear();
        budget.setLimit(c.limit);
        receive(large(R"("c": 3)"));
        EXPECT_EQ(exits.size(), c.acted ? 1u : 0u);
        EXPECT_EQ(logged("does not fit in what is left of the remote notifications' memory"), !c.acted);
        EXPECT_EQ(budget.inUse(), 0u);
    }
}

TEST_F(KAFPushNotificationsManagerTest, ALaunchPayloadThatDoesNotFitIsLeftOut) {
    set("KAF.context.components.pushNotificationsManager.register.enabled", ns(false));
    // A 1000-byte limit against a payload padded with 2000 bytes.
    UIKeptRemoteNotification::memoryBudget().setLimit(1000);
    launch(NSDictionary::dictionaryWithObjectForKey(
        nsdict({{"c", 1}, {"d", "kite://launch"}, {"pad", ns(std::string(2000, 'p'))}}),
        UIApplicationLaunchOptionsRemoteNotificationKey));
    advance(1);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(logged("does not fit in what is left of the remote notifications' memory"));
    ASSERT_TRUE(context->appLifecycle()->launchOptions());
    // The launch options remain, but without the payload that did not fit, and the payload is not
    // acted on.
    EXPECT_FALSE(context->appLifecycle()->launchOptions()->objectForKey(UIApplicationLaunchOptionsRemoteNotificationKey));
    EXPECT_EQ(UIKeptRemoteNotification::memoryBudget().inUse(), 0u);
}

TEST_F(KAFPushNotificationsManagerTest, LocalNotificationsAreCancelledAndScheduledFromTheConfiguration) {
    set("KAF.context.components.pushNotificationsManager.register.transmitToken", ns(false));
    set("KAF.context.components.pushNotificationsManager.localNotifications.autoSchedule",
        nsdict({{"enabled", true},
                {"notifications", nsarray({nsdict({{"alertBody", "At once"}}),
                                           nsdict({{"alertBody", "In a minute"}, {"fireDate", "NOW+60"}}), ns("not one")})}}));
    // What an earlier run left scheduled is cancelled at launch.
    auto old = UILocalNotification::notification();
    // A notification scheduled before launch, which cancelAllOnLaunch should cancel.
    old->setAlertBody(ns("Stale reminder"));
    old->setFireDate(NSDate::dateWithTimeIntervalSinceNow(30));
    application->scheduleLocalNotification(old);
    launch();
    // The third entry is a string, reported by its zero-based index 2.
    EXPECT_TRUE(logged("Local notification 2 is not a description of one"));
    // The entry with no fire date fires at once and its body is logged.
    EXPECT_TRUE(logged("At once"));
    Ref<NSArray> scheduled = application->scheduledLocalNotifications();
    // Only the entry due in a minute is still scheduled.
    ASSERT_EQ(scheduled->count(), 1u);
    EXPECT_EQ(as<UILocalNotification>(scheduled->objectAtIndex(0))->alertBody()->utf8(), "In a minute");
    // After 60 s it fires, and the stale reminder never does.
    advance(60);
    EXPECT_TRUE(logged("In a minute"));
    EXPECT_FALSE(logged("Stale reminder"));
}

// The configured notifications may come from the server: no more than the bound are scheduled.
TEST_F(KAFPushNotificationsManagerTest, TheConfiguredLocalNotificationsAreCapped) {
    set("KAF.context.components.pushNotificationsManager.register.transmitToken", ns(false));
    // 5000 descriptions, each an hour away, are more than the cap.
    auto descriptions = NSMutableArray::array();
    for (int i = 0; i < 5000; ++i) {
        descriptions->addObject(nsdict({{"alertBody", "Reminder"}, {"fireDate", "NOW+3600"}}));
    }
    set("KAF.context.components.pushNotificationsManager.localNotifications.autoSchedule",
        nsdict({{"enabled", true}, {"notifications", descriptions}}));
    launch();
    // Only KAFPushNotificationsMaximumLocalNotifications are scheduled, and the log line gives the
    // configured count and the 64 taken.
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), KAFPushNotificationsMaximumLocalNotifications);
    EXPECT_TRUE(logged("5000 local notifications are configured: the first 64 are scheduled"));
}

TEST_F(KAFPushNotificationsManagerTest, WithoutRegistrationNothingIsRegisteredOrScheduled) {
    set("KAF.context.components.pushNotificationsManager.register.enabled", ns(false));
    set("KAF.context.components.pushNotificationsManager.localNotifications.autoSchedule",
        nsdict({{"enabled", true}, {"notifications", nsarray({nsdict({{"alertBody", "At once"}})})}}));
    // With registration off, nothing is registered, no local notification is scheduled even though
    // autoSchedule is on, and no request is made.
    launch();
    advance(5);
    EXPECT_EQ(application->enabledRemoteNotificationTypes(), 0u);
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), 0u);
    EXPECT_FALSE(logged("At once"));
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
