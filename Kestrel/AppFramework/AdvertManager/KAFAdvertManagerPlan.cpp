// The advert manager's reading of the plan: the server's answer, or its failure, made into the plan that
// maps locations to advert descriptions, and the modal adverts shown from it when the configuration asks.
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"

#include <utility>

#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManagerPrivate.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ResourceBudget.h"

using kaf_advert_manager::logLine;

namespace {
const Ref<NSString> kShowAutomaticallyKeyPath =
    ns("KAF.context.components.advertManager.modalAdverts.showAutomatically");
}  // namespace

Ref<NSData> KAFAdvertManager::planFile(const Ref<HTTPRequest>& request) {
    // The file is the home's, and read as outside input: a regular file, no longer than a plan held in
    // memory may be. One that cannot be read is an answer that gave no plan.
    Ref<NSError> error;
    Ref<NSData> body =
        readBoundedRegularFile(request->downloadDestinationPath(), request->maximumResponseDataSize(), &error);
    if (!body) {
        logLine(this,
                NSString::stringWithFormat("The advert plan saved to %@ cannot be read (%@); no plan is held",
                                           request->downloadDestinationPath(),
                                           error ? error->localizedDescription() : nullptr),
                4);
    }
    return body;
}

void KAFAdvertManager::requestFinished(const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, "requestFinished:");
    logLine(this, KAFHTTPRequestFinishedLogText(request));
    int status = request->responseStatusCode();
    if (status < 200 || status > 299) {
        // An error answer is no plan, whatever its body says: the next request asks again.
        logLine(this, NSString::stringWithFormat("The advert plan was answered with status %d", status));
        handleAdvertsRequestResponse(nullptr);
    } else {
        Ref<NSData> body = request->downloadDestinationPath() ? planFile(request) : request->responseData();
        // Fragments too: JSON null is an empty plan. The plan is charged to the server's answers' memory as
        // it is read, and read no further than it fits.
        NSJSONReadingMemory memory{.budget = &KAFConfig::serverAnswersMemoryBudget()};
        Id plan = body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingAllowFragments, nullptr, &memory)
                       : nullptr;
        if (memory.refused) logPlanDoesNotFit();
        handleAdvertsRequestResponse(plan, std::move(memory.charge));
    }
    advertsRequest_ = nullptr;
}

void KAFAdvertManager::requestFailed(const Ref<HTTPRequest>& request) {
    KAFLogMethodCall(this, "requestFailed:");
    logLine(this, KAFHTTPRequestFailedLogText(request));
    advertsRequestFailed();
    advertsRequest_ = nullptr;
}

void KAFAdvertManager::handleAdvertsRequestResponse(const Id& response) {
    handleAdvertsRequestResponse(response, ResourceBudget::Charge());
}

void KAFAdvertManager::handleAdvertsRequestResponse(const Id& response, ResourceBudget::Charge charge) {
    KAFLogMethodCall(this, "handleAdvertsRequestResponse:");
    logLine(this, NSString::stringWithFormat("%@", response));
    Ref<NSDictionary> plan = as<NSDictionary>(response);
    if (response && response->isKindOf<NSNull>()) plan = NSDictionary::dictionary();
    if (plan) {
        if (charge || KAFConfig::serverAnswersMemoryBudget().chargeMore(charge, NSJSONSerialization::memoryCostOfObject(plan))) {
            advertsRequestResponse_ = plan;
            advertsRequestResponseCharge_ = std::move(charge);
        } else {
            logPlanDoesNotFit();
        }
    } else if (response) {
        // A list, a text or a number maps no location: read as an answer that is no plan.
        logLine(this, ns("The advert plan is not a JSON object"), 4);
    }
    post(KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification);
    Ref<KAFContext> ctx = context();
    if (ctx && ctx->config()->BOOLForKeyPath(kShowAutomaticallyKeyPath)) showModalAdverts();
}

void KAFAdvertManager::logPlanDoesNotFit() {
    logLine(this,
            ns(KAFConfig::serverAnswersMemoryBudget().doesNotFit("The advert plan") + "; no plan is held"),
            4);
}

void KAFAdvertManager::advertsRequestFailed() {
    KAFLogMethodCall(this, "advertsRequestFailed");
    post(KAFAdvertManagerAdvertsRequestDidFailToLoadNotification);
}
