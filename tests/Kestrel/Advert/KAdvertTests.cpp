/*
 * Tests the advert family's base behaviour. The factory picks a class from a description's "type",
 * and each kind reads settings from the "advert" dictionary, bounding sizes and delays as it reads
 * them. Loading and modal events are posted on each advert's own notification centre, delayed
 * presentation runs on timers, and the bases raise on abstract methods. The fixture registers the
 * tests' own advert kinds and points TestInterstitialAdvert's shared event list at its own vector,
 * so prepare and present calls appear as "prepare" and "present:N". record turns every later
 * notification of one advert into a name string for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/Advert/KAdvertSettings.h"
#include "Kestrel/Advert/KAdvertSettingsReading.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KModalAdvertSettings.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/Advert/TestAdverts.h"
#include "tests/support/AppServer.h"
#include "tests/support/UITestCase.h"

namespace {

class KAdvertTest : public UITestCase {
  protected:
    void SetUp() override {
        registerTestAdvertKinds();
        // The list is shared with the test interstitial class.
        TestInterstitialAdvert::events() = events;
    }
    // Clearing it stops adverts that outlive this test from writing into the fixture's vector.
    void TearDown() override { TestInterstitialAdvert::events() = nullptr; }

    // The names of the notifications that the advert posts from now on, with "+error" when one carries an
    // error and "+animated=N" for the modal events' flag.
    void record(const Ref<KAdvert>& advert) {
        // A null name observes every notification, filtered to this advert as object.
        advert->notificationCenter()->addObserver(
            observer,
            [this, advert = advert.get()](const Ref<NSNotification>& note) {
                // Only the raw pointer is captured, used for the comparison.
                EXPECT_EQ(note->object().get(), advert);
                std::string name = note->name()->utf8();
                if (const Ref<NSDictionary>& info = note->userInfo()) {
                    if (info->objectForKey("error")) name += "+error";
                    // The flag's description, such as "0" or "1", gives names like "+animated=0".
                    if (Id animated = info->objectForKey("animated"))
                        name += "+animated=" + animated->description()->utf8();
                }
                posted.push_back(name);
            },
            nullptr, advert);
    }

    AdvertEvents events = std::make_shared<std::vector<std::string>>();
    std::vector<std::string> posted;
    Id observer = NSMutableDictionary::dictionary();
};

using Names = std::vector<std::string>;

// Every type string of the factory's list, and what it makes here: the kinds whose classes are not part
// of the library yet are not found, the tests' own kinds are.
TEST_F(KAdvertTest, TheFactoryMakesTheKindWhoseTypeIsTheDescriptions) {
    struct Case {
        Id type;
        const char* className;  // nullptr: KInvalidArgumentException for "dictionary.type"
    };
    // The kind is found, and its own assertions refuse a description without its settings.
    static constexpr const char* kRefusesEmptySettings = "refuses empty settings";
    // The first 21 rows are the recognised types; the last four are a type differing only in case,
    // an empty string, a number and no type at all.
    const Case cases[] = {
        {ns("KAdvertTypeWebView"), "KWebViewAdvert"},
        {ns("KAdvertTypeWebViewModal"), "KWebViewModalAdvert"},
        {ns("KAdvertTypeWebViewViewControllerModal"), "KWebViewViewControllerModalAdvert"},
        {ns("KAdvertTypeAlertControllerModal"), "KAlertControllerModalAdvert"},
        {ns("KAdvertTypeActionSheetModal"), "KActionSheetModalAdvert"},
        {ns("KAdvertTypeAlertViewModal"), "KAlertViewModalAdvert"},
        {ns("KAdvertTypeMultipleAdvertView"), kRefusesEmptySettings},
        {ns("KAdvertTypeAdMobView"), kRefusesEmptySettings},
        {ns("KAdvertTypeAdMobInterstitial"), kRefusesEmptySettings},
        {ns("KAdvertTypeFlurryView"), kRefusesEmptySettings},
        {ns("KAdvertTypeFlurryInterstitial"), kRefusesEmptySettings},
        {ns("KAdvertTypeIAdView"), "KIAdViewAdvert"},
        {ns("KAdvertTypeIAdInterstitial"), "KIAdInterstitialAdvert"},
        {ns("KAdvertTypeInMobiView"), kRefusesEmptySettings},
        {ns("KAdvertTypeInMobiInterstitial"), kRefusesEmptySettings},
        {ns("KAdvertTypeMoPubView"), kRefusesEmptySettings},
        {ns("KAdvertTypeMoPubInterstitial"), kRefusesEmptySettings},
        {ns("KAdvertTypeRevMobView"), kRefusesEmptySettings},
        {ns("KAdvertTypeRevMobInterstitial"), kRefusesEmptySettings},
        {ns("KAdvertTypeTestBanner"), "KSOMAViewAdvert"},
        {ns("KAdvertTypeTestInterstitial"), "KSOMAInterstitialAdvert"},
        {ns("kadverttypetestbanner"), nullptr},  // the comparison keeps case
        {ns(""), nullptr},
        {ns(7), nullptr},
        {nullptr, nullptr},  // no "type"
    };
    // The factory's list holds 21 names, as many as the recognised rows above.
    EXPECT_EQ(KAdvert::advertClassNames().size(), 21u);
    for (const Case& c : cases) {
        auto description = NSMutableDictionary::dictionary();
        // A null type leaves the "type" key out of the description.
        if (c.type) description->setObjectForKey(c.type, "type");
        // The web kinds need their page.
        if (auto type = as<NSString>(c.type)) {
            // Only string types get an "advert" dictionary, so the number and missing-type rows
            // are tested without one.
            description->setObjectForKey(nsdict({{type, nsdict({{"URL", "http://127.0.0.1/"}})}}), "advert");
        }
        SCOPED_TRACE(description->description()->utf8());
        // The sentinel is matched by address, not by its text.
        if (c.className == kRefusesEmptySettings) {
            try {
                KAdvert::newAdvertWithDictionary(description);
                ADD_FAILURE() << "made";
            } catch (const KInvalidArgumentException& e) {
                ADD_FAILURE() << e.reason()->utf8();
            } catch (const NSException& e) {
                EXPECT_EQ(e.name()->utf8(), "NSInternalInconsistencyException");
            }
            continue;
        }
        if (c.className) {
            Ref<KAdvert> advert = KAdvert::newAdvertWithDictionary(description);
            ASSERT_TRUE(advert);
            EXPECT_EQ(advert->className()->utf8(), c.className);
            // Mapping the made class back gives the same type string.
            EXPECT_TRUE(KAdvert::typeOfClass(advert->getClass())->isEqual(c.type));
            continue;
        }
        try {
            KAdvert::newAdvertWithDictionary(description);
            ADD_FAILURE() << "no exception";
        } catch (const KInvalidArgumentException& e) {
            // The refusal names both the faulty key and the factory method.
            EXPECT_NE(e.reason()->utf8().find("dictionary.type"), std::string::npos) << e.reason()->utf8();
            EXPECT_NE(e.reason()->utf8().find("newAdvertWithDictionary:"), std::string::npos)
                << e.reason()->utf8();
        }
    }
    // The family's bases answer no type.
    EXPECT_THROW(KAdvert::typeOfClass(KViewAdvert::classObject()), KAbstractMethodException);
    EXPECT_THROW(KAdvert::typeOfClass(KModalAdvert::classObject()), KAbstractMethodException);
}

TEST_F(KAdvertTest, SettingsReadTheAdvertDictionary) {
    // Values of the wrong type are dropped rather than converted: the number under advertUnitID
    // and the string under keywords read as absent.
    auto advert = as<KModalAdvert>(KAdvert::newAdvertWithDictionary(nsdict(
        {{"type", "KAdvertTypeTestInterstitial"},
         {"advert", nsdict({{"advertPublisherID", "publisher"},
                            {"advertAppID", "app"},
                            {"advertUnitID", 17},  // not text: not read
                            {"userGender", 1},
                            {"userDateOfBirth", "1990-05-01T00:00:00Z"},
                            {"userInterests", nsarray({"kites"})},
                            {"keywords", "not a list"},
                            {"deviceLocation",
                             nsdict({{"coordinate", nsdict({{"latitude", 52.5}, {"longitude", 13.4}})}})},
                            {"testMode", true},
                            {"logLevel", 3},
                            {"advertBackgroundColor", "0xFF000080"},
                            {"advertRefreshInterval", 30},
                            {"storeProduct", nsdict({{"parameters", nsdict({{"itunesItemIdentifier", 7}})}})},
                            {"userInfo", nsdict({{"text", "hello"}})},
                            {"advertPresentDelay", 2.5}})}})));
    ASSERT_TRUE(advert);
    Ref<KModalAdvertSettings> settings = advert->modalAdvertSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->advertPublisherID()->utf8(), "publisher");
    EXPECT_EQ(settings->advertAppID()->utf8(), "app");
    EXPECT_FALSE(settings->advertUnitID());
    EXPECT_EQ(settings->userGender()->intValue(), 1);
    // The ISO text is parsed into seconds since 1970.
    EXPECT_EQ(settings->userDateOfBirth()->timeIntervalSince1970(), 641520000);
    EXPECT_EQ(settings->userInterests()->count(), 1u);
    EXPECT_FALSE(settings->keywords());
    ASSERT_TRUE(settings->deviceLocation());
    // The location is built from the nested coordinate dictionary.
    EXPECT_DOUBLE_EQ(settings->deviceLocation()->coordinate().latitude, 52.5);
    EXPECT_TRUE(settings->testMode()->boolValue());
    EXPECT_EQ(settings->logLevel()->intValue(), 3);
    ASSERT_TRUE(settings->advertBackgroundColor());
    EXPECT_EQ(settings->advertRefreshInterval()->intValue(), 30);
    // storeProduct's "parameters" dictionary is kept as the settings' product parameters.
    EXPECT_EQ(settings->storeProductParameters()->objectForKey("itunesItemIdentifier")->description()->utf8(),
              "7");
    // userInfo is read onto the advert, not onto its settings.
    EXPECT_EQ(advert->userInfo()->objectForKey("text")->description()->utf8(), "hello");
    EXPECT_DOUBLE_EQ(settings->advertPresentDelay()->doubleValue(), 2.5);

    // A view advert reads its size; a description without "advert" (or with one that is no dictionary)
    // gives empty settings.
    auto banner = as<KViewAdvert>(KAdvert::newAdvertWithDictionary(bannerDescription("0x00FF00FF", "x", 60)));
    ASSERT_TRUE(banner && banner->viewAdvertSettings()->advertViewSize());
    // bannerDescription's height of 60 gives a 320 by 60 size.
    EXPECT_EQ(banner->viewAdvertSettings()->advertViewSize()->CGSizeValue(), CGSizeMake(320, 60));
    // Runs once with no "advert" key and once with a string in its place.
    for (const Id& inside : {Id(), Id(ns("text"))}) {
        auto plain = nsdict({{"type", "KAdvertTypeTestBanner"}});
        if (inside) plain->setObjectForKey(inside, "advert");
        auto empty = as<KViewAdvert>(KAdvert::newAdvertWithDictionary(plain));
        ASSERT_TRUE(empty && empty->viewAdvertSettings());
        EXPECT_FALSE(empty->viewAdvertSettings()->advertViewSize());
        EXPECT_FALSE(empty->settings()->advertPublisherID());
        EXPECT_FALSE(empty->userInfo());
    }
}

// Sizes and times come from the server's plan: each is bounded as it is read, with a log line, before a
// view is made or a timer set from it.
TEST_F(KAdvertTest, SizesAndTimesOfThePlanAreBoundedAsTheyAreRead) {
    auto lines = std::make_shared<std::vector<std::string>>();
    // Log output goes to the list, so the refusal messages can be checked at the end.
    NSLogSetOutput([lines](const std::string& text) { lines->push_back(text); });
    auto size = [](double width, double height) { return nsdict({{"width", width}, {"height", height}}); };
    const struct {
        Id size;
        bool kept;
    } sizes[] = {
        {size(320, 50), true},       {size(4096, 4096), true},  {size(0, 0), true},          {ns("{1e12, 50}"), false},
        {size(4097, 1), false},      {size(-5, 50), false},     {size(NAN, 50), false},      {size(50, INFINITY), false},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.size->description()->utf8());
        auto banner = as<KViewAdvert>(KAdvert::newAdvertWithDictionary(
            nsdict({{"type", "KAdvertTypeTestBanner"}, {"advert", nsdict({{"advertViewSize", c.size}})}})));
        EXPECT_EQ(static_cast<bool>(banner->viewAdvertSettings()->advertViewSize()), c.kept);
        // Refused, the size is the kind's default.
        if (!c.kept) EXPECT_EQ(banner->view()->frame().size, CGSizeMake(320, 50));
    }
    const struct {
        double delay;
        double read;  // NAN: none
    } delays[] = {{2.5, 2.5}, {-1, -1}, {3600, 3600}, {1e12, 3600}, {INFINITY, 3600}, {NAN, NAN}};
    for (const auto& c : delays) {
        SCOPED_TRACE(c.delay);
        Ref<NSNumber> read =
            as<KModalAdvert>(KAdvert::newAdvertWithDictionary(interstitialDescription(c.delay)))->modalAdvertSettings()->advertPresentDelay();
        EXPECT_EQ(static_cast<bool>(read), !std::isnan(c.read));
        if (read) EXPECT_EQ(read->doubleValue(), c.read);
    }
    // The longest wait is the bound's.
    auto modal = as<KModalAdvert>(KAdvert::newAdvertWithDictionary(interstitialDescription(1e300)));
    modal->prepareAndPresentWithDelay(true);
    advance(KAdvertMaximumDelay - 1);
    EXPECT_TRUE(events->empty());
    advance(2);
    // The advert was not loaded, so the timer's first step is to prepare it.
    EXPECT_EQ(*events, Names{"prepare"});
    auto logged = [&lines](const std::string& text) {
        for (const std::string& line : *lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    };
    // Refusals and cuts are logged with the key and the value as read.
    EXPECT_TRUE(logged("KViewAdvertSettings: the size \"advertViewSize\" {1e+12, 50} is refused"));
    EXPECT_TRUE(logged("KModalAdvertSettings: \"advertPresentDelay\" of 1e+12 seconds is past 3600"));
}

// Whatever a kind or a converter throws while the kind reads its description reaches the factory's caller
// as the library's exception.
TEST_F(KAdvertTest, TheFactoryRaisesTheLibrarysExceptionForAnythingThrownWhileReading) {
    auto description = interstitialDescription(0);
    // The test kind throws on reading a userInfo with "throw" set.
    as<NSMutableDictionary>(description->objectForKey("advert"))->setObjectForKey(nsdict({{"throw", true}}), "userInfo");
    try {
        KAdvert::newAdvertWithDictionary(description);
        ADD_FAILURE() << "made";
    } catch (const KInvalidArgumentException& e) {
        // The reason joins the class name and the thrown message.
        EXPECT_EQ(e.reason()->utf8(),
                  "KSOMAInterstitialAdvert cannot be made from its description: the test advert was asked to throw");
    }
}

TEST_F(KAdvertTest, LoadingEventsPostOnTheAdvertsOwnCentreAndTheFirstTimeOnce) {
    auto advert = KAdvert::newAdvertWithDictionary(bannerDescription("0x00FF00FF", "x"));
    // Nobody has asked for the centre yet: nothing is posted, and asking does not bring it back.
    advert->didFinishLoading();
    EXPECT_TRUE(advert->didFinishLoadingFirstTime());
    // The first-time finish notice is not posted again later, as the list below shows.
    record(advert);
    advert->didStartLoading();
    advert->didFinishLoading();
    // First-time tracking is separate for failures: the first failure also posts its own
    // first-time notice, even after a finished load.
    advert->didFailToLoadWithError(nullptr);
    advert->didFailToLoadWithError(NSError::errorWithDomain(ns("test"), 1, nullptr));
    advert->willLeaveApplication();
    EXPECT_EQ(posted,
              (Names{"KAdvertDidStartLoadingNotification", "KAdvertDidFinishLoadingNotification",
                     "KAdvertDidFailToLoadNotification", "KAdvertDidFailToLoadFirstTimeNotification",
                     "KAdvertDidFailToLoadNotification+error", "KAdvertWillLeaveApplicationNotification"}));

    auto fresh = KAdvert::newAdvertWithDictionary(bannerDescription("0x00FF00FF", "x"));
    posted.clear();
    record(fresh);
    // Three loads: only the first is followed by the first-time notice.
    for (int i = 0; i < 3; ++i) fresh->didFinishLoading();
    EXPECT_EQ(posted,
              (Names{"KAdvertDidFinishLoadingNotification", "KAdvertDidFinishLoadingFirstTimeNotification",
                     "KAdvertDidFinishLoadingNotification", "KAdvertDidFinishLoadingNotification"}));
}

TEST_F(KAdvertTest, PrepareAndPresentPresentsOnTheFirstFinishedLoadOnly) {
    auto advert = as<KModalAdvert>(KAdvert::newAdvertWithDictionary(interstitialDescription(0)));
    record(advert);
    // Not loaded, so the advert is only prepared; presentation waits for a finished load.
    advert->prepareAndPresent(false);
    EXPECT_EQ(*events, Names{"prepare"});
    // The first finished load presents with the flag given earlier, false, giving "present:0".
    advert->didFinishLoading();
    advert->didFinishLoading();  // a second load presents nothing
    EXPECT_EQ(*events, (Names{"prepare", "present:0"}));
    EXPECT_EQ(posted, (Names{"KAdvertDidStartLoadingNotification", "KAdvertDidFinishLoadingNotification",
                             "KAdvertDidFinishLoadingFirstTimeNotification",
                             "KModalAdvertWillPresentNotification+animated=0",
                             "KModalAdvertDidPresentNotification+animated=0",
                             "KAdvertDidFinishLoadingNotification"}));
    // Loaded: presents at once, without preparing again.
    advert->prepareAndPresent(true);
    EXPECT_EQ(*events, (Names{"prepare", "present:0", "present:1"}));
    // dismiss posts the dismissal with its flag.
    advert->dismiss(true);
    EXPECT_EQ(posted.back(), "KModalAdvertDidDismissNotification+animated=1");
}

TEST_F(KAdvertTest, DelayedPresentationWaitsForTheDelayAndANewerRequestReplacesThePendingOne) {
    // With 2.5 seconds of delay, a request at second 1 presents at second 3.5: nothing by 3.3,
    // presented by 3.6.
    auto advert = as<KModalAdvert>(KAdvert::newAdvertWithDictionary(interstitialDescription(2.5)));
    // Loaded beforehand, so the timer presents without preparing.
    advert->didFinishLoading();
    advert->prepareAndPresentWithDelay(true);
    advance(1);
    advert->prepareAndPresentWithDelay(false);  // replaces the first: one presentation, with its flag
    advance(2.3);
    EXPECT_TRUE(events->empty());
    advance(0.3);
    EXPECT_EQ(*events, Names{"present:0"});
    // The timer is released once it has fired, and nothing is presented again later.
    EXPECT_FALSE(advert->presentWithDelayTimer());
    advance(10);
    EXPECT_EQ(*events, Names{"present:0"});

    // No delay, or none above 0: at once.
    for (double delay : {0.0, -1.0}) {
        events->clear();
        auto now = as<KModalAdvert>(KAdvert::newAdvertWithDictionary(interstitialDescription(delay)));
        // A delay of 0 or below acts at once; these adverts are not loaded, so they prepare.
        now->prepareAndPresentWithDelay(true);
        EXPECT_EQ(*events, Names{"prepare"}) << delay;
    }

    // An advert that goes while its presentation waits is never presented.
    events->clear();
    // The pending timer does not keep the advert alive; once it is gone the timer presents
    // nothing.
    Weak<KModalAdvert> gone;
    {
        auto pending = as<KModalAdvert>(KAdvert::newAdvertWithDictionary(interstitialDescription(1)));
        pending->prepareAndPresentWithDelay(true);
        gone = pending;
    }
    EXPECT_TRUE(gone.expired());
    advance(2);
    EXPECT_TRUE(events->empty());
}

TEST_F(KAdvertTest, AbstractMethodsRaise) {
    auto description = nsdict({{"type", "KAdvertTypeTestInterstitial"}});
    // Made directly, the bases reach their abstract methods.
    auto modal = make<KModalAdvert>();
    modal->initWithDictionary(description);
    EXPECT_THROW(modal->prepareToPresent(), KAbstractMethodException);
    EXPECT_THROW(modal->present(true), KAbstractMethodException);
    EXPECT_THROW(modal->dismiss(true), KAbstractMethodException);
    auto view = make<KViewAdvert>();
    view->initWithDictionary(description);
    EXPECT_THROW(view->view(), KAbstractMethodException);
}

// The store's product sheet, loaded from the stand-in application server: made on first request while
// the settings name a product, presented over the containing controller, and after each dismissal
// released and loaded afresh.
TEST_F(KAdvertTest, TheStoreProductSheetLoadsAheadAndAgainAfterEachDismissal) {
    AppServer server;
    // The server answers product 7 only; ServiceServer sends the sheet's load to it.
    server.writeFile("store/product/7.json", R"({"id": 7, "title": "Kite"})");
    ServiceServer::setURL(server.url(""));
    auto root = make<UIViewController>();
    root->initWithNibName(nullptr, nullptr);
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    // Besides the identifier, the parameters hold a known campaign key and an unknown one, which
    // the sheet leaves out.
    auto product = [](Id item) {
        return nsdict({{"type", "KAdvertTypeTestBanner"},
                       {"advert", nsdict({{"storeProduct",
                                           nsdict({{"parameters", nsdict({{"itunesItemIdentifier", item},
                                                                          {"campaignToken", "spring"},
                                                                          {"unknown", "left out"}})}})}})}});
    };
    auto advert = KAdvert::newAdvertWithDictionary(product(ns("7")));
    EXPECT_EQ(advert->containingViewController(), root);  // the key window's root
    record(advert);
    Ref<SKStoreProductViewController> sheet = advert->storeProductViewController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parameters()->count(), 2u);
    EXPECT_EQ(
        sheet->parameters()->objectForKey(SKStoreProductParameterITunesItemIdentifier)->description()->utf8(),
        "7");
    // The sheet cannot be presented until its load has finished.
    EXPECT_FALSE(advert->canPresentStoreProductViewController());
    ASSERT_TRUE(AppServer::runUntil([&] { return advert->canPresentStoreProductViewController(); }));
    EXPECT_EQ(posted, (Names{"KAdvertStoreProductWillStartLoadingNotification",
                             "KAdvertStoreProductDidFinishLoadingNotification"}));

    // Presented without animation and without a completion.
    advert->presentStoreProductViewController(false, nullptr);
    EXPECT_EQ(root->presentedViewController(), sheet);
    posted.clear();
    sheet->finish();  // the person closes it
    // One second lets the dismissal finish.
    advance(1);
    EXPECT_FALSE(root->presentedViewController());
    Ref<SKStoreProductViewController> fresh = advert->storeProductViewController();
    EXPECT_NE(fresh, sheet);
    // The dismissal starts the fresh sheet's load, which the server may answer at any time from then on.
    ASSERT_TRUE(AppServer::runUntil([&] { return advert->canPresentStoreProductViewController(); }));
    EXPECT_EQ(posted, (Names{"KAdvertStoreProductWillStartLoadingNotification",
                             "KAdvertStoreProductDidFinishLoadingNotification"}));

    // A product the store does not have fails, and the sheet cannot be presented.
    auto missing = KAdvert::newAdvertWithDictionary(product(ns(8)));
    record(missing);
    posted.clear();
    ASSERT_TRUE(missing->storeProductViewController());
    // Waits for the start notice and then the failure.
    ASSERT_TRUE(AppServer::runUntil([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted[1], "KAdvertStoreProductDidFailToLoadNotification+error");
    EXPECT_FALSE(missing->canPresentStoreProductViewController());

    // Without a product there is no sheet to present.
    auto none = KAdvert::newAdvertWithDictionary(bannerDescription("0x00FF00FF", "x"));
    // Without storeProduct settings there is no sheet, and presenting raises an NSException with
    // this reason.
    EXPECT_FALSE(none->storeProductViewController());
    try {
        none->presentStoreProductViewController(true, nullptr);
        ADD_FAILURE() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason()->utf8(), "Store product view controller not defined");
    }
}

}  // namespace
