/*
 * Holds the page settings shared by the web-view adverts and applies them. readFromDictionary
 * fills the public fields once at set-up, loadInWebView configures and loads a web view from them,
 * and shouldStartLoad judges each later request against the same fields. The advert is passed in
 * to report failures, show the store sheet and open links outside.
 */
#include "Kestrel/Advert/KWebViewAdvertPage.h"

#include <string>

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/Foundation/URLFetch.h"

// "URL" wins. "HTML" and "baseURL" are read only when there is no URL, and then both are required.
void KWebViewAdvertPage::readFromDictionary(const Ref<NSDictionary>& dictionary, const char* kindName) {
    URL = KAdvertKindValue<NSURL>(dictionary, "URL", KDictionaryValueTypeNSURL);
    if (!URL) {
        // "HTML" is read straight from the dictionary, so a value that is not a string counts as
        // absent.
        HTML = dictionary ? as<NSString>(dictionary->objectForKey("HTML")) : nullptr;
        baseURL = KAdvertKindValue<NSURL>(dictionary, "baseURL", KDictionaryValueTypeNSURL);
        if (!HTML || !baseURL) {
            KInvalidArgumentException::exceptionWithReason(
                NSString::stringWithFormat("Either advert.URL OR advert.HTML with advert.baseURL must be specified in "
                                           "the dictionary passed to %s-fromDictionary:",
                                           kindName),
                nullptr)
                .raise();
        }
    }
    shouldOpenClickedURLsInExternalBrowser = KAdvertKindBool(dictionary, "shouldOpenClickedURLsInExternalBrowser", true);
    storeProductURL = KAdvertKindValue<NSURL>(dictionary, "storeProductURL", KDictionaryValueTypeNSURL);
    dismissURL = KAdvertKindValue<NSURL>(dictionary, "dismissURL", KDictionaryValueTypeNSURL);
}

void KWebViewAdvertPage::loadInWebView(const Ref<UIWebView>& webView, const Ref<KAdvert>& advert,
                                       const Weak<UIWebViewDelegate>& delegate) const {
    // The delegate is set before loading starts, so the first load events reach the advert.
    webView->setDelegate(delegate);
    webView->setScalesPageToFit(false);
    webView->setDataDetectorTypes(UIDataDetectorTypeNone);
    webView->setAllowsInlineMediaPlayback(false);
    // The scheme checked is the URL's own, or baseURL's for an HTML page. An HTML page with a file
    // baseURL is therefore refused even though its text is inline.
    const Ref<NSURL>& page = URL ? URL : baseURL;
    if (KAdvertIsAllowedLink(page)) {
        if (URL) {
            webView->loadRequest(NSURLRequest::requestWithURL(URL));
        } else {
            webView->loadHTMLStringBaseURL(HTML, baseURL);
        }
    } else {
        NSLog("%@: refused to load a page of the scheme \"%@\" (only http and https pages load)", advert->className(),
              NSLogDescription(page ? page->scheme() : nullptr));
        Weak<KAdvert> weak = advert;
        Ref<NSError> error = NSError::errorWithDomain(
            NSURLErrorDomain, NSURLErrorUnsupportedURL,
            NSError::userInfoWithDescription(ns("Only http and https pages load in an advert")));
        // Posting the failure lets loadInWebView and its caller return first; the weak capture
        // skips an advert released meanwhile.
        NSRunLoop::mainRunLoop()->performBlock([weak, error] {
            if (Ref<KAdvert> me = weak.lock()) me->didFailToLoadWithError(error);
        });
    }
    // The store sheet is requested whether the page loaded or was refused.
    advert->storeProductViewController();
}

bool KWebViewAdvertPage::shouldStartLoad(KAdvert& advert, const Ref<NSURLRequest>& request,
                                         UIWebViewNavigationType type, bool clickedLinksLoadInside,
                                         const std::function<void()>& dismiss) const {
    Ref<NSURL> url = request ? request->URL() : nullptr;
    // A missing request or URL is refused without a log line.
    if (!url) return false;
    auto sameText = [&url](const Ref<NSURL>& other) {
        return other && other->absoluteString()->isEqualToString(url->absoluteString());
    };
    // The store product URL is taken over only when the sheet can be presented; otherwise the
    // request falls through to the ordinary rules below.
    if (advert.canPresentStoreProductViewController() && sameText(storeProductURL)) {
        advert.presentStoreProductViewController(true, nullptr);
        return false;
    }
    // A dismiss URL counts only when the caller passed a dismiss action.
    if (dismiss && sameText(dismissURL)) {
        dismiss();
        return false;
    }
    // Non-click navigations load inside when their scheme is allowed. So do clicked links, but
    // only when external opening is off and the caller lets them load inside. For example, with
    // external opening off, a click loads in the modal (true) but not in the banner (false).
    if (type != UIWebViewNavigationTypeLinkClicked || (!shouldOpenClickedURLsInExternalBrowser && clickedLinksLoadInside)) {
        if (KAdvertIsAllowedLink(url)) return true;
        NSLog("%@: refused to load a page of the scheme \"%@\" (only http and https pages load)", advert.className(),
              NSLogDescription(url->scheme()));
        return false;
    }
    // Every clicked link that reaches this point is kept out of the web view, whether or not it
    // opens outside.
    if (shouldOpenClickedURLsInExternalBrowser) KAdvertOpenLinkOutside(advert, url);
    return false;
}
