// The advert manager's adverts: one made per location from the plan and kept, their events logged, and the
// modal adverts shown from the plan.
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManagerPrivate.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNotificationCenter.h"

using kaf_advert_manager::logLine;

namespace {
// The modal adverts' locations are built as "<base>.<i>" for i from 0 up to, but not including,
// the maximum.
const Ref<NSString> kBaseLocationKeyPath =
    ns("KAF.context.components.advertManager.modalAdverts.baseLocation");
const Ref<NSString> kMaximumKeyPath = ns("KAF.context.components.advertManager.modalAdverts.maximum");

using AdvertObserver = void (KAFAdvertManager::*)(const Ref<NSNotification>&);
// Pairs each advert notification with the manager's observer for it; the table is walked each time
// an advert is made.
struct AdvertEvent {
    const Ref<NSString>* name;
    AdvertObserver observer;
};
const AdvertEvent kAdvertEvents[] = {
    {&KAdvertDidStartLoadingNotification, &KAFAdvertManager::advertDidStartLoading},
    {&KAdvertDidFinishLoadingNotification, &KAFAdvertManager::advertDidFinishLoading},
    {&KAdvertDidFailToLoadNotification, &KAFAdvertManager::advertDidFailToLoad},
    {&KAdvertWillLeaveApplicationNotification, &KAFAdvertManager::advertWillLeaveApplication},
    {&KAdvertStoreProductWillStartLoadingNotification, &KAFAdvertManager::advertStoreProductWillStartLoading},
    {&KAdvertStoreProductDidFinishLoadingNotification, &KAFAdvertManager::advertStoreProductDidFinishLoading},
    {&KAdvertStoreProductDidFailToLoadNotification, &KAFAdvertManager::advertStoreProductDidFailToLoad},
};
}  // namespace

// --- Adverts by location -------------------------------------------------------------------------------

Ref<KAdvert> KAFAdvertManager::advertForLocationContainingViewController(
    const Ref<NSString>& location, const Ref<UIViewController>& controller) {
    // A kept advert is returned as it is: a controller passed on later calls is not applied to it.
    if (auto kept = as<KAdvert>(adverts_->objectForKey(location))) return kept;
    Ref<KAdvert> advert = newAdvertForLocationContainingViewController(location, controller);
    // Only adverts that were made are kept, so a location without one is looked up in the plan
    // again on every call, and it can get an advert once a plan arrives.
    if (advert) adverts_->setObjectForKey(advert, location);
    return advert;
}

Ref<KAdvert> KAFAdvertManager::newAdvertForLocationContainingViewController(
    const Ref<NSString>& location, const Ref<UIViewController>& controller) {
    // No plan held, a nil location, or a location missing from the plan all give nil without a log
    // line.
    Id entry =
        advertsRequestResponse_ && location ? advertsRequestResponse_->objectForKey(location) : nullptr;
    if (!entry) return nullptr;
    auto description = as<NSDictionary>(entry);
    // An entry that is not a dictionary, such as a string or a list, gives nil with a warning.
    if (!description) {
        logLine(
            this,
            NSString::stringWithFormat("No advert for %@: its entry is not an advert description", location),
            4);
        return nullptr;
    }
    Ref<KAdvert> advert;
    try {
        advert = KAdvert::newAdvertWithDictionary(description);
    } catch (const std::exception& exception) {
        // The plan is the server's: a description that makes no advert (whatever its kind or a converter
        // raised) leaves its location empty.
        logLine(this,
                NSString::stringWithFormat("No advert for %@: %s", location,
                                           KExceptionLogText(exception).c_str()),
                4);
        return nullptr;
    }
    if (controller) advert->setContainingViewController(controller);
    Ref<NSNotificationCenter> center = advert->notificationCenter();
    // The manager observes every event in the table, with this advert as sender, on the advert's
    // own centre.
    for (const AdvertEvent& event : kAdvertEvents) {
        center->addObserver(self<KAFAdvertManager>(), event.observer, *event.name, advert);
    }
    return advert;
}

Ref<NSString> KAFAdvertManager::locationForAdvert(const Ref<KAdvert>& advert) const {
    // Linear scan comparing with isEqual; an advert made by
    // newAdvertForLocationContainingViewController but not kept gives nil.
    for (const auto& entry : *adverts_) {
        if (entry.second->isEqual(advert)) return as<NSString>(entry.first);
    }
    return nullptr;
}

// --- The adverts' events -------------------------------------------------------------------------------

void KAFAdvertManager::logAdvertEvent(const Ref<NSNotification>& notification, const char* selector,
                                      bool withError) {
    KAFLogMethodCall(this, selector);
    // Logs the notification first, then the advert with its location, which is nil for adverts not
    // kept.
    logLine(this, NSString::stringWithFormat("%@", notification));
    auto advert = as<KAdvert>(notification->object());
    Ref<NSString> location = locationForAdvert(advert);
    if (withError) {
        // A missing userInfo or a missing "error" key leaves error nil in the line.
        Id error = notification->userInfo() ? notification->userInfo()->objectForKey("error") : nullptr;
        logLine(this, NSString::stringWithFormat("%@ (%@): %@", advert, location, error));
    } else {
        logLine(this, NSString::stringWithFormat("%@ (%@)", advert, location));
    }
}

// Each observer passes its own selector text for the method-call line; only the two failure events
// log the userInfo error.
void KAFAdvertManager::advertDidStartLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertDidStartLoading:", false);
}
void KAFAdvertManager::advertDidFinishLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertDidFinishLoading:", false);
}
void KAFAdvertManager::advertDidFailToLoad(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertDidFailToLoad:", true);
}
void KAFAdvertManager::advertWillLeaveApplication(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertWillLeaveApplication:", false);
}
void KAFAdvertManager::advertStoreProductWillStartLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertStoreProductWillStartLoading:", false);
}
void KAFAdvertManager::advertStoreProductDidFinishLoading(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertStoreProductDidFinishLoading:", false);
}
void KAFAdvertManager::advertStoreProductDidFailToLoad(const Ref<NSNotification>& n) {
    logAdvertEvent(n, "advertStoreProductDidFailToLoad:", true);
}

// --- Modal adverts -------------------------------------------------------------------------------------

void KAFAdvertManager::showModalAdverts() {
    KAFLogMethodCall(this, "showModalAdverts");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // base is whatever object the configuration holds; it is formatted with %@ into each location
    // name.
    Id base = ctx->config()->settingForKeyPath(kBaseLocationKeyPath);
    int maximum = ctx->config()->intForKeyPath(kMaximumKeyPath);
    // A zero or negative maximum shows nothing.
    if (maximum <= 0) return;
    if (maximum > KAFAdvertManagerMaximumModalAdverts) {
        // The configuration may come from the server: the locations looked up are bounded.
        logLine(this,
                NSString::stringWithFormat("The modal adverts' maximum %d is past %d: %d are looked up", maximum,
                                           KAFAdvertManagerMaximumModalAdverts, KAFAdvertManagerMaximumModalAdverts),
                4);
        // For example, a maximum of 1000 becomes 200, so only "<base>.0" to "<base>.199" are
        // looked up.
        maximum = KAFAdvertManagerMaximumModalAdverts;
    }
    Ref<KAFView> view = ctx->view();
    Ref<KAFViewUI> ui = view ? view->UI() : nullptr;
    // If the view, its UI or the root controller is missing, root is nil and adverts are made
    // without a containing controller.
    Ref<UIViewController> root = ui ? ui->rootViewController() : nullptr;
    for (int i = 0; i < maximum; ++i) {
        Ref<NSString> location = NSString::stringWithFormat("%@.%d", base, i);
        // Goes through the kept table, so each location's advert is made once, and a second call
        // asks the same advert objects again.
        Ref<KAdvert> advert = advertForLocationContainingViewController(location, root);
        // A location without an advert is skipped without a log line, and the scan does not stop
        // at the first gap.
        if (!advert) continue;
        auto modal = as<KModalAdvert>(advert);
        if (!modal) {
            logLine(
                this,
                NSString::stringWithFormat("The advert of %@ is not a modal advert: not presented", location),
                4);
            continue;
        }
        try {
            // A failure of one advert is caught and logged, and the loop goes on to the next
            // location.
            modal->prepareAndPresentWithDelay(true);
        } catch (const std::exception& exception) {
            // An advert of the plan that cannot be shown (a kind's assertion, a converter's exception) is
            // not shown; the others still are.
            logLine(this,
                    NSString::stringWithFormat("The advert of %@ cannot be presented: %s", location,
                                               KExceptionLogText(exception).c_str()),
                    4);
        }
    }
}
