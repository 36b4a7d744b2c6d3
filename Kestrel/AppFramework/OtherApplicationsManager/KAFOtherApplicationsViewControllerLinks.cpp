// The other applications' page's links: which loads the page keeps, which close it, which open the store
// sheet, and which leave the application.
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewControllerPrivate.h"

#include <string_view>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsManager.h"
#include "Kestrel/AppFramework/UpgradeManager/KAFUpgradeManager.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/UIKit/UIApplication.h"

using kaf_other_applications::setting;

namespace {
const Ref<NSString> kStoreEnabledKeyPath = ns("KAF.context.components.otherApplicationsManager.storeProductViewController.enabled");
constexpr std::string_view kViewSoftwarePath = "/WebObjects/MZStore.woa/wa/viewSoftware";
constexpr std::string_view kAppPath = "/app/id";

bool isWebLink(const Ref<NSURL>& url) {
    Ref<NSString> scheme = url ? url->scheme() : nullptr;
    if (!scheme) return false;
    Ref<NSString> lower = scheme->lowercaseString();
    return lower->isEqualToString("http") || lower->isEqualToString("https");
}

bool sameURL(const Ref<NSURL>& a, const Ref<NSURL>& b) { return a && b && a->absoluteString()->isEqual(b->absoluteString()); }
}  // namespace

long long KAFOtherApplicationsStoreItemIdentifier(const Ref<NSURL>& url) {
    Ref<NSString> host = url ? url->host() : nullptr;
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
    long long identifier = item ? item->longLongValue() : 0;
    return identifier > 0 ? identifier : 0;
}

bool KAFOtherApplicationsViewController::webViewShouldStartLoadWithRequestNavigationType(
    const Ref<UIWebView>&, const Ref<NSURLRequest>& request, UIWebViewNavigationType navigationType) {
    KAFLogMethodCall(this, "webView:shouldStartLoadWithRequest:navigationType:");
    return decideOnRequest(request ? request->URL() : nullptr, navigationType);
}

bool KAFOtherApplicationsViewController::decideOnRequest(const Ref<NSURL>& url, UIWebViewNavigationType navigationType) {
    if (!webViewInitialLoadComplete_) return true;
    Ref<KAFConfig> settings = config();
    if (!settings || !url) return true;
    if (settings->hasObjectForKeyPath(setting("webView.dismissViewControllerURL"))) {
        Ref<NSURL> dismiss = settings->NSURLForKeyPath(setting("webView.dismissViewControllerURL"));
        if (sameURL(url, dismiss)) {
            if (Ref<KAFOtherApplicationsManager> owner = manager()) owner->dismissOtherApplicationsViewController();
            return false;
        }
    }
    if (sameURL(url, initialLoadURL_)) return true;
    if (settings->BOOLForKeyPath(kStoreEnabledKeyPath) && url->host() &&
        url->host()->lowercaseString()->isEqualToString(KAFStoreWebHost)) {
        long long item = KAFOtherApplicationsStoreItemIdentifier(url);
        if (item <= 0) return true;
        showStoreProduct(item, url);
        return false;
    }
    switch (navigationType) {
        case UIWebViewNavigationTypeLinkClicked:
        case UIWebViewNavigationTypeFormSubmitted:
        case UIWebViewNavigationTypeOther:
            openOutside(url);
            return false;
        default:
            return true;
    }
}

void KAFOtherApplicationsViewController::showStoreProduct(long long item, const Ref<NSURL>& url) {
    storeProductViewController_ = SKStoreProductViewController::controller();
    storeProductViewController_->setDelegate(weakSelf<KAFOtherApplicationsViewController>());
    Weak<KAFOtherApplicationsViewController> weak = weakSelf<KAFOtherApplicationsViewController>();
    auto parameters = NSMutableDictionary::dictionary();
    parameters->setObjectForKey(ns(item), SKStoreProductParameterITunesItemIdentifier);
    storeProductViewController_->loadProductWithParameters(parameters, [weak, url](bool result, const Ref<NSError>&) {
        auto me = weak.lock();
        if (me && !result) me->openOutside(url);
    });
    presentViewController(storeProductViewController_, true, nullptr);
}

void KAFOtherApplicationsViewController::openOutside(const Ref<NSURL>& url) {
    if (!isWebLink(url)) {
        KAFLogMessage(this,
                      NSString::stringWithFormat("The page's link %@ is not opened: only http and https links leave the application", url),
                      nullptr, ns(3));
        return;
    }
    openURLQuitApplication(UIApplication::sharedApplication(), url, false);
}

void KAFOtherApplicationsViewController::productViewControllerDidFinish(const Ref<SKStoreProductViewController>&) {
    KAFLogMethodCall(this, "productViewControllerDidFinish:");
    Weak<KAFOtherApplicationsViewController> weak = weakSelf<KAFOtherApplicationsViewController>();
    dismissViewControllerAnimated(true, [weak] {
        if (auto me = weak.lock()) me->storeProductViewController_ = nullptr;
    });
}
