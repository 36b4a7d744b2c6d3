#pragma once
// The store's product sheet: a view controller that loads the page of one store item and shows it until
// the person closes it. Product pages come from the program's service server (Platform/Network/
// ServiceServer.h): a GET of "<server>/store/product/<item identifier>" answers the page as a JSON object
// whose "id" is that identifier. The sheet keeps the parameters it was asked for and the page it loaded; a
// load succeeds when the server answers 2xx with such a page, and fails otherwise (no server set, no
// identifier above 0, no answer, another status, a body that is not the item's page).

#include <functional>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIViewController.h"

// The parameter names of loadProductWithParameters.
extern const Ref<NSString> SKStoreProductParameterITunesItemIdentifier;
extern const Ref<NSString> SKStoreProductParameterAffiliateToken;
extern const Ref<NSString> SKStoreProductParameterCampaignToken;
extern const Ref<NSString> SKStoreProductParameterProviderToken;
extern const Ref<NSString> SKStoreProductParameterAdvertisingPartnerToken;
// The domain of load errors.
extern const Ref<NSString> SKErrorDomain;

class SKStoreProductViewController;

class SKStoreProductViewControllerDelegate {
public:
    virtual ~SKStoreProductViewControllerDelegate() = default;
    // The person closed the sheet; the presenter dismisses it.
    virtual void productViewControllerDidFinish(const Ref<SKStoreProductViewController>& controller) = 0;
};

// The parameters of loadProductWithParameters from a description of a product as the configuration and
// the advert plan write one: "itunesItemIdentifier" (a number or decimal text, given as an integer
// number), "affiliateToken", "campaignToken", "providerToken" and "advertisingPartnerToken" (as they
// are); other keys are left out, and nil gives no parameters.
Ref<NSDictionary> SKStoreProductParametersWithDescription(const Ref<NSDictionary>& description);

// The store page of the item in the body of a store answer; nil, with an SKErrorDomain error, when the
// body is not a JSON object whose "id" (a number or decimal text) is the identifier, or when its objects do
// not fit in what is left of the server's answers' memory (NSJSONSerialization.h; a log line says so): the
// page is read no further than they fit. What the page takes of that memory comes back in charge, for
// whoever keeps the page to hold as long as it does (without one, it is given back at once).
Ref<NSDictionary> SKStoreProductPageFromAnswer(const Ref<NSData>& body, long long itemIdentifier, Ref<NSError>* error,
                                               ResourceBudget::Charge* charge = nullptr);

class SKStoreProductViewController : public UIViewController {
    K_CLASS(SKStoreProductViewController, UIViewController)

    static Ref<SKStoreProductViewController> controller();

    Weak<SKStoreProductViewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(const Weak<SKStoreProductViewControllerDelegate>& delegate) { delegate_ = delegate; }

    using Completion = std::function<void(bool result, const Ref<NSError>& error)>;
    // Loads the page of the item named by SKStoreProductParameterITunesItemIdentifier (a number); the
    // completion runs once, on the main run loop, when the load has ended.
    void loadProductWithParameters(const Ref<NSDictionary>& parameters, Completion completion);
    const Ref<NSDictionary>& parameters() const { return parameters_; }
    // The page loaded; nil before a load has succeeded. It holds its part of the server's answers' memory
    // until another load begins or the sheet goes.
    const Ref<NSDictionary>& productPage() const { return productPage_; }
    bool isLoading() const { return static_cast<bool>(request_); }

    // The person taps "Done": the delegate is told.
    void finish();

protected:
    SKStoreProductViewController() = default;

private:
    void requestEnded(const Ref<HTTPRequest>& request);
    void complete(bool result, const Ref<NSError>& error);

    Weak<SKStoreProductViewControllerDelegate> delegate_;
    Ref<NSDictionary> parameters_;
    Ref<NSDictionary> productPage_;
    ResourceBudget::Charge productPageCharge_;
    long long itemIdentifier_ = 0;
    Ref<HTTPRequest> request_;
    Completion completion_;
};
