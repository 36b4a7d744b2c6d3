// The advertising networks' clients against the local server: a creative fills a banner or an
// interstitial, error answers and bad creatives fail, taps open the click link, interstitials are
// presented and closed, and each network reports only the callbacks of its row of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/AppServer.h"
#include "tests/support/VirtualTime.h"

namespace {

// Delegate that records every event in arrival order, every willLeaveApplication flag it is asked
// about, and the last error that came with an event; allowActions is its answer to every action
// question.
class AdNetworkAdRecorder : public NSObject, public AdNetworkAdDelegate {
public:
    void adNetworkAdDidReceiveEvent(const Ref<AdNetworkAd>&, AdNetworkEvent event, const Ref<NSError>& error) override {
        events.push_back(event);
        // Only a non-null error replaces lastError, so a later successful load leaves the earlier
        // failure's error in place; the budget test relies on reading it after a failed load.
        if (error) lastError = error;
    }
    // Returning false refuses the action; the iAd test expects that refusal to make tap() return
    // false and open no link.
    bool adNetworkAdActionShouldBegin(const Ref<AdNetworkAd>&, bool willLeaveApplication) override {
        asked.push_back(willLeaveApplication);
        return allowActions;
    }
    std::vector<AdNetworkEvent> events;
    std::vector<bool> asked;
    Ref<NSError> lastError;
    bool allowActions = true;
};

// Draws an opaque red rectangle into a scale-1 image context and returns the PNG bytes as a string
// that the server can write as a file, so the decoded creative has exactly width x height pixels.
std::string redPNG(int width = 32, int height = 5) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, width, height));
    Ref<NSData> data = UIImagePNGRepresentation(UIGraphicsGetImageFromCurrentImageContext());
    // The context is ended only after the PNG data has been taken from its image.
    UIGraphicsEndImageContext();
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

// Fixture that points the service at the local AppServer, serves the default 32 x 5 creative, and
// captures every URL the application is asked to open instead of opening it.
class AdNetworkTest : public VirtualTimeTest {
protected:
    AdNetworkTest() {
        ServiceServer::setURL(server.url("/"));
        server.writeFile("creative/ad.png", redPNG());
        // The hook answers true, so opening counts as a success, and records the absolute URL for
        // the tests to compare with the click link.
        UIApplication::sharedApplication()->setOpenURLHook([this](const Ref<NSURL>& url) {
            opened.push_back(url->absoluteString()->utf8());
            return true;
        });
    }
    // Builds the endpoint path without a leading slash. For a network whose traits name is N, the
    // banner path is "adnetwork/N/banner"; request paths are compared against "/" plus this.
    std::string path(AdNetworkKind kind, AdNetworkFamily family) const {
        return std::string("adnetwork/") + adNetworkTraits(kind).name + (family == AdNetworkFamily::Banner ? "/banner" : "/interstitial");
    }
    // The click text is spliced into the JSON unescaped, so it must hold no quote or backslash, or
    // the file stops being valid JSON.
    void serveCreative(AdNetworkKind kind, AdNetworkFamily family, const std::string& click = "https://ads.test/landing") {
        server.writeFile(path(kind, family) + ".json", R"({"image": "/creative/ad.png", "click": ")" + click + R"("})");
    }
    // Loads and runs the loop until the client has answered.
    void load(const Ref<AdNetworkAd>& ad, const Ref<AdNetworkAdRecorder>& recorder) {
        // The delegate is set before loadAd so that the answer reaches the recorder.
        ad->setDelegate(recorder);
        ad->setAdUnitID(ns("unit-7"));
        // Counting the events already recorded lets one recorder be reused across loads; the wait
        // ends at the first event after this call.
        size_t before = recorder->events.size();
        ad->loadAd();
        // A fatal assertion here returns only from load, not from the test that called it.
        ASSERT_TRUE(AppServer::runUntil([&] { return recorder->events.size() > before; }));
    }
    // The events of the list that the network's row names for the family, in order.
    static std::vector<AdNetworkEvent> named(AdNetworkKind kind, AdNetworkFamily family, std::vector<AdNetworkEvent> events) {
        // Drops every event for which the network's row gives no callback name. If a network names
        // no callback for WillLeaveApplication, the banner expectation {DidLoad,
        // WillLeaveApplication} becomes {DidLoad}.
        std::erase_if(events, [&](AdNetworkEvent e) { return !adNetworkCallbackName(kind, family, e); });
        return events;
    }

    // Each test gets a new fixture, so server files and the opened list start empty.
    AppServer server;
    std::vector<std::string> opened;
};

using E = AdNetworkEvent;

TEST_F(AdNetworkTest, EveryNetworkFillsClicksPresentsAndDismissesThroughTheSharedBases) {
    for (AdNetworkKind kind : kAdNetworkKinds) {
        const AdNetworkTraits& traits = adNetworkTraits(kind);
        SCOPED_TRACE(traits.title);
        // Networks that need a session have it started first, and the test waits until the start
        // callback has reported no error.
        if (traits.needsSession) {
            bool started = false;
            AdNetworks::startSession(kind, ns("app-1"), [&](const Ref<NSError>& error) { started = !error; });
            ASSERT_TRUE(AppServer::runUntil([&] { return started; }));
        }

        serveCreative(kind, AdNetworkFamily::Banner);
        auto recorder = make<AdNetworkAdRecorder>();
        auto banner = AdNetworkBanner::bannerWithKind(kind, CGRectMake(0, 0, 320, 50));
        load(banner, recorder);
        EXPECT_EQ(recorder->events, std::vector<E>{E::DidLoad});
        EXPECT_EQ(banner->view()->image(), banner->image());
        EXPECT_EQ(banner->view()->frame().size, CGSizeMake(320, 50));
        // The endpoint's request is expected second from the end, so exactly one request follows
        // it within the load. at() throws if fewer than two requests were logged.
        auto request = server.requests().at(server.requests().size() - 2);
        EXPECT_EQ(request.path, "/" + path(kind, AdNetworkFamily::Banner));
        // The query carries the unit ID that load set and the identifier kept in the library.
        EXPECT_NE(request.target.find("unit=unit-7"), std::string::npos);
        EXPECT_NE(request.target.find("id=" + AdNetworkAdvertisingIdentifier()->utf8()), std::string::npos);
        EXPECT_TRUE(banner->tap());
        // One tap adds at most one event, and only if the row names WillLeaveApplication.
        EXPECT_EQ(recorder->events, named(kind, AdNetworkFamily::Banner, {E::DidLoad, E::WillLeaveApplication}));
        EXPECT_EQ(opened, std::vector<std::string>{"https://ads.test/landing"});
        // Cleared so the interstitial half starts with no opened links.
        opened.clear();

        serveCreative(kind, AdNetworkFamily::Interstitial);
        auto watcher = make<AdNetworkAdRecorder>();
        auto interstitial = AdNetworkInterstitial::interstitialWithKind(kind);
        auto host = UIViewController::controller();
        EXPECT_FALSE(interstitial->presentFromViewController(host));  // not loaded yet
        load(interstitial, watcher);
        ASSERT_TRUE(interstitial->isLoaded());
        EXPECT_TRUE(interstitial->presentFromViewController(host));
        EXPECT_EQ(host->presentedViewController(), interstitial->presentedController());
        // A second presentation while the first is on screen is refused, which keeps the host's
        // presented controller unchanged.
        EXPECT_FALSE(interstitial->presentFromViewController(host));  // already on screen
        // Closing both dismisses and unloads, which is why DidUnload ends the expected list.
        interstitial->close();
        EXPECT_FALSE(host->presentedViewController());
        EXPECT_EQ(watcher->events,
                  named(kind, AdNetworkFamily::Interstitial,
                        {E::DidLoad, E::WillPresent, E::DidPresent, E::WillDismiss, E::DidDismiss, E::DidUnload}));
    }
}

TEST_F(AdNetworkTest, ErrorAnswersAndBadCreativesFail) {
    struct Case {
        const char* what;
        AdNetworkKind kind;
        // Appended to the banner path. The ".settings" file sets the server's answer status; an
        // empty name writes nothing, so the endpoint has no answer.
        std::string file;      // under the endpoint's path
        std::string contents;
        NSInteger code;
    } cases[] = {
        {"error status", AdNetworkKind::AdMob, ".settings", R"({"status": 503})", AdNetworkErrorNoFill},
        {"no answer at all", AdNetworkKind::MoPub, "", "", AdNetworkErrorNoFill},
        {"not JSON", AdNetworkKind::InMobi, ".json", "<html>", AdNetworkErrorBadCreative},
        {"image of another scheme", AdNetworkKind::Flurry, ".json", R"({"image": "file:///etc/passwd"})", AdNetworkErrorBadCreative},
        {"image that is no image", AdNetworkKind::IAd, ".json", R"({"image": "/adnetwork/iad/banner"})", AdNetworkErrorBadCreative},
        {"missing image", AdNetworkKind::AdMob, ".json", R"({"image": "/creative/missing.png"})", AdNetworkErrorNoFill},
        {"RevMob before its session", AdNetworkKind::RevMob, ".json", R"({"image": "/creative/ad.png"})", AdNetworkErrorNoSession},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty adnetwork folder, so no file from an earlier case answers
        // it.
        std::filesystem::remove_all(server.folder() + "/adnetwork");
        if (!c.file.empty()) server.writeFile(path(c.kind, AdNetworkFamily::Banner) + c.file, c.contents);
        auto recorder = make<AdNetworkAdRecorder>();
        auto banner = AdNetworkBanner::bannerWithKind(c.kind, CGRectMake(0, 0, 320, 50));
        load(banner, recorder);
        // A failure reports exactly one DidFail and never DidLoad.
        EXPECT_EQ(recorder->events, std::vector<E>{E::DidFail});
        ASSERT_TRUE(recorder->lastError);
        EXPECT_EQ(recorder->lastError->domain()->utf8(), "AdNetworkErrorDomain");
        EXPECT_EQ(recorder->lastError->code(), c.code);
        EXPECT_FALSE(banner->isLoaded());
        // A failed ad has no click to follow, so tap reports false.
        EXPECT_FALSE(banner->tap());
    }

    // Without a server nothing is asked for.
    ServiceServer::setURL(nullptr);
    // With no service URL the load fails without a request being made; the next fixture sets the
    // URL again.
    auto recorder = make<AdNetworkAdRecorder>();
    auto interstitial = AdNetworkInterstitial::interstitialWithKind(AdNetworkKind::MoPub);
    load(interstitial, recorder);
    EXPECT_EQ(recorder->lastError->code(), AdNetworkErrorNoServer);
}

TEST_F(AdNetworkTest, LinksOutsideTheWebAndRefusedActionsOpenNothing) {
    // Only web links are followed; a javascript: link makes tap() return false and adds no event.
    serveCreative(AdNetworkKind::AdMob, AdNetworkFamily::Banner, "javascript:alert(1)");
    auto recorder = make<AdNetworkAdRecorder>();
    auto banner = AdNetworkBanner::bannerWithKind(AdNetworkKind::AdMob, CGRectMake(0, 0, 320, 50));
    load(banner, recorder);
    EXPECT_FALSE(banner->tap());
    EXPECT_EQ(recorder->events, std::vector<E>{E::DidLoad});

    // iAd asks before an action; a refusal keeps the person in the application.
    serveCreative(AdNetworkKind::IAd, AdNetworkFamily::Interstitial);
    auto watcher = make<AdNetworkAdRecorder>();
    watcher->allowActions = false;
    auto interstitial = AdNetworkInterstitial::interstitialWithKind(AdNetworkKind::IAd);
    load(interstitial, watcher);
    EXPECT_FALSE(interstitial->tap());
    // A single question was asked, flagged as leaving the application.
    EXPECT_EQ(watcher->asked, std::vector<bool>{true});
    EXPECT_TRUE(opened.empty());
    // Once unloaded, it is never presented again.
    interstitial->unload();
    // Unloading ends the ad's life: it cannot be presented again, and the only events recorded are
    // DidLoad and DidUnload.
    EXPECT_FALSE(interstitial->presentFromViewController(UIViewController::controller()));
    EXPECT_EQ(watcher->events, (std::vector<E>{E::DidLoad, E::DidUnload}));
}

TEST_F(AdNetworkTest, CreativesAreDecodedForTheirViewWithinTheAdvertsImageBudget) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    // Replaces the default creative with a 320 x 50 one, so the decoder has to scale it down.
    server.writeFile("creative/ad.png", redPNG(320, 50));
    serveCreative(AdNetworkKind::AdMob, AdNetworkFamily::Banner);
    serveCreative(AdNetworkKind::AdMob, AdNetworkFamily::Interstitial);
    // Baseline covering images held by anything else; every expectation is relative to it.
    const size_t before = AdNetworks::imageMemoryInUse();
    auto pixelSize = [](const Ref<AdNetworkAd>& ad) {
        return std::pair{CGImageGetWidth(ad->image()->CGImage()), CGImageGetHeight(ad->image()->CGImage())};
    };

    // A banner of 32 x 5 points at the screen's scale of 2 keeps 64 x 10 pixels of a 320 x 50 creative;
    // an interstitial keeps the screen's pixels.
    auto recorder = make<AdNetworkAdRecorder>();
    auto banner = AdNetworkBanner::bannerWithKind(AdNetworkKind::AdMob, CGRectMake(0, 0, 32, 5));
    load(banner, recorder);
    ASSERT_TRUE(banner->isLoaded());
    // 32 x 5 points at scale 2 gives 64 x 10 pixels, charged at 4 bytes each: 2560 bytes.
    EXPECT_EQ(pixelSize(banner), (std::pair<size_t, size_t>{64, 10}));
    EXPECT_EQ(AdNetworks::imageMemoryInUse(), before + 64 * 10 * 4);
    UIScreen::configureMainScreen(CGSizeMake(40, 30), 1);
    auto interstitial = AdNetworkInterstitial::interstitialWithKind(AdNetworkKind::AdMob);
    load(interstitial, recorder);
    ASSERT_TRUE(interstitial->isLoaded());
    EXPECT_EQ(pixelSize(interstitial), (std::pair<size_t, size_t>{40, 30}));
    // Releasing the interstitial gives back its 40 x 30 x 4 = 4800 bytes, leaving only the
    // banner's charge.
    interstitial = nullptr;
    UIScreen::resetMainScreen();
    EXPECT_EQ(AdNetworks::imageMemoryInUse(), before + 64 * 10 * 4);

    // Within a budget of a little more than one banner, a second one fails, with a log line, until the
    // first has gone.
    AdNetworks::setImageMemoryBudget(before + 64 * 10 * 4 + 100);
    // The budget leaves 100 bytes beyond the first banner. The second needs 2560, and 100 / 4 = 25
    // pixels is the most it may take, as the log line says.
    auto second = AdNetworkBanner::bannerWithKind(AdNetworkKind::AdMob, CGRectMake(0, 0, 32, 5));
    load(second, recorder);
    EXPECT_FALSE(second->isLoaded());
    EXPECT_EQ(recorder->lastError->code(), AdNetworkErrorBadCreative);
    bool refused = std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("kept at 64 x 10, refused: more than the 25 pixels it may take") != std::string::npos;
    });
    EXPECT_TRUE(refused);
    // Dropping the first banner returns its 2560 bytes, so usage falls back to the baseline.
    banner = nullptr;
    EXPECT_EQ(AdNetworks::imageMemoryInUse(), before);
    load(second, recorder);
    EXPECT_TRUE(second->isLoaded());
    // A new creative of the same advert takes the place of its old one in the budget.
    load(second, recorder);
    EXPECT_TRUE(second->isLoaded());
    EXPECT_EQ(AdNetworks::imageMemoryInUse(), before + 64 * 10 * 4);
}

// A creative is read against the server's answers' memory: one of 3 MB of empty objects, which would take
// some hundreds of megabytes, is read no further than 1 MiB of them, and its load fails with a log line.
TEST_F(AdNetworkTest, ACreativeIsReadNoFurtherThanItFitsInTheServersAnswersMemory) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    ResourceBudget& budget = NSJSONSerialization::serverAnswersMemoryBudget();
    // Sets the limit back to 0 when the test leaves scope, including an early return from a failed
    // ASSERT.
    struct RestoredLimit {
        ~RestoredLimit() { NSJSONSerialization::serverAnswersMemoryBudget().setLimit(0); }
    } restored;
    const size_t before = budget.inUse();
    // Allows 1 MiB beyond what the parser's budget already holds.
    budget.setLimit(before + (size_t(1) << 20));
    std::string creative = R"({"image": "/creative/ad.png", "more": [)";
    // A million "{}," entries make about 3,000,000 bytes of text, far past the 1 MiB left.
    for (int i = 0; i < 1'000'000; ++i) creative += "{},";
    server.writeFile(path(AdNetworkKind::AdMob, AdNetworkFamily::Banner) + ".json", creative + "{}]}");

    auto recorder = make<AdNetworkAdRecorder>();
    auto banner = AdNetworkBanner::bannerWithKind(AdNetworkKind::AdMob, CGRectMake(0, 0, 320, 50));
    const size_t allocatedBefore = AllocatedBytes();
    // The peak is measured over the whole load, from the download through the parse and the
    // failure.
    const size_t peak = PeakAllocatedBytesDuring([&] { load(banner, recorder); });
    EXPECT_EQ(recorder->events, std::vector<E>{E::DidFail});
    ASSERT_TRUE(recorder->lastError);
    EXPECT_EQ(recorder->lastError->code(), AdNetworkErrorBadCreative);
    // A refused parse charges nothing that outlives it.
    EXPECT_EQ(budget.inUse(), before);
    // The body grows by doubling as it arrives, and the text is decoded once beside it.
    EXPECT_LE(peak - allocatedBefore, 3 * creative.size() + (size_t(2) << 20)) << "the reader held " << (peak - allocatedBefore);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("The creative does not fit in what is left of the server's answers' memory") != std::string::npos;
    }));
}

TEST_F(AdNetworkTest, TheAdvertisingIdentifierIsKeptInTheLibrary) {
    Ref<NSString> first = AdNetworkAdvertisingIdentifier();
    // Thirty-six characters, and the same value on the next call.
    EXPECT_EQ(first->length(), 36u);
    EXPECT_TRUE(first->isEqualToString(AdNetworkAdvertisingIdentifier()));
    std::string file = ApplicationHome::libraryPath() + "/AdNetworks/AdvertisingIdentifier";
    ASSERT_TRUE(std::filesystem::exists(file));
    // A damaged file gives way to a new identifier.
    std::filesystem::resize_file(file, 5);
    Ref<NSString> second = AdNetworkAdvertisingIdentifier();
    EXPECT_FALSE(second->isEqualToString(first));
    EXPECT_TRUE(second->isEqualToString(AdNetworkAdvertisingIdentifier()));
}

}  // namespace
