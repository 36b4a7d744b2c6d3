#pragma once
// A banner that shows a web page: its view is a web view of the settings' "advertViewSize" (zero when
// absent) on "advertBackgroundColor" (clear when absent), loading the page of its own settings ("advert"
// then "KAdvertTypeWebView": "URL", or "HTML" with "baseURL"). Its loading events are the web view's.
// Links: the store product URL shows the product sheet once it has loaded; a clicked link opens outside
// the application when "shouldOpenClickedURLsInExternalBrowser" (YES by default) is on, and does
// nothing when it is off; other navigations load in the banner.

#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/Advert/KWebViewAdvertPage.h"

class KWebViewAdvert : public KViewAdvert, public UIWebViewDelegate {
    K_CLASS(KWebViewAdvert, KViewAdvert)
    static Ref<NSString> type();

    // KInvalidArgumentException when the settings give neither "URL" nor "HTML" with "baseURL".
    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    ~KWebViewAdvert() override;
    // The advert's view once made; nil before (asking does not make it).
    const Ref<UIWebView>& webView() const { return webView_; }
    const KWebViewAdvertPage& page() const { return page_; }
    void loadView() override;

    bool webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>& webView, const Ref<NSURLRequest>& request,
                                                         UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFinishLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFailLoadWithError(const Ref<UIWebView>& webView, const Ref<NSError>& error) override;

  protected:
    KWebViewAdvert() = default;

  private:
    KWebViewAdvertPage page_;
    Ref<UIWebView> webView_;
};
