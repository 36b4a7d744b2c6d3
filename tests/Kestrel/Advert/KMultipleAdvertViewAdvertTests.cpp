// The waterfall of view adverts: entries tried in order, a failing entry replaced once its tolerated
// failures are used up, a network that never answers cut by the bounded load time on the virtual clock,
// entries that make no view advert skipped with a log line, and the waterfall's own failure once every
// entry has failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kestrel/Advert/KAdvertSettingsReading.h"
#include "Kestrel/Advert/KMultipleAdvertViewAdvert.h"
#include "Kestrel/Advert/KNetworkAdverts.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIView.h"
#include "tests/Kestrel/Advert/NetworkAdvertFixture.h"
#include "tests/Kestrel/Advert/TestAdverts.h"

namespace {

using Names = std::vector<std::string>;

Ref<NSDictionary> entry(const Ref<NSDictionary>& advert, int retryCount = -1) {
    auto made = NSMutableDictionary::dictionaryWithDictionary(nsdict({{"advert", advert}}));
    if (retryCount >= 0) made->setObjectForKey(ns(retryCount), "retryCount");
    return made;
}

Ref<NSDictionary> network(const char* type) {
    return nsdict({{"type", type}, {"advert", nsdict({{"advertUnitID", "7"}, {"advertViewSize", "{320, 50}"}})}});
}

Ref<NSDictionary> waterfall(const Ref<NSArray>& entries, const Ref<NSDictionary>& extra = nullptr) {
    auto own = NSMutableDictionary::dictionaryWithDictionary(nsdict({{"adverts", entries}}));
    if (extra) own->addEntriesFromDictionary(extra);
    return nsdict({{"type", "KAdvertTypeMultipleAdvertView"},
                   {"advert", nsdict({{"advertViewSize", "{320, 50}"}, {"KAdvertTypeMultipleAdvertView", own}})}});
}

class KMultipleAdvertViewAdvertTest : public NetworkAdvertTest {
  protected:
    KMultipleAdvertViewAdvertTest() { registerTestAdvertKinds(); }

    Ref<KMultipleAdvertViewAdvert> make(const Ref<NSDictionary>& description) {
        auto advert = as<KMultipleAdvertViewAdvert>(KAdvert::newAdvertWithDictionary(description));
        record(advert);
        return advert;
    }
    // The views in the container.
    static std::vector<UIView*> shown(const Ref<KMultipleAdvertViewAdvert>& advert) {
        std::vector<UIView*> views;
        for (const Ref<UIView>& view : advert->view()->subviews()) views.push_back(view.get());
        return views;
    }
    bool loggedAbout(const std::string& text) const {
        return std::any_of(logged.begin(), logged.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

TEST_F(KMultipleAdvertViewAdvertTest, FallsThroughFailuresAndSkippedEntriesToTheFirstThatLoads) {
    serve(AdNetworkKind::MoPub, AdNetworkFamily::Banner, 503);
    serve(AdNetworkKind::Flurry, AdNetworkFamily::Banner);
    auto advert = make(waterfall(nsarray({
        entry(network("KAdvertTypeMoPubView")),
        entry(nsdict({{"type", "KAdvertTypeNoSuchNetwork"}})),
        entry(interstitialDescription(0)),
        ns("not an entry"),
        entry(network("KAdvertTypeFlurryView")),
    })));
    EXPECT_EQ(advert->adverts()->count(), 0u);  // nothing is made before the view
    Ref<UIView> container = advert->view();
    EXPECT_EQ(container->frame().size, CGSizeMake(320, 50));
    EXPECT_EQ(advert->currentAdvertIndex(), 0);
    ASSERT_TRUE(waitFor("DidFinishLoadingFirstTime"));

    // The MoPub failure is not the waterfall's; the skipped entries leave a placeholder each.
    EXPECT_EQ(events, (Names{"DidStartLoading", "DidStartLoading", "DidFinishLoading", "DidFinishLoadingFirstTime"}));
    EXPECT_EQ(advert->currentAdvertIndex(), 4);
    ASSERT_EQ(advert->adverts()->count(), 5u);
    EXPECT_TRUE(advert->adverts()->objectAtIndex(0)->isKindOf<KMoPubViewAdvert>());
    for (NSUInteger i : {1u, 2u, 3u}) EXPECT_TRUE(advert->adverts()->objectAtIndex(i)->isKindOf<NSNull>());
    EXPECT_EQ(shown(advert), std::vector<UIView*>{advert->currentAdvert()->view().get()});
    EXPECT_TRUE(loggedAbout("entry 1 skipped"));
    EXPECT_TRUE(loggedAbout("entry 2 skipped: Can only support subclasses of KViewAdvert"));
    EXPECT_TRUE(loggedAbout("entry 3 skipped"));

    // The current advert's click is the waterfall's.
    events.clear();
    as<KFlurryViewAdvert>(advert->currentAdvert())->banner()->tap();
    EXPECT_EQ(events, Names{"WillLeaveApplication"});
}

TEST_F(KMultipleAdvertViewAdvertTest, ANetworkThatNeverAnswersIsCutByTheLoadTime) {
    serveNothing(AdNetworkKind::InMobi, AdNetworkFamily::Banner);
    serve(AdNetworkKind::MoPub, AdNetworkFamily::Banner);
    auto inMobi = nsdict({{"type", "KAdvertTypeInMobiView"},
                          {"advert", nsdict({{"advertUnitID", "7"}, {"advertPublisherID", "p"}})}});
    auto advert = make(waterfall(nsarray({entry(inMobi, 3), entry(network("KAdvertTypeMoPubView"))}),
                                 nsdict({{"loadTimeout", 4}})));
    advert->view();
    advance(3.9);
    EXPECT_EQ(advert->currentAdvertIndex(), 0);
    advance(0.2);
    EXPECT_EQ(advert->currentAdvertIndex(), 1);
    EXPECT_TRUE(loggedAbout("entry 0 did not load within 4 seconds"));
    ASSERT_TRUE(waitFor("DidFinishLoadingFirstTime"));
    EXPECT_EQ(advert->loadTimeout(), 4);
    // The default is 10 seconds.
    EXPECT_EQ(make(waterfall(nsarray({entry(network("KAdvertTypeMoPubView"))})))->loadTimeout(), 10);
}

TEST_F(KMultipleAdvertViewAdvertTest, TheRetryCountToleratesFailuresInARowUntilTheListIsUsedUp) {
    auto advert = make(waterfall(nsarray({entry(bannerDescription("0xFF0000FF", "A"), 1),
                                          entry(bannerDescription("0x00FF00FF", "B"))})));
    advert->view();
    auto a = advert->currentAdvert();
    a->didFailToLoadWithError(nullptr);  // tolerated
    EXPECT_EQ(advert->currentAdvertRetryCount(), 1);
    a->didFinishLoading();  // starts the count again
    EXPECT_EQ(advert->currentAdvertRetryCount(), 0);
    a->didFailToLoadWithError(nullptr);
    EXPECT_EQ(advert->currentAdvert(), a);
    a->didFailToLoadWithError(nullptr);  // the second in a row: B
    auto b = advert->currentAdvert();
    EXPECT_NE(b, a);
    EXPECT_FALSE(a->view()->superview());
    EXPECT_EQ(shown(advert), std::vector<UIView*>{b->view().get()});
    // A no longer reaches the waterfall.
    events.clear();
    a->didFinishLoading();
    a->willLeaveApplication();
    EXPECT_TRUE(events.empty());

    // B fails: nothing is left, the waterfall fails without an error, and again at each further failure;
    // B stays in place.
    auto error = NSError::errorWithDomain(ns("test"), 1, nullptr);
    b->didFailToLoadWithError(error);
    b->didFailToLoadWithError(error);
    EXPECT_EQ(events, (Names{"DidFailToLoad", "DidFailToLoadFirstTime", "DidFailToLoad"}));
    EXPECT_EQ(advert->currentAdvert(), b);
    EXPECT_FALSE(advert->loadNextAdvert());
    // Its later success is the waterfall's (the first-time event came with A's).
    b->didFinishLoading();
    EXPECT_EQ(events.back(), "DidFinishLoading");
}

TEST_F(KMultipleAdvertViewAdvertTest, AWaterfallOfNothingLoadableFailsAndAnEmptyOneIsRefused) {
    auto advert = make(waterfall(nsarray({entry(nsdict({{"type", "KAdvertTypeNoSuchNetwork"}}))})));
    EXPECT_TRUE(advert->view());
    EXPECT_EQ(advert->currentAdvertIndex(), -1);
    EXPECT_TRUE(events.empty());  // reported once the owner has the view
    advance(0);
    EXPECT_EQ(events, (Names{"DidFailToLoad", "DidFailToLoadFirstTime"}));

    // A tolerated failure of an advert that never loads again is cut by the load time too.
    events.clear();
    auto waiting = make(waterfall(nsarray({entry(bannerDescription("0xFF0000FF", "A"), 5)})));
    waiting->view();
    waiting->currentAdvert()->didFailToLoadWithError(nullptr);
    advance(10);
    EXPECT_EQ(events, (Names{"DidStartLoading", "DidFailToLoad", "DidFailToLoadFirstTime"}));

    for (Ref<NSArray> entries : {Ref<NSArray>(nsarray({})), Ref<NSArray>()}) {
        auto own = nsdict({{"KAdvertTypeMultipleAdvertView", entries ? nsdict({{"adverts", entries}}) : nsdict({})}});
        try {
            KAdvert::newAdvertWithDictionary(nsdict({{"type", "KAdvertTypeMultipleAdvertView"}, {"advert", own}}));
            ADD_FAILURE() << "made";
        } catch (const NSException& e) {
            EXPECT_EQ(e.reason()->utf8(), "You must specify some adverts");
        }
    }
}

// The list and the wait come from the server's plan: both are bounded as the waterfall reads them.
TEST_F(KMultipleAdvertViewAdvertTest, ItsEntriesAndItsWaitAreBounded) {
    auto entries = NSMutableArray::array();
    for (unsigned i = 0; i < KMultipleAdvertViewAdvertMaximumEntries + 8; ++i) {
        entries->addObject(entry(bannerDescription("0xFF0000FF", "A")));
    }
    auto advert = make(waterfall(entries, nsdict({{"loadTimeout", 1e12}})));
    EXPECT_EQ(advert->loadTimeout(), KAdvertMaximumDelay);
    advert->view();
    while (advert->loadNextAdvert()) {
    }
    EXPECT_EQ(advert->adverts()->count(), KMultipleAdvertViewAdvertMaximumEntries);
    EXPECT_TRUE(loggedAbout("40 entries, only the first 32 are tried"));
}

}  // namespace
