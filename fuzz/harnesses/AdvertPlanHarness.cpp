// The advert plan of the application's server: the input is the answer's body, read as JSON and handed to
// the advert manager of a context of the process's own. The manager keeps it as its plan when it is an
// object (JSON null: an empty plan) and drops anything else. Every location of the plan is then asked
// for its advert, as are the locations of the automatic modal adverts, and every entry's settings are
// read as a view advert's and a modal advert's: nothing the plan holds raises out of the manager, and an
// advert comes only from an entry that is a description. An alert controller advert keeps only a cleaned
// alert description, and a tap on each of its buttons opens no link that outside input may not open.
#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KAlertControllerModalAdvert.h"
#include "Kestrel/Advert/KModalAdvertSettings.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/AdvertManager/Kit/KAdvertsKit.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIApplication.h"
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzAlerts.h"
#include "fuzz/harnesses/FuzzContextBundle.h"

namespace {

constexpr const char* kAdvertPlanName = "advert_plan";

// A bundle whose configuration switches on the configuration and the advert manager, which shows the
// modal adverts "modal.0" to "modal.2" when a plan arrives and never asks a server itself.
void useAdvertPlanBundle() {
    static const bool registered = [] {
        registerKestrelAdvertsKit();
        return true;
    }();
    (void)registered;
    fuzzUseContextBundle(
        "advert-plan",
        nsdict({{"advertManager",
                 nsdict({{"enabled", true},
                         {"dependencies", nsarray({})},
                         {"advertsRequest", nsdict({{"enabled", false}, {"makeAutomatically", false}})},
                         {"modalAdverts", nsdict({{"showAutomatically", true},
                                                  {"baseLocation", "modal"},
                                                  {"maximum", 3}})}})}}));
}

}  // namespace

int fuzzAdvertPlan(const uint8_t* data, size_t size) {
    useAdvertPlanBundle();
    KAFContext::resetSharedContext();
    Ref<KAFAdvertManager> manager = KAFContext::sharedContext()->advertManager();
    if (!manager) fuzzFailure(kAdvertPlanName, "no advert manager");
    Id answer = NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size),
                                                        NSJSONReadingAllowFragments, nullptr);
    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setOpenURLHook([](const Ref<NSURL>& url) {
        FUZZ_CHECK(KOutsideInputMayOpenURL(url), kAdvertPlanName, "a link that outside input may not open was opened");
        return true;
    });
    manager->handleAdvertsRequestResponse(answer);
    const Ref<NSDictionary>& plan = manager->advertsRequestResponse();
    bool readable = answer && (answer->isKindOf<NSDictionary>() || answer->isKindOf<NSNull>());
    FUZZ_CHECK(static_cast<bool>(plan) == readable, kAdvertPlanName,
               "a plan held for an answer that is no object, or none for one");
    if (plan) {
        for (const auto& [location, entry] : *plan) {
            auto name = as<NSString>(location);
            if (!name) continue;
            Ref<KAdvert> advert = manager->advertForLocationContainingViewController(name, nullptr);
            FUZZ_CHECK(!advert || entry->isKindOf<NSDictionary>(), kAdvertPlanName,
                       "an advert from an entry that is no description");
            if (auto alert = as<KAlertControllerModalAdvert>(advert)) {
                FUZZ_CHECK(fuzzIsCleanAlertDescription(alert->alertControllerDictionary(), NSBundle::mainBundle()),
                           kAdvertPlanName, "an alert of the plan kept a description that is not cleaned");
                fuzzTapEveryButton(alert->alertController());
            }
            auto description = as<NSDictionary>(entry);
            Id settings = description ? description->objectForKey("advert") : nullptr;
            make<KViewAdvertSettings>()->initWithDictionary(as<NSDictionary>(settings));
            make<KModalAdvertSettings>()->initWithDictionary(as<NSDictionary>(settings));
        }
    }
    application->setOpenURLHook({});
    KAFContext::resetSharedContext();
    return 0;
}
