#pragma once
// The advert manager ("advertManager"): fetches the advert plan from the application's own server,
// keeps it for the life of the process, makes adverts from it per location name and keeps one advert per
// location, presents the configured modal adverts when the plan arrives, and logs the loading events of
// the adverts it makes.
//
// The plan is a JSON object from location names ("mainUI.vexlo.top", "mainUI.result.afterResult", ...)
// to advert descriptions. The request ("...advertsRequest.HTTPRequest") carries the network manager's
// device and application facts and api[version]=3.0 in its query. An answer that is no plan (no answer,
// a status other than 2xx, a body that is not a JSON object, a plan that does not fit in what is left of
// the server's answers' memory (KAFConfig.h), which a plan is charged while it is held) leaves none held,
// and the next request asks again; JSON null is an empty plan. A plan that the request saves to a file (its downloadDestinationPath,
// which the configuration may set) is read from that file, or is no plan when the file cannot be read.
// A location whose description names no kind of advert, is not a description, or makes its kind or a
// converter raise, has no advert (a log line says why).

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAdvert;

// The most modal advert locations that showModalAdverts looks up, whatever "...modalAdverts.maximum" says.
inline constexpr int KAFAdvertManagerMaximumModalAdverts = 200;

// Posted on the context's centre, sender the manager, no userInfo: a plan answer has been handled (also
// one that gave no plan), or a plan is held when requestAdverts is called.
extern const Ref<NSString> KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification;
// The plan request got no answer.
extern const Ref<NSString> KAFAdvertManagerAdvertsRequestDidFailToLoadNotification;

class KAFAdvertManager : public KAFContextComponent {
    K_CLASS(KAFAdvertManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("advertManager"); }
    // The request's callbacks ("requestFinished:", "requestFailed:") in the class's method table.
    static void registerMethods();

    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFAdvertManager() override;

    // Asks for the plan while "...advertsRequest.enabled" is on: a held plan is announced at once, a
    // request in flight is left to answer, else a request is made.
    void requestAdverts();
    void handleAdvertsRequestResponse(const Id& response);
    void advertsRequestFailed();
    void requestFinished(const Ref<HTTPRequest>& request);
    void requestFailed(const Ref<HTTPRequest>& request);

    // The plan request in flight; nil when none is.
    const Ref<HTTPRequest>& advertsRequest() const { return advertsRequest_; }
    // The plan; nil while none is held.
    const Ref<NSDictionary>& advertsRequestResponse() const { return advertsRequestResponse_; }

    // The advert kept for the location, made on first request (with the controller as its containing view
    // controller when one is given); nil when the plan has none there.
    Ref<KAdvert> advertForLocationContainingViewController(const Ref<NSString>& location,
                                                           const Ref<UIViewController>& controller);
    // A new advert for the location, not kept; nil when no plan is held or it has no advert there.
    Ref<KAdvert> newAdvertForLocationContainingViewController(const Ref<NSString>& location,
                                                              const Ref<UIViewController>& controller);
    // The location of a kept advert; nil for others.
    Ref<NSString> locationForAdvert(const Ref<KAdvert>& advert) const;

    // Observers of the adverts' events: each logs the event, the advert and its location.
    void advertDidStartLoading(const Ref<NSNotification>& notification);
    void advertDidFinishLoading(const Ref<NSNotification>& notification);
    void advertDidFailToLoad(const Ref<NSNotification>& notification);
    void advertWillLeaveApplication(const Ref<NSNotification>& notification);
    void advertStoreProductWillStartLoading(const Ref<NSNotification>& notification);
    void advertStoreProductDidFinishLoading(const Ref<NSNotification>& notification);
    void advertStoreProductDidFailToLoad(const Ref<NSNotification>& notification);

    // Asks the modal adverts of the locations "<base>.0" to "<base>.<maximum - 1>" to prepare and present
    // themselves after their own delays (a maximum past KAFAdvertManagerMaximumModalAdverts is cut to it,
    // with a log line); a location whose advert is not modal, or that cannot be presented, is skipped with
    // a log line.
    void showModalAdverts();
    // Once, when the main user interface has shown: requests the plan when "...makeAutomatically" is on.
    void viewUIMainDidShow(const Ref<NSNotification>& notification);

  protected:
    KAFAdvertManager() = default;

  private:
    // The plan that the request saved to its download destination; nil (with a log line) when that file
    // cannot be read within the bound of a plan held in memory.
    Ref<NSData> planFile(const Ref<HTTPRequest>& request);
    // The plan with what it holds of the server's answers' memory, charged as it was read; a plan given
    // without its charge (empty) is charged what the JSON reader counts for it.
    void handleAdvertsRequestResponse(const Id& response, ResourceBudget::Charge charge);
    // The log line of a plan that does not fit in the server's answers' memory.
    void logPlanDoesNotFit();
    void logAdvertEvent(const Ref<NSNotification>& notification, const char* selector, bool withError);
    void post(const Ref<NSString>& name);

    Ref<HTTPRequest> advertsRequest_;
    Ref<NSDictionary> advertsRequestResponse_;
    // What the plan takes of the server's answers' memory while it is held.
    ResourceBudget::Charge advertsRequestResponseCharge_;
    Ref<NSMutableDictionary> adverts_;
};
