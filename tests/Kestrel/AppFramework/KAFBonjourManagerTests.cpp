/*
 * Exercises the Bonjour manager against the in-process network backend that each fixture installs,
 * by comparing the backend's published services and running searches with what the manager
 * reports. The fixture starts a context with publishing configured. It then turns each
 * notification whose name begins with the manager's prefix into a short text line. The tests cover
 * when publishing starts relative to the device login check-in, how duplicate searches are merged
 * and results reported, and how the background suspends searches and publishing while the
 * foreground restores them. They also cover how the peer-to-peer setting is read and how the
 * publishing options are reread at each publish.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/BonjourManager/KAFBonjourManager.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/Bonjour/NetServiceFakeBackend.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"

namespace {

using Searches = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// The Bonjour manager over the in-process network; the device login checks in with the stand-in
// application server, as in the device login's own tests.
class KAFBonjourManagerTest : public NetworkFrameworkTest {
  protected:
    // Runs before any test body, so these settings are in place when manager() or start() builds
    // the context; tests then override single keys with set() before starting.
    void SetUp() override {
        NetworkFrameworkTest::SetUp();
        enable("log");
        enable("appLifecycle");
        enable("bonjourManager");
        set("KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber.enabled", ns(false));
        set("KAF.context.components.bonjourManager.publish", nsdict({{"enabled", true},
                                                                     {"domain", ""},
                                                                     {"type", "_kite._tcp."},
                                                                     {"name", "Kite"},
                                                                     {"port", 4242},
                                                                     {"options", 0}}));
    }
    // Starts the context before registering the observer, so notifications posted during start-up
    // itself are not recorded in posted.
    Ref<KAFBonjourManager> manager() {
        context = start();
        Ref<KAFBonjourManager> bonjour = context->bonjourManager();
        context->notificationCenter()->addObserver(
            observer,
            [this](const Ref<NSNotification>& note) {
                std::string name = note->name()->utf8();
                // rfind with start position 0 can only match at the beginning, so this is a prefix
                // test; notifications from other components are ignored.
                if (name.rfind("KAFBonjourManager", 0) != 0) return;
                auto service = as<NSNetService>(note->userInfo()->objectForKey("aNetService"));
                bool more = as<NSNumber>(note->userInfo()->objectForKey("moreComing"))->boolValue();
                // substr(17) drops the 17-character "KAFBonjourManager" prefix. For example,
                // "KAFBonjourManagerDidFindServiceNotification" for service Peer with moreComing
                // true becomes "DidFindServiceNotification Peer more".
                posted.push_back(name.substr(17) + " " + service->name()->utf8() + (more ? " more" : ""));
            },
            nullptr, nullptr);
        return bonjour;
    }
    // Runs the main run loop until nothing is pending, so callbacks queued by the backend and the
    // manager have been delivered before the expectations run.
    static void settle() { NSRunLoop::mainRunLoop()->runUntilIdle(); }
    Names published() const {
        Names names;
        // Joins name, type and domain without separators beyond their own dots: Kite,
        // "_kite._tcp." and "local." give "Kite._kite._tcp.local.". The order follows the
        // backend's list.
        for (const NetServiceIdentity& s : network->publishedServices())
            names.push_back(s.name + "." + s.type + s.domain);
        return names;
    }

    // Installed when the fixture object is constructed, before SetUp, so every context started
    // later talks to this backend.
    std::shared_ptr<NetServiceFakeBackend> network = NetServiceFakeBackend::install();
    Ref<KAFContext> context;
    // A fresh object whose only use is as the observer token passed to addObserver.
    Id observer = NSMutableDictionary::dictionary();
    Names posted;
};

// While the check-in request is outstanding the login stays in its Begun state and nothing is
// published; only after the server answers and the run loop settles does the service appear, with
// the configured port.
TEST_F(KAFBonjourManagerTest, PublishesOnceTheCheckInHasEnded) {
    AppServer server;
    // The login path answers with this JSON body, which lets the login end in its Succeeded state.
    server.writeFile("device/login.json", R"({"application": {}})");
    enable("deviceLogin");
    set("KAF.context.components.deviceLogin",
        nsdict({{"enabled", true},
                {"dependencies", nsarray({})},
                {"perform", true},
                {"HTTPRequest", nsdict({{"URL", server.urlText("/device/login")}, {"timeOutSeconds", 5}})},
                {"HTTPRequestFailed", nsdict({{"continue", true}})}}));
    Ref<KAFBonjourManager> bonjour = manager();
    Ref<KAFDeviceLogin> login = context->deviceLogin();
    context->appLifecycle()->applicationDidFinishLaunchingWithOptions(nullptr);
    settle();
    EXPECT_EQ(login->state(), KAFDeviceLoginBegunState);
    EXPECT_FALSE(bonjour->netService());
    EXPECT_TRUE(published().empty());

    // Polls until the login leaves Begun; the ASSERT ends the test if runUntil reports that it
    // never did.
    ASSERT_TRUE(AppServer::runUntil([&] { return login->state() != KAFDeviceLoginBegunState; }));
    settle();
    EXPECT_EQ(login->state(), KAFDeviceLoginSucceededState);
    EXPECT_EQ(published(), Names{"Kite._kite._tcp.local."});
    ASSERT_TRUE(bonjour->netService());
    EXPECT_EQ(bonjour->netService()->port(), 4242);
}

TEST_F(KAFBonjourManagerTest, MadeAfterLaunchItDoesNotWaitForADeviceLoginThatWillNeverCheckIn) {
    enable("deviceLogin");
    context = start();
    context->appLifecycle()->applicationDidFinishLaunchingWithOptions(nullptr);
    // Asking for the device login makes it now, too late to hear that launching has finished.
    Ref<KAFBonjourManager> bonjour = context->bonjourManager();
    settle();
    // The login component now exists, yet publishing went ahead without waiting for its check-in.
    EXPECT_TRUE(context->existingComponent(KAFComponentDeviceLogin));
    EXPECT_EQ(published(), Names{"Kite._kite._tcp.local."});
}

TEST_F(KAFBonjourManagerTest, FoundAndRemovedServicesArePostedAndEachSearchRunsOnce) {
    set("KAF.context.components.bonjourManager.publish.enabled", ns(false));
    network->addRemoteService({"Peer", "_kite._tcp.", "local."}, 9000);
    network->addRemoteService({"Other peer", "_kite._tcp.", "local."}, 9001);
    Ref<KAFBonjourManager> bonjour = manager();
    EXPECT_FALSE(bonjour->netService());  // no device login, publishing off: nothing to publish
    // The second identical call must not start another search: the backend counts one and the
    // manager keeps one entry.
    bonjour->searchForServicesOfTypeInDomain(ns("_kite._tcp."), ns(""));
    bonjour->searchForServicesOfTypeInDomain(ns("_kite._tcp."), ns(""));
    settle();
    EXPECT_EQ(network->searchesStarted(), 1);
    EXPECT_EQ(bonjour->currentServiceSearches()->count(), 1u);
    // Both remote services arrive in one batch, so the first carries moreComing and the last does
    // not; publishing is off here, so the manager's own service is absent.
    EXPECT_EQ(posted,
              (Names{"DidFindServiceNotification Peer more", "DidFindServiceNotification Other peer"}));

    network->removeRemoteService({"Peer", "_kite._tcp.", "local."});
    settle();
    EXPECT_EQ(posted.back(), "DidRemoveServiceNotification Peer");
    // Each call and the service are logged.
    bool logged = false;
    for (const std::string& line : console)
        logged |= line.find("netServiceBrowser:didRemoveService:moreComing:") != std::string::npos;
    EXPECT_TRUE(logged);

    // stop ends every search on the backend and also empties the manager's list, unlike going to
    // the background below.
    bonjour->stop();
    EXPECT_TRUE(network->runningSearches().empty());
    EXPECT_EQ(bonjour->currentServiceSearches()->count(), 0u);
}

TEST_F(KAFBonjourManagerTest, TwoSearchesRunAtOnceAndComeBackAfterTheBackground) {
    network->addRemoteService({"Printer", "_ipp._tcp.", "local."}, 631);
    Ref<KAFBonjourManager> bonjour = manager();
    // An empty domain is recorded by the backend as "local.", as the expected list shows.
    bonjour->searchForServicesOfTypeInDomain(ns("_kite._tcp."), ns(""));
    bonjour->searchForServicesOfTypeInDomain(ns("_ipp._tcp."), ns("local."));
    network->addRemoteService({"Peer", "_kite._tcp.", "local."}, 9000);
    settle();
    const Searches both = {{"_kite._tcp.", "local."}, {"_ipp._tcp.", "local."}};
    EXPECT_EQ(network->runningSearches(), both);
    // The own service is found too; what arrives together comes with "moreComing".
    EXPECT_EQ(posted, (Names{"DidFindServiceNotification Kite more", "DidFindServiceNotification Peer",
                             "DidFindServiceNotification Printer"}));
    EXPECT_EQ(published(), Names{"Kite._kite._tcp.local."});

    Ref<UIApplication> application = UIApplication::sharedApplication();
    // The background stops both searches and withdraws the published service, but the manager
    // keeps its two searches so that the foreground can restart them.
    application->enterBackground();
    settle();
    EXPECT_TRUE(network->runningSearches().empty());
    EXPECT_TRUE(published().empty());
    EXPECT_EQ(bonjour->currentServiceSearches()->count(), 2u);

    // Cleared so that only rediscoveries after the foreground are counted: Kite, Peer and Printer
    // make three.
    posted.clear();
    application->enterForeground();
    settle();
    EXPECT_EQ(network->runningSearches(), both);
    EXPECT_EQ(published(), Names{"Kite._kite._tcp.local."});
    // The services present are found again (the own one too).
    EXPECT_EQ(posted.size(), 3u);
}

TEST_F(KAFBonjourManagerTest, PeerToPeerFollowsTheConfigurationOnlyWhenItHasAValue) {
    set("KAF.context.components.bonjourManager.publish.enabled", ns(false));
    Ref<KAFBonjourManager> bonjour = manager();
    EXPECT_FALSE(bonjour->searchIncludesPeerToPeer());  // no value: the browser's own default
    const Ref<NSString> key = ns("KAF.context.components.bonjourManager.search.includesPeerToPeer");
    // Each value takes effect only when deviceLoginIsFinished runs again. The strings "NO" and
    // "YES" read as false and true, just as the number true does.
    for (const auto& [value, includes] :
         std::vector<std::pair<Id, bool>>{{ns(true), true}, {ns("NO"), false}, {ns("YES"), true}}) {
        context->config()->setObjectForKeyPath(value, key);
        bonjour->deviceLoginIsFinished();
        EXPECT_EQ(bonjour->searchIncludesPeerToPeer(), includes) << value->description()->utf8();
    }
    EXPECT_TRUE(published().empty());  // publishing off: the check-in's end publishes nothing
}

// With options 1 the publish fails because a remote service already holds the name Kite; the
// failure shows in the console as the delegate callback's name.
TEST_F(KAFBonjourManagerTest, ThePublishingOptionsAreReadAtEveryPublish) {
    // Without renaming a taken name fails (logged); with the options changed, the next return to the
    // foreground publishes under the next free name.
    network->addRemoteService({"Kite", "_kite._tcp.", "local."}, 9000);
    set("KAF.context.components.bonjourManager.publish.options", ns(1));
    Ref<KAFBonjourManager> bonjour = manager();
    settle();
    EXPECT_TRUE(published().empty());
    bool refused = false;
    for (const std::string& line : console)
        refused |= line.find("netService:didNotPublish:") != std::string::npos;
    EXPECT_TRUE(refused);

    // With options set to 0, the background and foreground cycle publishes again, and this time
    // the backend assigns the next free name, "Kite (2)"; the options are therefore read at every
    // publish.
    context->config()->setObjectForKeyPath(ns(0),
                                           ns("KAF.context.components.bonjourManager.publish.options"));
    UIApplication::sharedApplication()->enterBackground();
    UIApplication::sharedApplication()->enterForeground();
    settle();
    EXPECT_EQ(published(), Names{"Kite (2)._kite._tcp.local."});
    EXPECT_EQ(bonjour->netService()->name()->utf8(), "Kite (2)");
}

}  // namespace
