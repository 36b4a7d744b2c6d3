#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/ServiceServer.h"
#include "tests/Kestrel/Advert/TestAdverts.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"

namespace {

using Names = std::vector<std::string>;

// The advert manager of a context whose plan request goes to the stand-in application server.
class KAFAdvertManagerTest : public NetworkFrameworkTest {
  protected:
    void SetUp() override {
        NetworkFrameworkTest::SetUp();
        registerTestAdvertKinds();
        TestInterstitialAdvert::events() = events;
        enable("log");
        enable("advertManager");
        set("KAF.context.components.advertManager.advertsRequest",
            nsdict({{"enabled", true},
                    {"makeAutomatically", true},
                    {"HTTPRequest",
                     nsdict({{"URL", server.urlText("/adverts/plan")}, {"timeOutSeconds", 5}})}}));
        set("KAF.context.components.advertManager.modalAdverts",
            nsdict({{"showAutomatically", false}, {"baseLocation", "modal"}, {"maximum", 3}}));
    }
    void TearDown() override {
        TestInterstitialAdvert::events() = nullptr;
        NetworkFrameworkTest::TearDown();
    }

    void startManager() {
        context = start();
        manager = context->advertManager();
        ASSERT_TRUE(manager);
        context->notificationCenter()->addObserver(
            observer,
            [this](const Ref<NSNotification>& note) { posted.push_back(note->name()->utf8().substr(16)); },
            nullptr, manager);
    }
    // Asks for the plan and waits for the answer.
    void requestAndWait() {
        manager->requestAdverts();
        ASSERT_TRUE(AppServer::runUntil([&] { return !manager->advertsRequest(); }));
    }
    size_t planRequests() const {
        size_t count = 0;
        for (const auto& request : server.requests()) count += request.path == "/adverts/plan";
        return count;
    }
    bool logged(const std::string& text) const {
        for (const auto& line : console) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    AppServer server;
    Ref<KAFContext> context;
    Ref<KAFAdvertManager> manager;
    Names posted;  // the manager's notifications, less "KAFAdvertManager"
    AdvertEvents events = std::make_shared<std::vector<std::string>>();
    Id observer = NSMutableDictionary::dictionary();
};

TEST_F(KAFAdvertManagerTest, ThePlanIsRequestedOnceAndThenAnsweredFromWhatIsHeld) {
    server.writeFile("adverts/plan.json",
                     R"({"mainUI.vexlo.top": {"type": "KAdvertTypeTestBanner", "advert": {}}})");
    startManager();
    manager->requestAdverts();
    manager->requestAdverts();  // in flight: left to answer
    ASSERT_TRUE(AppServer::runUntil([&] { return !manager->advertsRequest(); }));
    EXPECT_EQ(posted, Names{"AdvertsRequestDidFinishLoadingNotification"});
    ASSERT_TRUE(manager->advertsRequestResponse());
    EXPECT_EQ(manager->advertsRequestResponse()->count(), 1u);
    // The query carries the device's and the application's facts and the interface version.
    std::vector<LoggedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string target = requests[0].target;
    for (const char* part : {"/adverts/plan?", "api[version]=3.0",
                             "device[uniqueIdentifier]=", "application[ID]=org.kestrel.test"}) {
        EXPECT_NE(target.find(part), std::string::npos) << part << " in " << target;
    }
    // Held: answered at once, without asking the server.
    manager->requestAdverts();
    EXPECT_EQ(posted.size(), 2u);
    EXPECT_EQ(planRequests(), 1u);
}

// The advertising networks ask the program's service server, whatever server the plan came from: the
// plan's address is the configuration's, which a merged answer may change.
TEST_F(KAFAdvertManagerTest, TheNetworksAskTheProgramsServerNotThePlans) {
    AppServer networks;
    ServiceServer::setURL(networks.url(""));
    server.writeFile("adverts/plan.json", "{}");
    startManager();
    requestAndWait();
    ASSERT_TRUE(manager->advertsRequestResponse());
    EXPECT_EQ(ServiceServer::URL()->absoluteString()->utf8(), networks.urlText(""));

    Ref<AdNetworkBanner> banner = AdNetworkBanner::bannerWithKind(AdNetworkKind::AdMob, CGRectMake(0, 0, 320, 50));
    banner->setAdUnitID(ns("unit"));
    banner->loadAd();
    ASSERT_TRUE(banner->isLoading());
    ASSERT_TRUE(AppServer::runUntil([&] { return !banner->isLoading(); }));
    auto asked = [](const AppServer& answering) {
        size_t count = 0;
        for (const auto& request : answering.requests()) count += request.path == "/adnetwork/admob/banner";
        return count;
    };
    EXPECT_EQ(asked(networks), 1u);
    EXPECT_EQ(asked(server), 0u);
}

// Answers that are no plan are asked for again by the next request; JSON null is an empty plan, kept.
TEST_F(KAFAdvertManagerTest, AnswersThatAreNoPlanAreAskedForAgain) {
    struct Case {
        const char* name;
        const char* body;      // nullptr: no file
        const char* settings;  // nullptr: none
        const char* url;       // nullptr: the server's
        Names posted;
        bool planHeld;
    };
    const Case cases[] = {
        {"error status",
         R"({"error": "down"})",
         R"({"status": 500})",
         nullptr,
         {"AdvertsRequestDidFinishLoadingNotification"},
         false},
        {"garbage",
         "{}",
         R"({"answer": "garbage"})",
         nullptr,
         {"AdvertsRequestDidFinishLoadingNotification"},
         false},
        {"not an object",
         R"(["mainUI.vexlo.top"])",
         nullptr,
         nullptr,
         {"AdvertsRequestDidFinishLoadingNotification"},
         false},
        {"null", "null", nullptr, nullptr, {"AdvertsRequestDidFinishLoadingNotification"}, true},
        {"no server",
         nullptr,
         nullptr,
         "http://127.0.0.1:1/adverts/plan",
         {"AdvertsRequestDidFailToLoadNotification"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAFContext::resetSharedContext();
        posted.clear();
        std::filesystem::remove_all(server.folder() + "/adverts");
        if (c.body) server.writeFile("adverts/plan.json", c.body);
        if (c.settings) server.writeFile("adverts/plan.settings", c.settings);
        if (c.url) set("KAF.context.components.advertManager.advertsRequest.HTTPRequest.URL", ns(c.url));
        startManager();
        size_t before = planRequests();
        requestAndWait();
        EXPECT_EQ(posted, c.posted);
        EXPECT_EQ(static_cast<bool>(manager->advertsRequestResponse()), c.planHeld);
        EXPECT_FALSE(manager->advertForLocationContainingViewController(ns("mainUI.vexlo.top"), nullptr));
        // The next request asks the server again unless a plan is held.
        manager->requestAdverts();
        EXPECT_EQ(static_cast<bool>(manager->advertsRequest()), !c.planHeld);
        ASSERT_TRUE(AppServer::runUntil([&] { return !manager->advertsRequest(); }));
        if (!c.url) EXPECT_EQ(planRequests() - before, c.planHeld ? 1u : 2u);
    }
}

// A plan that the request saves to a file is read from the file and held, so it is asked for once; one
// past the bound of a plan held in memory is not downloaded beyond it, and is no plan.
TEST_F(KAFAdvertManagerTest, APlanSavedToAFileIsReadFromItOrRefused) {
    const std::string destination = home.home() + "/Library/Caches/plan.json";
    set("KAF.context.components.advertManager.advertsRequest.HTTPRequest.downloadDestinationPath", ns(destination));
    set("KAF.context.components.advertManager.advertsRequest.HTTPRequest.maximumResponseDataSize", ns(4096));
    server.writeFile("adverts/plan.json", R"({"mainUI.vexlo.top": {"type": "KAdvertTypeTestBanner", "advert": {}}})");
    startManager();
    requestAndWait();
    ASSERT_TRUE(manager->advertsRequestResponse());
    EXPECT_EQ(manager->advertsRequestResponse()->count(), 1u);
    manager->requestAdverts();
    manager->requestAdverts();
    EXPECT_FALSE(manager->advertsRequest());
    EXPECT_EQ(planRequests(), 1u);
    EXPECT_EQ(posted.size(), 3u);

    KAFContext::resetSharedContext();
    posted.clear();
    std::filesystem::remove(destination);
    server.writeFile("adverts/plan.json", "{}" + std::string(8192, ' '));
    startManager();
    requestAndWait();
    EXPECT_EQ(posted, Names{"AdvertsRequestDidFailToLoadNotification"});
    EXPECT_FALSE(manager->advertsRequestResponse());
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_TRUE(logged("The response is too large: its body passed 4096 bytes"));
}

TEST_F(KAFAdvertManagerTest, NothingIsRequestedWhileTheRequestIsSwitchedOff) {
    set("KAF.context.components.advertManager.advertsRequest.enabled", ns(false));
    startManager();
    manager->requestAdverts();
    EXPECT_FALSE(manager->advertsRequest());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(planRequests(), 0u);
}

TEST_F(KAFAdvertManagerTest, TheMainInterfaceShowingRequestsThePlanOnce) {
    server.writeFile("adverts/plan.json", "{}");
    startManager();
    context->notificationCenter()->postNotificationName(KAFViewUIMainDidShowNotification, nullptr);
    ASSERT_TRUE(manager->advertsRequest());
    ASSERT_TRUE(AppServer::runUntil([&] { return !manager->advertsRequest(); }));
    // Only the first showing asks: a later one would be answered from the plan at once.
    context->notificationCenter()->postNotificationName(KAFViewUIMainDidShowNotification, nullptr);
    EXPECT_EQ(posted, Names{"AdvertsRequestDidFinishLoadingNotification"});
    EXPECT_EQ(planRequests(), 1u);
}

TEST_F(KAFAdvertManagerTest, AdvertsByLocationAreKeptAndUnusableEntriesGiveNone) {
    startManager();
    EXPECT_FALSE(manager->newAdvertForLocationContainingViewController(ns("mainUI.vexlo.top"),
                                                                       nullptr));  // no plan yet
    manager->handleAdvertsRequestResponse(
        nsdict({{"mainUI.vexlo.top", bannerDescription("0xFF0000FF", "top")},
                {"mainUI.vexlo.bottom", nsdict({{"type", "KAdvertTypeNoSuchKind"}})},
                {"mainUI.vexlo.odd", ns("text")}}));
    auto top = ns("mainUI.vexlo.top");
    Ref<KAdvert> kept = manager->advertForLocationContainingViewController(top, nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(manager->advertForLocationContainingViewController(top, nullptr), kept);
    EXPECT_EQ(manager->locationForAdvert(kept)->utf8(), "mainUI.vexlo.top");
    Ref<KAdvert> loose = manager->newAdvertForLocationContainingViewController(top, nullptr);
    ASSERT_TRUE(loose);
    EXPECT_NE(loose, kept);
    EXPECT_NE(manager->newAdvertForLocationContainingViewController(top, nullptr), loose);
    EXPECT_FALSE(manager->locationForAdvert(loose));
    // A type that no kind of the program has, an entry that is no description, a missing location: none,
    // and a line says why.
    EXPECT_FALSE(manager->advertForLocationContainingViewController(ns("mainUI.vexlo.bottom"), nullptr));
    EXPECT_TRUE(logged("No advert for mainUI.vexlo.bottom: "));
    EXPECT_TRUE(logged("dictionary.type"));
    EXPECT_FALSE(manager->advertForLocationContainingViewController(ns("mainUI.vexlo.odd"), nullptr));
    EXPECT_TRUE(logged("No advert for mainUI.vexlo.odd: its entry is not an advert description"));
    EXPECT_FALSE(manager->advertForLocationContainingViewController(ns("mainUI.result.top"), nullptr));

    // The manager logs the loading events of the adverts it makes, with their locations.
    console.clear();
    kept->didFailToLoadWithError(NSError::errorWithDomain(ns("network"), 3, nullptr));
    loose->didFinishLoading();
    EXPECT_TRUE(logged("/KAFAdvertManager/advertDidFailToLoad:"));
    EXPECT_TRUE(logged("(mainUI.vexlo.top): Error Domain=network Code=3"));
    EXPECT_TRUE(logged("/KAFAdvertManager/advertDidFinishLoading:"));
    EXPECT_TRUE(logged("KSOMAViewAdvert: 0x"));
    EXPECT_TRUE(logged("> ((null))"));
}

TEST_F(KAFAdvertManagerTest, ModalAdvertsOfTheBaseLocationArePresentedWhenThePlanArrives) {
    set("KAF.context.components.advertManager.modalAdverts.showAutomatically", ns(true));
    startManager();
    manager->handleAdvertsRequestResponse(nsdict({{"modal.0", interstitialDescription(0)},
                                                  {"modal.1", bannerDescription("0xFF0000FF", "not modal")},
                                                  {"modal.2", interstitialDescription(1)},
                                                  {"modal.3", interstitialDescription(0)}}));
    // modal.0 prepares at once, modal.1 is not modal, modal.2 waits its second, modal.3 is past the maximum.
    EXPECT_EQ(*events, Names{"prepare"});
    EXPECT_TRUE(logged("The advert of modal.1 is not a modal advert: not presented"));
    advance(1);
    EXPECT_EQ(*events, (Names{"prepare", "prepare"}));
    auto first = as<KModalAdvert>(manager->advertForLocationContainingViewController(ns("modal.0"), nullptr));
    ASSERT_TRUE(first);
    first->didFinishLoading();
    advance(10);
    EXPECT_EQ(*events, (Names{"prepare", "prepare", "present:1"}));

    // A maximum of 0 looks nothing up.
    events->clear();
    set("KAF.context.components.advertManager.modalAdverts.maximum", ns(0));
    KAFContext::resetSharedContext();
    startManager();
    manager->handleAdvertsRequestResponse(nsdict({{"modal.0", interstitialDescription(0)}}));
    EXPECT_TRUE(events->empty());
}

// A hostile plan and configuration: a maximum far too large is cut, an entry that makes its kind throw
// has no advert, and alerts that cannot be presented (no controller to present them from), at once or
// after their delay, are not presented; the process goes on and the other adverts are shown.
TEST_F(KAFAdvertManagerTest, AHostilePlanNeverEndsTheProgram) {
    set("KAF.context.components.advertManager.modalAdverts.showAutomatically", ns(true));
    set("KAF.context.components.advertManager.modalAdverts.maximum", ns(1000000000));
    startManager();
    auto alert = [](double delay) {
        return nsdict({{"type", "KAdvertTypeAlertControllerModal"},
                       {"advert", nsdict({{"advertPresentDelay", delay},
                                          {"KAdvertTypeAlertControllerModal",
                                           nsdict({{"title", "Kite"}, {"buttons", nsarray({nsdict({{"title", "OK"}})})}})}})}});
    };
    auto throwing = interstitialDescription(0);
    as<NSMutableDictionary>(throwing->objectForKey("advert"))->setObjectForKey(nsdict({{"throw", true}}), "userInfo");
    EXPECT_NO_THROW(manager->handleAdvertsRequestResponse(nsdict(
        {{"modal.0", alert(0)}, {"modal.1", alert(1)}, {"modal.2", throwing}, {"modal.3", interstitialDescription(0)}})));
    EXPECT_NO_THROW(advance(2));
    EXPECT_EQ(*events, Names{"prepare"});
    EXPECT_TRUE(logged("The modal adverts' maximum 1000000000 is past 200: 200 are looked up"));
    EXPECT_TRUE(logged("No advert for modal.2: KSOMAInterstitialAdvert cannot be made from its description"));
    size_t unpresented = 0;
    for (const auto& line : console) unpresented += line.find("KAlertControllerModalAdvert: the advert is not presented") != std::string::npos;
    EXPECT_EQ(unpresented, 2u);
    EXPECT_FALSE(manager->advertForLocationContainingViewController(ns("modal.2"), nullptr));
}

}  // namespace
