// The settings of a waterfall of view adverts, as the advert plan of the application's server gives them:
// the input is the JSON of the dictionary stored under "KAdvertTypeMultipleAdvertView". The waterfall is
// made, its view asked for and the clock moved past its load times, with no advertising server (so every
// network entry fails). Nothing in the settings raises out of the view or the clock, a waterfall is refused
// only for having no adverts, and it never holds more adverts than entries, nor anything but view adverts.
#include "Kestrel/Advert/KAdverts.h"
#include "Kestrel/Advert/KMultipleAdvertViewAdvert.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIView.h"
#include "fuzz/FuzzHarnesses.h"

namespace {
constexpr const char* kAdvertWaterfallName = "advert_waterfall";
}

int fuzzAdvertWaterfall(const uint8_t* data, size_t size) {
    static const bool prepared = [] {
        PlatformClock::useVirtualClock();
        registerAdvertClasses();
        AdNetworks::reset();
        return true;
    }();
    (void)prepared;
    ServiceServer::setURL(nullptr);  // each run, as another harness of the same process may set one
    Id settings = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size),
                                                          NSJSONReadingAllowFragments, nullptr);
    if (!settings) return 0;
    auto description = nsdict({{"type", "KAdvertTypeMultipleAdvertView"},
                               {"advert", nsdict({{"KAdvertTypeMultipleAdvertView", settings}})}});
    Ref<KMultipleAdvertViewAdvert> advert;
    try {
        advert = as<KMultipleAdvertViewAdvert>(KAdvert::newAdvertWithDictionary(description));
    } catch (const NSException& exception) {
        FUZZ_CHECK(exception.reason()->utf8() == "You must specify some adverts", kAdvertWaterfallName,
                   "a waterfall refused for something else than having no adverts");
        return 0;
    }
    FUZZ_CHECK(advert != nullptr, kAdvertWaterfallName, "no waterfall made");
    auto entries = as<NSArray>(as<NSDictionary>(settings)->objectForKey("adverts"));
    FUZZ_CHECK(advert->view() != nullptr, kAdvertWaterfallName, "no view");
    for (int step = 0; step < 4; ++step) NSRunLoop::mainRunLoop()->advanceBy(advert->loadTimeout() > 30 ? 30 : advert->loadTimeout());
    FUZZ_CHECK(advert->adverts()->count() <= entries->count(), kAdvertWaterfallName, "more adverts than entries");
    for (const Id& made : *advert->adverts()) {
        FUZZ_CHECK(made->isKindOf<KViewAdvert>() || made->isKindOf<NSNull>(), kAdvertWaterfallName, "an entry that is no view advert");
    }
    advert = nullptr;
    NSRunLoop::mainRunLoop()->reset();
    return 0;
}
