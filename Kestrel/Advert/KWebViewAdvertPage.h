#pragma once
// What the three web-view advert kinds share: the page they show, read from their own settings; the
// making of their web view; and the link policy of their web view's delegate.
//
// The server chooses every link here, so none is loaded in the web view unless its scheme is http or
// https: a "URL" or "baseURL" of another scheme (a file of the device, for one) is refused with a log line
// and the advert's load fails, and so are pages of other schemes that a link leads to. A clicked link
// opens outside the application only when outside input may open it (http, https or one of the
// application's own schemes; KAdvertOpenLinkOutside). The store product URL and the dismiss URL are
// compared with a request's URL by their exact text, whatever their scheme.

#include <functional>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/UIKit/UIWebView.h"

class KAdvert;

class KWebViewAdvertPage {
public:
    // Reads the kind's dictionary ("advert" then the kind's type string): "URL", or else "HTML" with
    // "baseURL" (KInvalidArgumentException naming "<kindName>-fromDictionary:" when neither is there),
    // "shouldOpenClickedURLsInExternalBrowser" (YES when absent), "storeProductURL" and "dismissURL".
    void readFromDictionary(const Ref<NSDictionary>& dictionary, const char* kindName);

    // Sets the web view up as every kind does (the advert as delegate, no scaling, no data detectors,
    // no inline media), loads the page, then asks the advert for its store product sheet. A refused
    // page loads nothing: the advert reports a failed load on the next pass of the run loop.
    void loadInWebView(const Ref<UIWebView>& webView, const Ref<KAdvert>& advert,
                       const Weak<UIWebViewDelegate>& delegate) const;

    // The link policy: YES when the request loads in the web view. dismiss is empty for the banner
    // kind (which has no dismiss URL); clickedLinksLoadInside says whether a clicked link loads in the
    // web view while clicked links do not open outside.
    bool shouldStartLoad(KAdvert& advert, const Ref<NSURLRequest>& request, UIWebViewNavigationType type,
                         bool clickedLinksLoadInside, const std::function<void()>& dismiss) const;

    Ref<NSURL> URL;
    Ref<NSString> HTML;
    Ref<NSURL> baseURL;
    bool shouldOpenClickedURLsInExternalBrowser = true;
    Ref<NSURL> storeProductURL;
    Ref<NSURL> dismissURL;
};

