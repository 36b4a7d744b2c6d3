// The other applications' page: its settings, its view with the web view and the spinner, the initial
// load with the request parameters, and the all-applications link.
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewControllerPrivate.h"

#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsManager.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UINavigationItem.h"

using kaf_other_applications::setting;

K_DEFINE_CLASS(KAFOtherApplicationsViewController)

Ref<NSString> kaf_other_applications::setting(const char* path) {
    // Joins the page's settings prefix and the path with no separator added, so a path must not
    // begin with a dot. For example, "navigationItem.title" gives
    // "KAF.context.components.otherApplicationsManager.otherApplicationsViewController.navigationItem.title".
    return ns(std::string("KAF.context.components.otherApplicationsManager.otherApplicationsViewController.") + path);
}

// The default constructor is protected, so other code builds the page through this method, which
// makes the object and then runs initWithManager on it.
Ref<KAFOtherApplicationsViewController> KAFOtherApplicationsViewController::controllerWithManager(
    const Ref<KAFOtherApplicationsManager>& manager) {
    auto controller = make<KAFOtherApplicationsViewController>();
    controller->initWithManager(manager);
    return controller;
}

void KAFOtherApplicationsViewController::registerMethods() {
    // The name must match, letter for letter, the selector that initWithManager gives the all-apps
    // bar item. The lambda casts the receiver back to this class and returns nil because the
    // action has no result.
    classObject()->addMethod("allAppsLinkBarButtonItemAction", [](NSObject& receiver, const Id&) -> Id {
        static_cast<KAFOtherApplicationsViewController&>(receiver).allAppsLinkBarButtonItemAction();
        return nullptr;
    });
}

// Follows the weakly held manager, then its context, then the context's configuration. It gives
// nil at the first missing link, so every caller checks the result before reading a setting.
Ref<KAFConfig> KAFOtherApplicationsViewController::config() const {
    Ref<KAFOtherApplicationsManager> owner = manager();
    Ref<KAFContext> context = owner ? owner->context() : nullptr;
    return context ? context->config() : nullptr;
}

void KAFOtherApplicationsViewController::initWithManager(const Ref<KAFOtherApplicationsManager>& manager) {
    // The base class is set up before the navigation item is touched below.
    initWithNibName(nullptr, nullptr);
    manager_ = manager;
    Ref<KAFConfig> settings = config();
    // Without a configuration the page keeps the base class's defaults: no title, no right bar
    // item, and the bar settings untouched.
    if (!settings) return;
    // as<NSString> gives nil for a setting that is not text, so such a setting leaves the title
    // empty.
    navigationItem()->setTitle(as<NSString>(settings->settingForKeyPath(setting("navigationItem.title"))));
    // The item is installed only when the switch is on and the configuration yields an item. Its
    // target and action route a tap to the method registered in registerMethods.
    if (settings->BOOLForKeyPath(setting("allAppsLink.enabled"))) {
        Ref<UIBarButtonItem> item = settings->UIBarButtonItemForKeyPath(setting("allAppsLink.barButtonItem"));
        if (item) {
            item->setTarget(self());
            item->setAction(SEL("allAppsLinkBarButtonItemAction"));
            navigationItem()->setRightBarButtonItem(item);
        }
    }
    // The bar settings are checked for presence first, so an absent one keeps the base class's
    // behaviour instead of being read as NO.
    if (settings->hasObjectForKeyPath(setting("navigationControllerNavigationBarHidden"))) {
        setShouldHideNavigationBar(settings->BOOLForKeyPath(setting("navigationControllerNavigationBarHidden")));
    }
    if (settings->hasObjectForKeyPath(setting("navigationControllerToolbarHidden"))) {
        setShouldHideToolbar(settings->BOOLForKeyPath(setting("navigationControllerToolbarHidden")));
    }
}

KAFOtherApplicationsViewController::~KAFOtherApplicationsViewController() {
    // Clears the web view's delegate so that no web view callback reaches this controller once it
    // is gone.
    if (webView_) webView_->setDelegate({});
}

void KAFOtherApplicationsViewController::loadView() {
    // The base view exists first, so its bounds can size the web view. The web view's autoresizing
    // mask then keeps it filling the view, and the spinner's flexible margins keep it centred.
    KAFViewBasicViewController::loadView();
    Ref<KAFConfig> settings = config();
    if (settings && settings->hasObjectForKeyPath(setting("view.backgroundColor"))) {
        view()->setBackgroundColor(settings->UIColorForKeyPath(setting("view.backgroundColor")));
    }
    CGSize size = view()->bounds().size;
    webView()->setFrame(CGRectMake(0, 0, size.width, size.height));
    view()->addSubview(webView());
    // For bounds of 320 by 480 the spinner sits at (160, 240). It is added after the web view, so
    // it is drawn on top of it.
    webViewInitialLoadSpinner()->setCenter(CGPointMake(size.width / 2, size.height / 2));
    view()->addSubview(webViewInitialLoadSpinner());
}

void KAFOtherApplicationsViewController::viewDidLoad() {
    KAFViewBasicViewController::viewDidLoad();
    if (Ref<KAFConfig> settings = config()) {
        // The integers are cast straight into the UIKit enumerations. Each style is set only when
        // its setting is present; otherwise the default stays.
        if (settings->hasObjectForKeyPath(setting("modalTransitionStyle"))) {
            setModalTransitionStyle(UIModalTransitionStyle(settings->intForKeyPath(setting("modalTransitionStyle"))));
        }
        if (settings->hasObjectForKeyPath(setting("modalPresentationStyle"))) {
            setModalPresentationStyle(UIModalPresentationStyle(settings->intForKeyPath(setting("modalPresentationStyle"))));
        }
    }
    // The web view is already in the view, because loadView created it, so the request starts in
    // the page that will be shown.
    beginWebViewInitialLoad();
}

const Ref<UIWebView>& KAFOtherApplicationsViewController::webView() {
    // Each web view setting is applied only when present, so an absent one keeps UIWebView's
    // default. The view stays hidden until webViewDidFinishLoad reveals it.
    if (!webView_) {
        webView_ = UIWebView::webViewWithFrame(CGRectZero);
        webView_->setHidden(true);
        webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        if (Ref<KAFConfig> settings = config()) {
            auto present = [&](const char* path) { return settings->hasObjectForKeyPath(setting(path)); };
            if (present("webView.scalesPageToFit")) webView_->setScalesPageToFit(settings->BOOLForKeyPath(setting("webView.scalesPageToFit")));
            if (present("webView.dataDetectorTypes")) {
                webView_->setDataDetectorTypes(NSUInteger(settings->intForKeyPath(setting("webView.dataDetectorTypes"))));
            }
            if (present("webView.allowsInlineMediaPlayback")) {
                webView_->setAllowsInlineMediaPlayback(settings->BOOLForKeyPath(setting("webView.allowsInlineMediaPlayback")));
            }
            if (present("webView.mediaPlaybackRequiresUserAction")) {
                webView_->setMediaPlaybackRequiresUserAction(
                    settings->BOOLForKeyPath(setting("webView.mediaPlaybackRequiresUserAction")));
            }
        }
        // The delegate is set last, as a weak reference, so the web view does not keep the
        // controller alive.
        webView_->setDelegate(weakSelf<KAFOtherApplicationsViewController>());
    }
    return webView_;
}

const Ref<UIActivityIndicatorView>& KAFOtherApplicationsViewController::webViewInitialLoadSpinner() {
    if (!webViewInitialLoadSpinner_) {
        Ref<KAFConfig> settings = config();
        // The style falls back to 0 when there is no configuration.
        auto style = UIActivityIndicatorViewStyle(
            settings ? settings->intForKeyPath(setting("webViewInitialLoadSpinner.activityIndicatorStyle")) : 0);
        webViewInitialLoadSpinner_ = UIActivityIndicatorView::indicatorWithStyle(style);
        webViewInitialLoadSpinner_->setAutoresizingMask(
            UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
            UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
        // The spinner animates from creation. Only the first finished load stops it.
        webViewInitialLoadSpinner_->startAnimating();
    }
    return webViewInitialLoadSpinner_;
}

Ref<NSURL> KAFOtherApplicationsViewController::webViewInitialLoadURL() {
    Ref<NSURL> page = configuredLink("webView.initialLoad.URL", "The page of other applications is not loaded: only "
                                                                "http, https and the application's own links are");
    Ref<KAFOtherApplicationsManager> owner = manager();
    Ref<KAFContext> context = owner ? owner->context() : nullptr;
    Ref<KAFNetworkManager> network = context ? context->networkManager() : nullptr;
    // With no usable page there is nothing to extend. Without a network manager, the page is
    // returned without the default parameters.
    if (!page || !network) return page;
    Ref<NSString> query = HTTPQueryString(network->newHTTPRequestDefaultContextParameters());
    // The parameters go after the page's own query, before any fragment.
    std::string text = page->absoluteString()->utf8();
    size_t hash = text.find('#');
    std::string fragment = hash == std::string::npos ? std::string() : text.substr(hash);
    text = text.substr(0, hash);
    text += (page->query() ? "&" : "?") + query->utf8() + fragment;
    return NSURL::URLWithString(ns(text));
}

void KAFOtherApplicationsViewController::beginWebViewInitialLoad() {
    KAFLogMethodCall(this, "beginWebViewInitialLoad");
    // The address is stored because decideOnRequest recognises a later request for exactly this
    // address as the page reloading itself. webViewInitialLoadURL builds a new address at each
    // call, so only this stored one matches.
    initialLoadURL_ = webViewInitialLoadURL();
    // With no address nothing is requested, so the web view stays hidden behind the spinner.
    if (initialLoadURL_) webView()->loadRequest(NSURLRequest::requestWithURL(initialLoadURL_));
}

void KAFOtherApplicationsViewController::allAppsLinkBarButtonItemAction() {
    KAFLogMethodCall(this, "allAppsLinkBarButtonItemAction");
    // The link leaves only as the page's own links do.
    Ref<NSURL> url = configuredLink("allAppsLink.URL", "The link to all applications is not opened: only http, https "
                                                       "and the application's own links leave the application");
    // openOutside checks the link again against the rule for outside input before the application
    // lets it leave.
    if (url) openOutside(url);
}

Ref<NSURL> KAFOtherApplicationsViewController::configuredLink(const char* name, const char* refusal) {
    Ref<KAFConfig> settings = config();
    Ref<NSString> keyPath = setting(name);
    // The raw object is read only when the key exists, so an absent setting yields nil without a
    // log line.
    Id link = settings && settings->hasObjectForKeyPath(keyPath) ? settings->objectForKeyPath(keyPath) : nullptr;
    Ref<KAFOtherApplicationsManager> owner = manager();
    Ref<KAFContext> context = owner ? owner->context() : nullptr;
    // Text that names a place in the home is refused before it is made a URL (making one makes its folder).
    Ref<NSURL> url = KOutsideLinkURL(link, context ? context->mainBundle() : nullptr);
    // The refusal is logged only when something was configured but was not accepted as a link. It
    // is logged at level 3, the level used for every refusal in this page.
    if (!url && link) KAFLogMessage(this, ns(refusal), NSArray::array(), ns(3));
    return url;
}

void KAFOtherApplicationsViewController::webViewDidStartLoad(const Ref<UIWebView>&) {}

void KAFOtherApplicationsViewController::webViewDidFinishLoad(const Ref<UIWebView>&) {
    KAFLogMethodCall(this, "webViewDidFinishLoad:");
    // Only the first finished load reveals the web view and stops the spinner. Later loads leave
    // them as they are. The flag also switches decideOnRequest out of its first-load mode.
    if (webViewInitialLoadComplete_) return;
    webViewInitialLoadComplete_ = true;
    webView()->setHidden(false);
    webViewInitialLoadSpinner()->stopAnimating();
}

void KAFOtherApplicationsViewController::webViewDidFailLoadWithError(const Ref<UIWebView>&, const Ref<NSError>& error) {
    KAFLogMethodCall(this, "webView:didFailLoadWithError:");
    // This runs for every failed load, not only the first, so a later failed load also replaces
    // the page with the failure HTML.
    KAFLogMessage(this, NSString::stringWithFormat("The page did not load: %@", error ? error->localizedDescription() : nullptr),
                  NSArray::array(), ns(3));
    Ref<KAFConfig> settings = config();
    if (!settings) return;
    // The failure HTML gets the initial page's link as its base URL, taken from the setting
    // without the default query. When that link is refused, the base is nil and the refusal is
    // logged.
    webView()->loadHTMLStringBaseURL(as<NSString>(settings->settingForKeyPath(setting("webView.initialLoad.failureHTML"))),
                                     configuredLink("webView.initialLoad.URL",
                                                    "The failure text of the page of other applications has no base "
                                                    "URL: only http, https and the application's own links are taken"));
}
