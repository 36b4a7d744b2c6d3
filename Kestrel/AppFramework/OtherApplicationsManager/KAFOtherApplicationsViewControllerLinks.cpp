// The other applications' page's links: which loads the page keeps, which close it, which open the store
// sheet, and which leave the application.
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewControllerPrivate.h"

#include <string_view>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsManager.h"
#include "Kestrel/AppFramework/UpgradeManager/KAFUpgradeManager.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/UIKit/UIApplication.h"

using kaf_other_applications::setting;

namespace {
// This switch sits under the manager's key path, not under the page's settings prefix, so
// setting() cannot build it.
const Ref<NSString> kStoreEnabledKeyPath = ns("KAF.context.components.otherApplicationsManager.storeProductViewController.enabled");
constexpr std::string_view kViewSoftwarePath = "/WebObjects/MZStore.woa/wa/viewSoftware";
constexpr std::string_view kAppPath = "/app/id";

// YES when the link loads in the page: only a web page does, never a file of the device nor a script.
bool loadsInPage(const NSObject* page, const Ref<NSURL>& url) {
    // The scheme is lowercased, so "HTTPS" counts. A nil URL, or one with no scheme, is refused
    // and logged.
    Ref<NSString> scheme = url && url->scheme() ? url->scheme()->lowercaseString() : nullptr;
    if (scheme && (scheme->isEqualToString("http") || scheme->isEqualToString("https"))) return true;
    KAFLogMessage(page, NSString::stringWithFormat("The page's link %@ is not loaded: only http and https pages load", NSLogDescription(url)),
                  NSArray::array(), ns(3));
    return false;
}

bool sameURL(const Ref<NSURL>& a, const Ref<NSURL>& b) { return a && b && a->absoluteString()->isEqual(b->absoluteString()); }
}  // namespace

long long KAFOtherApplicationsStoreItemIdentifier(const Ref<NSURL>& url) {
    Ref<NSString> host = url ? url->host() : nullptr;
    // The host is compared in lower case, so "Apps.Example" and "apps.example" name the same host.
    if (!host || !host->lowercaseString()->isEqualToString(KAFStoreWebHost)) return 0;
    Ref<NSString> path = url->path();
    if (!path) return 0;
    Ref<NSString> item;
    if (path->hasPrefix(kViewSoftwarePath)) {
        Ref<NSDictionary> query = url->query() ? HTTPQueryDictionary(url->query(), true) : nullptr;
        item = query ? as<NSString>(query->objectForKey("id")) : nullptr;
    } else if (path->hasPrefix(kAppPath)) {
        item = path->substringFromIndex(kAppPath.size());
    }
    // longLongValue reads the leading digits. For example, "/app/id123" gives 123, "?id=456" on
    // the viewSoftware path gives 456, and "/app/id0" or a missing "id" gives 0.
    long long identifier = item ? item->longLongValue() : 0;
    return identifier > 0 ? identifier : 0;
}

bool KAFOtherApplicationsViewController::webViewShouldStartLoadWithRequestNavigationType(
    const Ref<UIWebView>&, const Ref<NSURLRequest>& request, UIWebViewNavigationType navigationType) {
    KAFLogMethodCall(this, "webView:shouldStartLoadWithRequest:navigationType:");
    return decideOnRequest(request ? request->URL() : nullptr, navigationType);
}

// The page and its links come from the server: what loads in the page is a web page, and what leaves the
// application is a link that outside input may open.
bool KAFOtherApplicationsViewController::decideOnRequest(const Ref<NSURL>& url, UIWebViewNavigationType navigationType) {
    // Until the first load ends, each request, the initial one included, is judged only by its
    // scheme.
    if (!webViewInitialLoadComplete_) return loadsInPage(this, url);
    Ref<KAFConfig> settings = config();
    if (!settings || !url) return loadsInPage(this, url);
    // The dismiss link is checked before the initial address, so a dismiss link equal to that
    // address closes the page rather than reloading it.
    if (settings->hasObjectForKeyPath(setting("webView.dismissViewControllerURL"))) {
        Ref<NSURL> dismiss = settings->NSURLForKeyPath(setting("webView.dismissViewControllerURL"));
        if (sameURL(url, dismiss)) {
            if (Ref<KAFOtherApplicationsManager> owner = manager()) owner->dismissOtherApplicationsViewController();
            return false;
        }
    }
    if (sameURL(url, initialLoadURL_)) return loadsInPage(this, url);
    // Store links are taken over only while the switch is on. A store-host link with no item
    // identifier loads in the page when its scheme allows.
    if (settings->BOOLForKeyPath(kStoreEnabledKeyPath) && url->host() &&
        url->host()->lowercaseString()->isEqualToString(KAFStoreWebHost)) {
        long long item = KAFOtherApplicationsStoreItemIdentifier(url);
        if (item <= 0) return loadsInPage(this, url);
        showStoreProduct(item, url);
        return false;
    }
    // Clicked links, form submissions and navigations of type Other leave the page. Back, forward,
    // reload and resubmission stay in the page, subject to the scheme check.
    switch (navigationType) {
        case UIWebViewNavigationTypeLinkClicked:
        case UIWebViewNavigationTypeFormSubmitted:
        case UIWebViewNavigationTypeOther:
            openOutside(url);
            return false;
        default:
            return loadsInPage(this, url);
    }
}

void KAFOtherApplicationsViewController::showStoreProduct(long long item, const Ref<NSURL>& url) {
    // The sheet is kept in this field, replacing any earlier one, until
    // productViewControllerDidFinish clears it.
    storeProductViewController_ = SKStoreProductViewController::controller();
    storeProductViewController_->setDelegate(weakSelf<KAFOtherApplicationsViewController>());
    Weak<KAFOtherApplicationsViewController> weak = weakSelf<KAFOtherApplicationsViewController>();
    auto parameters = NSMutableDictionary::dictionary();
    parameters->setObjectForKey(ns(item), SKStoreProductParameterITunesItemIdentifier);
    // The sheet is presented while the product is still loading. When loading fails, the link goes
    // through openOutside with its checks. The weak capture keeps the callback from holding the
    // controller.
    storeProductViewController_->loadProductWithParameters(parameters, [weak, url](bool result, const Ref<NSError>&) {
        auto me = weak.lock();
        if (me && !result) me->openOutside(url);
    });
    presentViewController(storeProductViewController_, true, nullptr);
}

void KAFOtherApplicationsViewController::openOutside(const Ref<NSURL>& url) {
    Ref<KAFOtherApplicationsManager> owner = manager();
    Ref<KAFContext> context = owner ? owner->context() : nullptr;
    // The main bundle supplies the application's own schemes. Without a context it is nil, and the
    // check is made without them.
    if (!KOutsideInputMayOpenURL(url, context ? context->mainBundle() : nullptr)) {
        KAFLogMessage(this,
                      NSString::stringWithFormat("The page's link %@ is not opened: only http, https and the application's "
                                                 "own links leave the application",
                                                 NSLogDescription(url)),
                      NSArray::array(), ns(3));
        return;
    }
    openURLQuitApplication(UIApplication::sharedApplication(), url, false);
}

void KAFOtherApplicationsViewController::productViewControllerDidFinish(const Ref<SKStoreProductViewController>&) {
    KAFLogMethodCall(this, "productViewControllerDidFinish:");
    Weak<KAFOtherApplicationsViewController> weak = weakSelf<KAFOtherApplicationsViewController>();
    // The field is cleared only after the dismissal finishes, and only while the controller still
    // exists.
    dismissViewControllerAnimated(true, [weak] {
        if (auto me = weak.lock()) me->storeProductViewController_ = nullptr;
    });
}
