/*
 * Loads one store item's product page for the sheet and builds the parameters to ask for it.
 * loadProductWithParameters cancels any earlier request, clears the last page and its memory
 * charge, and sends a GET for the item. requestEnded takes only the current request's end, checks
 * the status, and reads the body with SKStoreProductPageFromAnswer, which the sheet keeps together
 * with its charge. Every outcome goes through complete, which calls the stored completion at most
 * once.
 */
#include "Platform/StoreKit/SKStoreProductViewController.h"

#include <string>
#include <utility>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/ServiceServer.h"

K_DEFINE_CLASS(SKStoreProductViewController)

const Ref<NSString> SKStoreProductParameterITunesItemIdentifier = ns("id");
const Ref<NSString> SKStoreProductParameterAffiliateToken = ns("at");
const Ref<NSString> SKStoreProductParameterCampaignToken = ns("ct");
const Ref<NSString> SKStoreProductParameterProviderToken = ns("pt");
const Ref<NSString> SKStoreProductParameterAdvertisingPartnerToken = ns("advp");
const Ref<NSString> SKErrorDomain = ns("SKErrorDomain");

namespace {
Ref<NSError> storeError(const char* text) {
    return NSError::errorWithDomain(SKErrorDomain, 0, NSError::userInfoWithDescription(ns(text)));
}

// A number gives its long long value and text is read by NSString's longLongValue, so "123" gives
// 123. Anything else gives 0, which a load refuses because it needs an identifier above 0.
long long identifierOf(const Id& value) {
    if (auto number = as<NSNumber>(value)) return number->longLongValue();
    if (auto text = as<NSString>(value)) return text->longLongValue();
    return 0;
}
}  // namespace

Ref<NSDictionary> SKStoreProductParametersWithDescription(const Ref<NSDictionary>& description) {
    auto parameters = NSMutableDictionary::dictionary();
    if (!description) return parameters;
    if (Id item = description->objectForKey("itunesItemIdentifier")) {
        // The parameter is always a number, whether the description gave a number or text.
        parameters->setObjectForKey(ns(identifierOf(item)), SKStoreProductParameterITunesItemIdentifier);
    }
    // Each token is copied under its parameter name as it is, with no check of its type.
    const std::pair<const char*, const Ref<NSString>*> tokens[] = {
        {"affiliateToken", &SKStoreProductParameterAffiliateToken},
        {"campaignToken", &SKStoreProductParameterCampaignToken},
        {"providerToken", &SKStoreProductParameterProviderToken},
        {"advertisingPartnerToken", &SKStoreProductParameterAdvertisingPartnerToken},
    };
    for (const auto& [key, parameter] : tokens) {
        if (Id token = description->objectForKey(key)) parameters->setObjectForKey(token, *parameter);
    }
    return parameters;
}

Ref<NSDictionary> SKStoreProductPageFromAnswer(const Ref<NSData>& body, long long itemIdentifier, Ref<NSError>* error,
                                               ResourceBudget::Charge* charge) {
    ResourceBudget& budget = NSJSONSerialization::serverAnswersMemoryBudget();
    NSJSONReadingMemory memory{.budget = &budget};
    // A nil body leaves the answer nil, so the reason given is that the answer is not a page.
    // Parsing is charged to the server answers' budget, and memory.refused is set when the objects
    // do not fit.
    Id answer = body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingOptions(0), nullptr, &memory) : nullptr;
    auto page = as<NSDictionary>(answer);
    // With an identifier of 0 or less, no page is ever accepted.
    if (page && itemIdentifier > 0 && identifierOf(page->objectForKey("id")) == itemIdentifier) {
        // Only a page that is returned passes its charge on.
        if (charge) *charge = std::move(memory.charge);
        return page;
    }
    // Refusal is checked first because a page cut short by the budget can still be a dictionary.
    // Only a refusal is logged.
    std::string reason = memory.refused ? budget.doesNotFit("The store's product page")
                         : page         ? "The store answered the page of another item"
                                        : "The store's answer is not a page";
    if (memory.refused) NSLog("SKStoreProductViewController: %s; the load fails", reason);
    if (error) *error = storeError(reason.c_str());
    return nullptr;
}

Ref<SKStoreProductViewController> SKStoreProductViewController::controller() {
    // The static initialiser registers requestEnded as the class's end method once per process, on
    // the first call.
    static const bool registered = [] {
        HTTPRequestAddEndMethods<&SKStoreProductViewController::requestEnded>(classObject());
        return true;
    }();
    (void)registered;
    auto controller = make<SKStoreProductViewController>();
    controller->init();
    return controller;
}

void SKStoreProductViewController::loadProductWithParameters(const Ref<NSDictionary>& parameters, Completion completion) {
    // Clearing the delegates keeps the old request's end away from requestEnded. An earlier
    // completion is replaced without being called.
    if (request_) request_->clearDelegatesAndCancel();
    request_ = nullptr;
    parameters_ = parameters;
    productPage_ = nullptr;
    // Dropping the old page's charge here keeps the memory that the header promises until another
    // load begins.
    productPageCharge_.reset();
    completion_ = std::move(completion);
    itemIdentifier_ = parameters ? identifierOf(parameters->objectForKey(SKStoreProductParameterITunesItemIdentifier)) : 0;
    Ref<NSURL> store = ServiceServer::URLWithPath("/store/product");
    if (!store || itemIdentifier_ <= 0) {
        // Told on the run loop, as a load that ended at once would be.
        Weak<SKStoreProductViewController> weak = weakSelf<SKStoreProductViewController>();
        // The reason is a string literal, so the pointer stays valid when the block runs later.
        const char* reason = store ? "No item identifier above 0" : "No store to load from";
        NSRunLoop::mainRunLoop()->performBlock([weak, reason] {
            // A sheet that is gone before the run loop turns is neither kept alive nor told.
            if (auto me = weak.lock()) me->complete(false, storeError(reason));
        });
        return;
    }
    // For identifier 42 the URL is the store URL followed by "/42".
    request_ = HTTPRequest::requestWithURL(store->URLByAppendingPathComponent(NSString::stringWithFormat("%lld", itemIdentifier_)));
    request_->setDelegate(self());
    request_->startAsynchronous();
}

void SKStoreProductViewController::requestEnded(const Ref<HTTPRequest>& request) {
    // The end of a request that is no longer current is ignored.
    if (request != request_) return;
    // request_ is cleared before complete runs, so isLoading is already false inside the
    // completion.
    request_ = nullptr;
    int status = request->responseStatusCode();
    // A request error is reported ahead of any status.
    if (request->error()) return complete(false, request->error());
    if (status < 200 || status > 299) {
        return complete(false, storeError(NSString::stringWithFormat("The store answered with status %d", status)->utf8().c_str()));
    }
    Ref<NSError> error;
    productPage_ = SKStoreProductPageFromAnswer(request->responseData(), itemIdentifier_, &error, &productPageCharge_);
    complete(productPage_ != nullptr, error);
}

void SKStoreProductViewController::complete(bool result, const Ref<NSError>& error) {
    // The completion is taken out before it is called, so it runs at most once, and a new load
    // started from inside it keeps its own completion.
    Completion completion = std::exchange(completion_, nullptr);
    if (completion) completion(result, error);
}

void SKStoreProductViewController::finish() {
    if (auto delegate = delegate_.lock()) delegate->productViewControllerDidFinish(self<SKStoreProductViewController>());
}
