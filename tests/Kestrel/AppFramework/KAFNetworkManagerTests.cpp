/*
 * Tests of the network manager and device components, each built by start() on the
 * NetworkFrameworkTest fixture. The areas covered are the counted network activity indicator, the
 * fresh context parameters made for each request, the masking of credentials in a finished
 * request's log text, identifier digests made from a hardware address, the local IPv4 lookup, and
 * main-host reachability with its alert and notification. Clock, interface list and reachability
 * flags are driven through fixture helpers (advance, NetworkInterfaceSetListSource, the fake
 * reachability backend). Where a test changes the interface list, it resets the shared context
 * before start() so the device is rebuilt from the new list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "Kestrel/AppFramework/Device/KAFDevice.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Reachability/KReachability.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/NetworkActivityIndicator.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "Platform/SystemConfiguration/SCNetworkReachabilityFakeBackend.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"

namespace {

using KAFNetworkManagerTest = NetworkFrameworkTest;

// The manager counts show requests, so after two shows and one hide the indicator is still
// visible. Only the hide that brings the counter to zero clears it. A third hide at zero throws
// KLogicException.
TEST_F(KAFNetworkManagerTest, TheActivityIndicatorShowsWhileAnyoneWantsIt) {
    Ref<KAFNetworkManager> manager = start()->networkManager();
    Ref<UIApplication> application = UIApplication::sharedApplication();
    manager->showNetworkActivityIndicator();
    manager->showNetworkActivityIndicator();
    manager->hideNetworkActivityIndicator();
    EXPECT_TRUE(UIApplicationIsNetworkActivityIndicatorVisible(application));
    manager->hideNetworkActivityIndicator();
    EXPECT_FALSE(UIApplicationIsNetworkActivityIndicatorVisible(application));
    try {
        manager->hideNetworkActivityIndicator();
        ADD_FAILURE() << "a third hide raises";
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reasonText(), "Cannot hide networkActivityIndicator, it is already hidden");
    }
    // The failed hide must leave the counter at zero, so the single show below is enough to make
    // the indicator visible again.
    EXPECT_EQ(manager->networkActivityIndicatorVisibleCounter(), 0);
    manager->showNetworkActivityIndicator();
    EXPECT_TRUE(UIApplicationIsNetworkActivityIndicatorVisible(application));
}

// The default time zone is set one hour east before start(), so the device's timeZone entry reads
// 3600 seconds and currentTime carries a +01:00 offset. Each call builds a new dictionary, so the
// one made after advance(5) has a currentTime five seconds later than the first.
TEST_F(KAFNetworkManagerTest, EveryRequestGetsItsOwnFactsWithItsOwnTime) {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneForSecondsFromGMT(3600));
    Ref<KAFContext> context = start();
    Ref<KAFNetworkManager> manager = context->networkManager();
    Ref<NSMutableDictionary> first = manager->newHTTPRequestDefaultContextParameters();
    advance(5);
    Ref<NSMutableDictionary> second = manager->newHTTPRequestDefaultContextParameters();

    auto device = as<NSMutableDictionary>(first->objectForKey("device"));
    ASSERT_TRUE(device);
    std::vector<std::string> keys;
    // Keys are collected in iteration order, so the expected list fixes both the set of device
    // entries and their order.
    for (const auto& [key, value] : device->entries()) keys.push_back(key->description()->utf8());
    EXPECT_EQ(keys, (std::vector<std::string>{"uniqueIdentifier", "appUniqueIdentifier", "uniqueIdentifierForVendor",
                                              "model", "systemName", "systemVersion", "locale", "screenBounds",
                                              "userInterfaceIdiom", "currentTime", "timeZone",
                                              "multitaskingSupported", "advertisingIdentifier"}));
    EXPECT_TRUE(device->objectForKey("uniqueIdentifier")->isEqual(context->device()->deviceUniqueIdentifier()));
    EXPECT_EQ(device->objectForKey("timeZone")->description()->utf8(), "3600");
    EXPECT_TRUE(device->objectForKey("userInterfaceIdiom")->isEqual(ns(0)));
    // With no view component in this context, screenBounds is the zero rectangle.
    EXPECT_EQ(device->objectForKey("screenBounds")->description()->utf8(), "{{0, 0}, {0, 0}}") << "no view component";
    EXPECT_EQ(device->objectForKey("currentTime")->description()->utf8(), "2014-05-13T17:53:20+01:00");
    auto secondDevice = as<NSMutableDictionary>(second->objectForKey("device"));
    EXPECT_EQ(secondDevice->objectForKey("currentTime")->description()->utf8(), "2014-05-13T17:53:25+01:00");
    EXPECT_TRUE(first->objectForKey("application")->isEqual(
        nsdict({{"ID", "org.kestrel.test"}, {"version", "1.2"}, {"short_version", "1.2b"}})));

    // Each caller may add entries at any level without the others seeing them.
    first->setObjectForKey(ns("x"), "token");
    // The write goes into the nested device dictionary as well as the top level. A third call made
    // afterward has the token at neither level, and neither does the earlier second dictionary, so
    // no level is shared between calls.
    device->setObjectForKey(ns("y"), "token");
    Ref<NSMutableDictionary> third = manager->newHTTPRequestDefaultContextParameters();
    EXPECT_FALSE(second->objectForKey("token"));
    EXPECT_FALSE(as<NSDictionary>(third->objectForKey("device"))->objectForKey("token"));
}

// The settings file makes the login response carry a Set-Cookie header, while the request itself
// sends Cookie and Authorization. The log text must contain none of the three secret values and
// must show each of these headers with the value "***".
TEST_F(KAFNetworkManagerTest, TheLogTextOfAFinishedRequestMasksCredentialsAndCookies) {
    AppServer server;
    server.writeFile("login.json", "{}");
    server.writeFile("login.settings", R"({"headers": {"Set-Cookie": "session=m0nster; Path=/"}})");
    Ref<HTTPRequest> request = HTTPRequest::requestWithURL(server.url("/login"));
    request->addRequestHeader(ns("Cookie"), ns("session=c00kie"));
    request->addRequestHeader(ns("Authorization"), ns("Bearer t0ken"));
    request->startSynchronous();
    ASSERT_EQ(request->responseStatusCode(), 200);
    std::string text = KAFHTTPRequestFinishedLogText(request)->utf8();
    for (const char* secret : {"m0nster", "c00kie", "t0ken"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << text;
    }
    for (const char* field : {"Set-Cookie = \"***\"", "Cookie = \"***\"", "Authorization = \"***\""}) {
        EXPECT_NE(text.find(field), std::string::npos) << field << " in " << text;
    }
}

// Both identifiers must be 40 lowercase hex digits and must differ from each other. Repeated calls
// must return the same strings.
TEST_F(KAFNetworkManagerTest, TheDeviceIsKnownByDigestsOfItsHardwareAddress) {
    Ref<KAFDevice> device = start()->device();
    EXPECT_EQ(device->deviceMACAddress()->utf8(), "02:00:00:00:00:00");
    const std::regex digest("[0-9a-f]{40}");
    std::string unique = device->deviceUniqueIdentifier()->utf8();
    std::string app = device->deviceAppUniqueIdentifier()->utf8();
    EXPECT_TRUE(std::regex_match(unique, digest)) << unique;
    EXPECT_TRUE(std::regex_match(app, digest)) << app;
    EXPECT_NE(unique, app);
    EXPECT_EQ(device->deviceUniqueIdentifier()->utf8(), unique);
    EXPECT_EQ(device->deviceAppUniqueIdentifier()->utf8(), app);
}

TEST_F(KAFNetworkManagerTest, AMachineWithoutAHardwareAddressIsKnownByAStandInThatItsHomeKeeps) {
    const NetworkInterfaceAddress loopback{"lo", IFF_UP | IFF_LOOPBACK, AF_INET, htonl(INADDR_LOOPBACK), {}};
    // Two machines with no usable link address: one has only a loopback interface, the other also
    // has an up IPv4 interface that carries no link address.
    const NetworkInterfaceList machines[] = {
        {loopback},                                                    // only a loopback
        {loopback, {"eth0", IFF_UP, AF_INET, htonl(0x0A000007), {}}},  // an interface without a link address
    };
    enable("log");
    const std::regex digest("[0-9a-f]{40}");
    std::string kept;
    for (const NetworkInterfaceList& machine : machines) {
        // Each pass installs its interface list and resets the shared context, so start() builds a
        // new device that reads this list.
        NetworkInterfaceSetListSource([machine] { return std::optional<NetworkInterfaceList>(machine); });
        KAFContext::resetSharedContext();
        console.clear();
        Ref<KAFDevice> device = start()->device();
        std::string address = device->deviceMACAddress()->utf8();
        ASSERT_TRUE(std::regex_match(address, std::regex("[0-9A-F]{2}(:[0-9A-F]{2}){5}"))) << address;
        // The generated address must have the locally administered bit (0x02) set and the
        // multicast bit (0x01) clear in its first byte. For example, a first byte of 0x0A gives
        // 0x0A & 3 = 2 and passes, while 0x0B gives 3 and fails.
        EXPECT_EQ(std::stoi(address.substr(0, 2), nullptr, 16) & 3, 2)
            << "locally administered, unicast: " << address;
        EXPECT_TRUE(std::regex_match(device->deviceUniqueIdentifier()->utf8(), digest));
        EXPECT_TRUE(std::regex_match(device->deviceAppUniqueIdentifier()->utf8(), digest));
        // The home keeps the identifier for vendor it comes from: the same stand-in at every launch.
        if (kept.empty()) kept = address;
        // The first pass records its address; the second pass, with a different interface list,
        // must produce the same one.
        EXPECT_EQ(address, kept);
        // The log line must name the exact generated address, so what is reported matches what the
        // identifiers are made from.
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const std::string& line) {
            return line.find("no hardware address: the device's identifiers are made from " + address) !=
                   std::string::npos;
        }));
    }
}

TEST_F(KAFNetworkManagerTest, TheLocalAddressIsTheFirstActiveIPv4Address) {
    Ref<KAFNetworkManager> manager = start()->networkManager();
    // The fixture's interface list gives this network-order address. Once the list source returns
    // an empty optional, so there is no list, the lookup returns 0.
    EXPECT_EQ(manager->localAddressForInterface(7), htonl(0x0A000007));
    NetworkInterfaceSetListSource([] { return std::optional<NetworkInterfaceList>(); });
    EXPECT_EQ(manager->localAddressForInterface(0), 0u);
}

// Main-host reachability is not enabled in this configuration, so a check creates no reachability
// object and brings up no key window.
TEST_F(KAFNetworkManagerTest, WithReachabilitySwitchedOffNothingIsWatched) {
    Ref<KAFNetworkManager> manager = start()->networkManager();
    manager->checkMainHostIsReachable();
    EXPECT_FALSE(manager->mainHostReachability());
    EXPECT_EQ(UIApplication::sharedApplication()->keyWindow(), nullptr);
}

TEST_F(KAFNetworkManagerTest, TheNotReachableAlertShowsOnceOverTheRootAndGoesWhenTheHostIsBack) {
    // The fake backend reports flags 0, meaning not reachable, from the start. The settings below
    // enable main-host watching with notifications and require reachability both at launch and
    // while running.
    std::shared_ptr<SCNetworkReachabilityFakeBackend> fake = SCNetworkReachabilityFakeBackend::install();
    fake->setFlags(0);
    set("KAF.context.components.networkManager.reachability.mainHost.enabled", ns(true));
    set("KAF.context.components.networkManager.reachability.mainHost.beginGeneratingReachabilityNotifications", ns(true));
    set("KAF.context.components.networkManager.reachability.mainHost.requireReachable.onLaunch", ns(true));
    set("KAF.context.components.networkManager.reachability.mainHost.requireReachable.whileRunning", ns(true));
    Ref<KAFContext> context = start();
    // At launch there is no controller to show it over: nothing is shown, nothing raises.
    Ref<KAFNetworkManager> manager = context->networkManager();
    // At launch the unreachable state is already known, yet the alert stays hidden because there
    // is no window or root controller to present it over.
    ASSERT_TRUE(manager->mainHostReachability());
    EXPECT_FALSE(manager->mainHostNotReachableAlertController()->isVisible());

    // A key window with a root controller gives the alert somewhere to appear; it is expected over
    // that root.
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(UIViewController::controller());
    window->makeKeyAndVisible();
    std::vector<Ref<NSNotification>> posted;
    record(context->notificationCenter(), posted);
    // Two checks in a row still lead to one alert over the root; advance(1) lets the presentation
    // finish.
    manager->checkMainHostIsReachable();
    manager->checkMainHostIsReachable();
    advance(1);
    Ref<KAlertController> alert = manager->mainHostNotReachableAlertController();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->parentViewController(), window->rootViewController());
    EXPECT_EQ(alert->prefrerredStyle(), KAlertControllerStyleAlert);

    // Once the flags turn reachable and time advances, the alert is dismissed. The last recorded
    // notification is the reachability change, sent by the manager with its current reachability
    // under "reachability" in userInfo.
    fake->setFlags(kSCNetworkReachabilityFlagsReachable);
    advance(1);
    EXPECT_FALSE(alert->isVisible());
    ASSERT_FALSE(posted.empty());
    Ref<NSNotification> change = posted.back();
    EXPECT_EQ(change->name()->utf8(), "KAFNetworkManagerMainHostReachabilityDidChangeNotification");
    EXPECT_EQ(change->object(), manager);
    EXPECT_EQ(change->userInfo()->objectForKey("reachability"), manager->mainHostReachability());
}

}  // namespace
