// The advertising-network adapters against the local server: each adapter's fill, failure, click and
// (interstitials) presentation and dismissal as advert events, the identifiers they assert, the
// targeting they send, and iAd's own flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/Advert/KIAdViewAdvertView.h"
#include "Kestrel/Advert/KMultipleAdvertViewAdvert.h"
#include "Kestrel/Advert/KNetworkAdverts.h"
#include "Kestrel/Encryption/Digest/KEncryptionDigest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD5Digest.h"
#include "Platform/AdSupport/ASIdentifierManager.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/Advert/NetworkAdvertFixture.h"

namespace {

using Names = std::vector<std::string>;

// A description of the type with the identifiers every network needs, but for the one omitted.
Ref<NSDictionary> description(const char* type, Ref<NSDictionary> extra = nullptr, const char* omitted = "") {
    // The identifiers are set first, then the extra entries may replace them, and only then is the
    // omitted key removed, so an omitted key is gone even when the extra entries name it.
    auto advert = NSMutableDictionary::dictionary();
    advert->setObjectForKey(ns("app-1"), "advertAppID");
    advert->setObjectForKey(ns("publisher-1"), "advertPublisherID");
    advert->setObjectForKey(ns("42"), "advertUnitID");
    advert->setObjectForKey(ns("banner"), "adSize");
    advert->setObjectForKey(ns("{320, 50}"), "advertViewSize");
    if (extra) advert->addEntriesFromDictionary(extra);
    advert->removeObjectForKey(omitted);
    return nsdict({{"type", type}, {"advert", advert}});
}

// One row of expectations per adapter, read by the first test: the client type and class it makes,
// the endpoint family served, and the event names seen at fill, failure and click.
struct Adapter {
    const char* type;
    const char* className;
    AdNetworkKind network;
    AdNetworkFamily family;
    // The events after start, in order, up to the first-time finish.
    Names filled;     // from the view or prepareToPresent until the load
    // Compared with the second to last event of a failing load, just before its first-time
    // variant.
    const char* failure;  // the failure's name: with or without the client's error
    Names clicked;    // banners: after a tap; interstitials: after present, tap and close
};

// Short aliases for the two families so each table row fits on a line.
constexpr auto B = AdNetworkFamily::Banner;
constexpr auto I = AdNetworkFamily::Interstitial;

// The usual load sequence; the RevMob banner row has no DidStartLoading, and the table gives it
// its own list.
const Names kStarted = {"DidStartLoading", "DidFinishLoading", "DidFinishLoadingFirstTime"};
const Names kLeft = {"WillLeaveApplication"};

// Twelve rows: a banner and an interstitial for each of six networks. The MoPub interstitial fails
// with no error attached, and the RevMob banner reports no event when tapped.
const Adapter kAdapters[] = {
    {"KAdvertTypeAdMobView", "KAdMobViewAdvert", AdNetworkKind::AdMob, B, kStarted, "DidFailToLoad+error", kLeft},
    {"KAdvertTypeAdMobInterstitial", "KAdMobInterstitialAdvert", AdNetworkKind::AdMob, I, kStarted, "DidFailToLoad+error",
     {"WillPresent", "WillLeaveApplication", "WillDismiss", "DidDismiss"}},
    {"KAdvertTypeFlurryView", "KFlurryViewAdvert", AdNetworkKind::Flurry, B, kStarted, "DidFailToLoad+error", kLeft},
    {"KAdvertTypeFlurryInterstitial", "KFlurryInterstitialAdvert", AdNetworkKind::Flurry, I, kStarted,
     "DidFailToLoad+error", {"WillPresent", "WillLeaveApplication", "WillDismiss", "DidDismiss"}},
    {"KAdvertTypeInMobiView", "KInMobiViewAdvert", AdNetworkKind::InMobi, B, kStarted, "DidFailToLoad+error", kLeft},
    {"KAdvertTypeInMobiInterstitial", "KInMobiInterstitialAdvert", AdNetworkKind::InMobi, I, kStarted,
     "DidFailToLoad+error", {"WillPresent", "DidPresent", "WillLeaveApplication", "WillDismiss", "DidDismiss"}},
    {"KAdvertTypeMoPubView", "KMoPubViewAdvert", AdNetworkKind::MoPub, B, kStarted, "DidFailToLoad+error", kLeft},
    {"KAdvertTypeMoPubInterstitial", "KMoPubInterstitialAdvert", AdNetworkKind::MoPub, I, kStarted, "DidFailToLoad",
     {"WillPresent", "DidPresent", "WillDismiss", "DidDismiss"}},
    {"KAdvertTypeRevMobView", "KRevMobViewAdvert", AdNetworkKind::RevMob, B,
     {"DidFinishLoading", "DidFinishLoadingFirstTime"}, "DidFailToLoad+error", {}},
    {"KAdvertTypeRevMobInterstitial", "KRevMobInterstitialAdvert", AdNetworkKind::RevMob, I, kStarted,
     "DidFailToLoad+error", {"DidPresent", "DidDismiss"}},
    {"KAdvertTypeIAdView", "KIAdViewAdvert", AdNetworkKind::IAd, B, kStarted, "DidFailToLoad+error", kLeft},
    {"KAdvertTypeIAdInterstitial", "KIAdInterstitialAdvert", AdNetworkKind::IAd, I, kStarted, "DidFailToLoad+error",
     {"WillPresent", "DidPresent", "WillLeaveApplication", "DidDismiss"}},
};

class KNetworkAdvertTest : public NetworkAdvertTest {
  protected:
    // The advert of the description, recorded, loading (its view asked for, or prepared).
    Ref<KAdvert> start(const Ref<NSDictionary>& description) {
        // Made from the description, then started by whatever its kind needs: a view advert loads
        // when its view is asked for, a modal advert when it is prepared.
        Ref<KAdvert> advert = KAdvert::newAdvertWithDictionary(description);
        record(advert);
        if (auto banner = as<KViewAdvert>(advert)) banner->view();
        if (auto modal = as<KModalAdvert>(advert)) modal->prepareToPresent();
        // Several tests drop the result of start, so this list is what holds those adverts for the
        // rest of the test.
        kept.push_back(advert);
        return advert;
    }
    std::vector<Ref<KAdvert>> kept;  // as their owner keeps them
    // The network-side object the test drives by hand: the banner of a view advert, otherwise the
    // interstitial of an interstitial advert.
    AdNetworkAd* client(const Ref<KAdvert>& advert) {
        if (auto banner = as<KNetworkViewAdvert>(advert)) return banner->banner().get();
        return as<KNetworkInterstitialAdvert>(advert)->interstitialAd().get();
    }
    // The query of the last request to the endpoint.
    std::string lastQuery(AdNetworkKind kind, AdNetworkFamily family) {
        // Every logged request is scanned and a later match overwrites an earlier one, so the last
        // request to the endpoint wins; with none the query stays empty.
        std::string query;
        for (const LoggedRequest& request : server.requests()) {
            if (request.path == "/" + endpoint(kind, family)) query = request.target;
        }
        return query;
    }
};

TEST_F(KNetworkAdvertTest, EveryAdapterFillsFailsAndReportsClicksAndDismissals) {
    // The window's root is the host, so interstitials are presented over it and the test can check
    // what it presents.
    auto host = UIViewController::controller();
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(host);
    window->makeKeyAndVisible();
    for (const Adapter& a : kAdapters) {
        SCOPED_TRACE(a.type);
        // Each row starts from reset network state and points the service at the local server
        // again, so nothing from the previous row carries over.
        AdNetworks::reset();
        ServiceServer::setURL(server.url("/"));
        serve(a.network, a.family);
        events.clear();
        Ref<KAdvert> advert = start(description(a.type));
        EXPECT_EQ(advert->className()->utf8(), a.className);
        // On a timeout the events seen so far are printed, to show where the adapter stopped.
        ASSERT_TRUE(waitFor("DidFinishLoadingFirstTime")) << testing::PrintToString(events);
        EXPECT_EQ(events, a.filled);

        events.clear();
        opened.clear();
        // Banners: the view takes advertViewSize from the description, and a tap on the client
        // counts as the click.
        if (a.family == B) {
            Ref<UIView> view = as<KViewAdvert>(advert)->view();
            EXPECT_EQ(view->frame().size, CGSizeMake(320, 50));
            EXPECT_TRUE(client(advert)->tap());
        } else {
            auto modal = as<KModalAdvert>(advert);
            modal->present(true);
            auto interstitial = as<KNetworkInterstitialAdvert>(advert)->interstitialAd();
            EXPECT_TRUE(interstitial->isPresented());
            EXPECT_EQ(host->presentedViewController(), interstitial->presentedController());
            interstitial->tap();
            // dismiss(true) leaves a network interstitial on screen; only close(), the person's
            // own action, takes it away, and after it the host presents nothing.
            modal->dismiss(true);  // the person closes network interstitials, not dismiss:
            EXPECT_TRUE(interstitial->isPresented());
            interstitial->close();
            EXPECT_FALSE(host->presentedViewController());
        }
        EXPECT_EQ(events, a.clicked);
        // Each click, banner or interstitial, opens the landing link served by the local server.
        EXPECT_EQ(opened, Names{"https://ads.test/landing"});

        // The same adapter, now answered with 503, must fail its first load.
        serve(a.network, a.family, 503);
        events.clear();
        Ref<KAdvert> failing = start(description(a.type));
        // Some adapters post their failure with the client's error and some without, so either
        // name ends the wait.
        ASSERT_TRUE(AppServer::runUntil(
            [&] { return posted("DidFailToLoadFirstTime") || posted("DidFailToLoadFirstTime+error"); }));
        // The failure is second to last, e.g. for the MoPub interstitial the events end with
        // DidFailToLoad then DidFailToLoadFirstTime.
        EXPECT_EQ(events.at(events.size() - 2), a.failure);
        EXPECT_FALSE(failing->didFinishLoadingFirstTime());
    }
}

// MoPub's banner reports its own error (Cocoa domain, code -1, no userInfo); InMobi's hands on the
// client's no-fill error.
TEST_F(KNetworkAdvertTest, AMoPubBannerFailsWithItsOwnErrorAndOtherNetworksPassTheClientsOn) {
    serve(AdNetworkKind::MoPub, B, 503);
    start(description("KAdvertTypeMoPubView"));
    ASSERT_TRUE(waitFor("DidFailToLoad+error"));
    // The last notification is the failure just waited for; its userInfo carries the error.
    auto error = as<NSError>(notifications.back()->userInfo()->objectForKey("error"));
    EXPECT_EQ(error->domain()->utf8(), NSCocoaErrorDomain->utf8());
    EXPECT_EQ(error->code(), -1);
    EXPECT_FALSE(error->userInfo());

    events.clear();
    serve(AdNetworkKind::InMobi, B, 503);
    start(description("KAdvertTypeInMobiView"));
    ASSERT_TRUE(waitFor("DidFailToLoad+error"));
    error = as<NSError>(notifications.back()->userInfo()->objectForKey("error"));
    EXPECT_EQ(error->domain(), AdNetworkErrorDomain);
    EXPECT_EQ(error->code(), AdNetworkErrorNoFill);
}

// Each row drops one identifier the type needs, and creation must throw with a reason naming that
// key.
TEST_F(KNetworkAdvertTest, MissingIdentifiersAreRefusedAtCreation) {
    struct Case {
        const char* type;
        const char* missing;
        const char* reason;
    } cases[] = {
        {"KAdvertTypeAdMobView", "advertAppID", "advertAppID must not be nil"},
        {"KAdvertTypeAdMobView", "adSize", "adSize must not be nil"},
        {"KAdvertTypeAdMobInterstitial", "advertUnitID", "advertUnitID must not be nil"},
        {"KAdvertTypeFlurryView", "advertUnitID", "advertUnitID must not be nil"},
        {"KAdvertTypeInMobiInterstitial", "advertPublisherID", "advertPublisherID must not be nil"},
        {"KAdvertTypeMoPubInterstitial", "advertUnitID", "advertUnitID must not be nil"},
        {"KAdvertTypeRevMobView", "advertAppID", "advertAppID must not be nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " without " + c.missing);
        try {
            // The third argument removes the missing key from the otherwise complete description.
            KAdvert::newAdvertWithDictionary(description(c.type, nullptr, c.missing));
            ADD_FAILURE() << "made";
        } catch (const NSException& e) {
            EXPECT_EQ(e.reason()->utf8(), c.reason);
        }
    }
    // iAd needs none.
    EXPECT_TRUE(KAdvert::newAdvertWithDictionary(nsdict({{"type", "KAdvertTypeIAdView"}})));
}

TEST_F(KNetworkAdvertTest, TheTargetingOfTheSettingsReachesTheNetwork) {
    // Five keywords, test mode, a gender, a fractional refresh interval and a location; each
    // network takes the part of this it supports.
    auto targeting = nsdict({{"keywords", nsarray({"a", "b", "c", "d", "e"})},
                             {"testMode", 1},
                             {"userGender", 2},
                             {"advertRefreshInterval", 30.7},
                             {"deviceLocation", nsdict({{"latitude", 48.5}, {"longitude", 2.25}})}});
    // AdMob names the test device as the MD5 hex digest of the advertising identifier's UUID
    // string, after the simulator.
    Ref<NSString> device = KEncryptionDigest::hexDigestStringForUTF8EncodedStringDigestClass(
        ASIdentifierManager::sharedManager()->advertisingIdentifier()->UUIDString(), KEncryptionMD5Digest::classObject());
    struct Case {
        const char* type;
        AdNetworkKind network;
        // Percent-encoded substrings expected in the last query to the network's endpoint.
        std::vector<std::string> sent;  // parts of the query
        std::vector<std::string> notSent;
    } cases[] = {
        {"KAdvertTypeAdMobView", AdNetworkKind::AdMob,
         {"testDevices=Simulator%2C" + device->utf8(), "keywords=a%2Cb%2Cc%2Cd%2Ce", "gender=2", "latitude=48.5",
          "longitude=2.25", "app=app-1", "unit=42"},
         {}},
        {"KAdvertTypeFlurryView", AdNetworkKind::Flurry, {"keywords=a%3Ab%2Cc%3Ad", "testAds=1", "latitude=48.5"},
         {"gender="}},
        {"KAdvertTypeMoPubView", AdNetworkKind::MoPub, {"keywords=a%3Ab%2Cc%3Ad", "testing=1"}, {"gender="}},
        {"KAdvertTypeInMobiView", AdNetworkKind::InMobi,
         {"refreshInterval=30", "keywords=a%2Cb%2Cc%2Cd%2Ce", "gender=2", "app=publisher-1"}, {}},
        {"KAdvertTypeRevMobView", AdNetworkKind::RevMob, {"testingMode=1", "gender=2", "app=app-1"}, {"keywords="}},
        {"KAdvertTypeIAdView", AdNetworkKind::IAd, {"id="}, {"unit=", "keywords=", "gender="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        serve(c.network, B);
        events.clear();
        start(description(c.type, targeting));
        ASSERT_TRUE(waitFor("DidFinishLoading"));
        std::string query = lastQuery(c.network, B);
        // Each part is looked for as a substring; a miss prints the part and the whole query.
        for (const std::string& part : c.sent) EXPECT_NE(query.find(part), std::string::npos) << part << " in " << query;
        for (const std::string& part : c.notSent) EXPECT_EQ(query.find(part), std::string::npos) << part << " in " << query;
    }
    // Without test mode AdMob names only the simulator.
    serve(AdNetworkKind::AdMob, I);
    events.clear();
    start(description("KAdvertTypeAdMobInterstitial"));
    ASSERT_TRUE(waitFor("DidFinishLoadingFirstTime"));
    EXPECT_NE(lastQuery(AdNetworkKind::AdMob, I).find("testDevices=Simulator&"), std::string::npos);
}

// A second AdMob banner with another application identifier still sends app-1, while the medium
// rectangle size is accepted.
TEST_F(KNetworkAdvertTest, AdMobTakesTheFirstApplicationIdentifierAndOnlyItsStandardSizes) {
    serve(AdNetworkKind::AdMob, B);
    start(description("KAdvertTypeAdMobView"));
    ASSERT_TRUE(waitFor("DidFinishLoading"));
    events.clear();
    start(description("KAdvertTypeAdMobView", nsdict({{"advertAppID", "app-2"}, {"adSize", "mediumRectangle"}})));
    ASSERT_TRUE(waitFor("DidFinishLoading"));
    EXPECT_NE(lastQuery(AdNetworkKind::AdMob, B).find("app=app-1"), std::string::npos);

    events.clear();
    // An unknown size name gives a zero-sized view, a failed load and a log line naming the size.
    auto odd = as<KViewAdvert>(start(description("KAdvertTypeAdMobView", nsdict({{"adSize", "huge"}}))));
    EXPECT_EQ(odd->view()->frame().size, CGSizeZero);
    ASSERT_TRUE(waitFor("DidFailToLoad+error"));
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("no banner size named huge") != std::string::npos;
    }));
}

// With both iAd flags set, a tap that would leave the application is refused: it returns false,
// posts nothing and opens nothing.
TEST_F(KNetworkAdvertTest, IAdHidesAFailedBannerAndPreventsLeavingWhenAsked) {
    serve(AdNetworkKind::IAd, B);
    auto banner = as<KIAdViewAdvert>(start(description(
        "KAdvertTypeIAdView",
        nsdict({{"hideBannerViewOnDidFailToReceiveAdWithError", true}, {"preventBannerViewActionLeavingApplication", true}}))));
    ASSERT_TRUE(waitFor("DidFinishLoading"));
    EXPECT_FALSE(banner->banner()->view()->isHidden());
    EXPECT_EQ(banner->banner()->view()->superview(), banner->view());
    EXPECT_FALSE(banner->banner()->tap());  // would leave the application
    EXPECT_FALSE(posted("WillLeaveApplication"));
    EXPECT_TRUE(opened.empty());

    // A failed reload hides the banner view; the next successful load shows it again.
    serve(AdNetworkKind::IAd, B, 500);
    banner->banner()->loadAd();
    ASSERT_TRUE(waitFor("DidFailToLoad+error"));
    EXPECT_TRUE(banner->banner()->view()->isHidden());
    serve(AdNetworkKind::IAd, B);
    events.clear();
    banner->banner()->loadAd();
    ASSERT_TRUE(waitFor("DidFinishLoading"));
    EXPECT_FALSE(banner->banner()->view()->isHidden());
}

// A view that hosts a loaded iAd banner (the creative is 32 x 5): the banner first fills the view, then
// at each layout both take the size the banner answers, the view at its own origin.
TEST_F(KNetworkAdvertTest, AnIAdBannerHostTakesTheSizeOfItsBanner) {
    // The served creative is 32 x 5, the size the banner answers at layout.
    serve(AdNetworkKind::IAd, B);
    auto advert = as<KIAdViewAdvert>(start(description("KAdvertTypeIAdView")));
    ASSERT_TRUE(waitFor("DidFinishLoading"));
    Ref<UIView> banner = advert->banner()->view();
    auto window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    auto host = KIAdViewAdvertView::advertViewWithFrame(CGRectMake(10, 20, 300, 60));
    EXPECT_EQ(host->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(host);
    host->setNeedsLayout();
    advance(0);
    // With no banner added, layout leaves the host's frame as it was made.
    EXPECT_EQ(host->frame(), CGRectMake(10, 20, 300, 60));  // no banner yet: as it was made

    host->addAdBannerView(banner);
    EXPECT_EQ(host->adBannerView(), banner);
    EXPECT_EQ(banner->superview(), host);
    // Added, the banner first fills the host's bounds at the origin.
    EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 300, 60));
    host->setNeedsLayout();
    advance(0);
    // After layout the host keeps its origin (10, 20) but takes the banner's 32 x 5, and the
    // banner fills it.
    EXPECT_EQ(host->frame(), CGRectMake(10, 20, 32, 5));
    EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 32, 5));
}

TEST_F(KNetworkAdvertTest, AnIAdInterstitialThatIsGoneIsNotShownAndOnlyAShownOneReportsItsDismissal) {
    auto host = UIViewController::controller();
    serve(AdNetworkKind::IAd, I);
    // Made and loading at creation when asked; unloaded before it was shown: no dismissal.
    auto early = as<KIAdInterstitialAdvert>(KAdvert::newAdvertWithDictionary(
        description("KAdvertTypeIAdInterstitial", nsdict({{"loadIAdInterstitialAdAutomatically", true}}))));
    // Only recorded, not started: with loadIAdInterstitialAdAutomatically the advert already loads
    // at creation.
    record(early);
    ASSERT_TRUE(waitFor("DidFinishLoading"));
    EXPECT_TRUE(early->isReady());
    // Unloading makes it not ready, and since it was never shown no dismissal is reported.
    early->interstitialAd()->unload();
    EXPECT_FALSE(early->isReady());
    EXPECT_FALSE(posted("DidDismiss"));
    // Asked to present, it shows nothing and reports the dismissal, so that nobody waits for it.
    events.clear();
    early->setContainingViewController(host);
    // Presented while not ready, it shows nothing and posts only DidDismiss.
    early->present(false);
    EXPECT_EQ(events, Names{"DidDismiss"});
    EXPECT_FALSE(host->presentedViewController());

    // After a failure it is not ready either.
    serve(AdNetworkKind::IAd, I, 500);
    events.clear();
    auto failed = as<KIAdInterstitialAdvert>(start(description("KAdvertTypeIAdInterstitial")));
    ASSERT_TRUE(waitFor("DidFailToLoad+error"));
    // A failed load marks the iAd interstitial finished and not ready.
    EXPECT_TRUE(failed->iAdAdFinished());
    EXPECT_FALSE(failed->isReady());

    // prepareAndPresent makes a new one and presents it once loaded.
    serve(AdNetworkKind::IAd, I);
    events.clear();
    auto fresh = as<KIAdInterstitialAdvert>(KAdvert::newAdvertWithDictionary(description("KAdvertTypeIAdInterstitial")));
    fresh->setContainingViewController(host);
    record(fresh);
    // Not yet loaded: prepareAndPresent loads it and presents it over the host once it has loaded.
    fresh->prepareAndPresent(true);
    ASSERT_TRUE(waitFor("DidPresent"));
    EXPECT_TRUE(host->presentedViewController());
}

TEST_F(KNetworkAdvertTest, ARevMobSessionThatCannotStartIsAFailedLoad) {
    serve(AdNetworkKind::RevMob, B);
    // An empty application identifier keeps the RevMob session from starting, which is reported as
    // a failed load.
    start(description("KAdvertTypeRevMobView", nsdict({{"advertAppID", ""}})));
    ASSERT_TRUE(waitFor("DidFailToLoad+error"));
    EXPECT_FALSE(AdNetworks::hasSession(AdNetworkKind::RevMob));
    // An interstitial cannot be made before the session.
    auto interstitial = as<KRevMobInterstitialAdvert>(KAdvert::newAdvertWithDictionary(description("KAdvertTypeRevMobInterstitial")));
    // With no session, asking for the interstitial's client throws.
    EXPECT_THROW(interstitial->interstitialAd(), NSException);
}

TEST_F(KNetworkAdvertTest, ALoadedBannerShowsTheCreative) {
    serve(AdNetworkKind::Flurry, B);
    auto advert = as<KViewAdvert>(start(description("KAdvertTypeFlurryView")));
    ASSERT_TRUE(waitFor("DidFinishLoading"));
    Ref<UIView> view = advert->view();
    // The background is set before rendering, so the checks below tell the creative apart from the
    // background.
    view->setBackgroundColor(UIColor::blueColor());
    Ref<CGImage> image = UIViewRenderImage(view, 1)->CGImage();
    // Rendered at scale 1, the two corners and the center must each hold the creative's pixel
    // value, so the creative covers the whole 320 x 50 view.
    for (auto [x, y] : {std::pair{0, 0}, {160, 25}, {319, 49}}) EXPECT_EQ(image->pixelAt(x, y), 0xFF0000FFu) << x << "," << y;
}

}  // namespace
