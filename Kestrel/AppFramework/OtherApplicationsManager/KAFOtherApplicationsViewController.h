#pragma once
// The page of the maker's other applications: a web page from the application's own server (the
// configured URL with the network manager's default query appended), behind a spinner until its first
// load has ended. A failed load shows the configured failure HTML. Links on the page: the configured
// dismiss URL closes the page, links to the store's item pages open the store's product sheet inside
// the application (while the store switch is on), reloads and back or forward stay in the page, and
// any other link opens outside the application. The page and its links come from the server: only http
// and https pages load in the page, and a link (the all-applications link of the navigation bar too)
// leaves the application only when outside input may open it (KOutsideInputMayOpenURL: http, https or
// one of the application's own schemes).

#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UIKitFwd.h"
#include "Platform/UIKit/UIWebView.h"

class KAFConfig;
class KAFOtherApplicationsManager;

// The store item named by a link to the store's web host: the query value "id" of a path beginning
// "/WebObjects/MZStore.woa/wa/viewSoftware", or the rest of a path beginning "/app/id", as an integer.
// 0 for any other link, and for an identifier that is not above 0.
long long KAFOtherApplicationsStoreItemIdentifier(const Ref<NSURL>& url);

class KAFOtherApplicationsViewController : public KAFViewBasicViewController,
                                           public UIWebViewDelegate,
                                           public SKStoreProductViewControllerDelegate {
    K_CLASS(KAFOtherApplicationsViewController, KAFViewBasicViewController)

    static Ref<KAFOtherApplicationsViewController> controllerWithManager(const Ref<KAFOtherApplicationsManager>& manager);
    // Keeps the manager without owning it; sets the title, the bar settings and the all-apps item.
    void initWithManager(const Ref<KAFOtherApplicationsManager>& manager);
    ~KAFOtherApplicationsViewController() override;
    // The all-apps item's action in the class's method table.
    static void registerMethods();

    Ref<KAFOtherApplicationsManager> manager() const { return manager_.lock(); }
    void loadView() override;
    void viewDidLoad() override;
    // Made on first use: hidden until the first load has ended, with the configured settings.
    const Ref<UIWebView>& webView();
    // Made on first use, animating.
    const Ref<UIActivityIndicatorView>& webViewInitialLoadSpinner();
    bool webViewInitialLoadComplete() const { return webViewInitialLoadComplete_; }
    // The page's address with the default query: built anew at every call.
    Ref<NSURL> webViewInitialLoadURL();
    void beginWebViewInitialLoad();
    void allAppsLinkBarButtonItemAction();
    // The product sheet while it is shown.
    const Ref<SKStoreProductViewController>& storeProductViewController() const { return storeProductViewController_; }

    bool webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>& webView, const Ref<NSURLRequest>& request,
                                                         UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFinishLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFailLoadWithError(const Ref<UIWebView>& webView, const Ref<NSError>& error) override;
    void productViewControllerDidFinish(const Ref<SKStoreProductViewController>& controller) override;

protected:
    KAFOtherApplicationsViewController() = default;

private:
    Ref<KAFConfig> config() const;
    // Whether the request should load in the page; acts on the links it does not load.
    bool decideOnRequest(const Ref<NSURL>& url, UIWebViewNavigationType navigationType);
    void showStoreProduct(long long item, const Ref<NSURL>& url);
    // Opens a link that outside input may open outside the application; logs and drops any other.
    void openOutside(const Ref<NSURL>& url);
    // The link that the setting names, as outside input may use one (the configuration may come from the
    // server); nil when there is none, or, with the refusal as a log line, when it is no such link.
    Ref<NSURL> configuredLink(const char* name, const char* refusal);

    Weak<KAFOtherApplicationsManager> manager_;
    Ref<UIWebView> webView_;
    bool webViewInitialLoadComplete_ = false;
    Ref<UIActivityIndicatorView> webViewInitialLoadSpinner_;
    Ref<SKStoreProductViewController> storeProductViewController_;
    // The address the initial load asked for (its query holds the time of that moment).
    Ref<NSURL> initialLoadURL_;
};
