#pragma once
// A modal advert that shows a web page filling a view controller, inside a navigation controller with a
// cancel button, presented by the advert's containing controller. An animated presentation or dismissal
// reports its end 0.4 seconds later; one without animation at once.
//
// Settings ("advert" then "KAdvertTypeWebViewViewControllerModal"): the page keys, "backgroundColor"
// (clear), "transitionStyle" and "presentationStyle" (0), "navigationBarHidden" (NO),
// "navigationBarTintColor", "navigationItemCancelButtonTitle" ("Cancel") and "navigationItemTitle". The
// dismiss URL closes the advert; with "shouldOpenClickedURLsInExternalBrowser" off, clicked links do
// nothing.

#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KWebViewAdvertPage.h"

class KWebViewViewControllerModalAdvert : public KModalAdvert, public UIWebViewDelegate {
    K_CLASS(KWebViewViewControllerModalAdvert, KModalAdvert)
    static Ref<NSString> type();
    static constexpr NSTimeInterval kPresentationEndDelay = 0.4;

    // KInvalidArgumentException when the settings give neither "URL" nor "HTML" with "baseURL".
    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    ~KWebViewViewControllerModalAdvert() override;

    // Each made on first request; the web view starts loading when made.
    Ref<UIWebView> webView();
    Ref<UIViewController> viewController();

    void prepareToPresent() override;
    // Asserts "Not loaded, cannot present" before the first finished load.
    void present(bool animated) override;
    void dismiss(bool animated) override;
    void didPresentAnimated();
    void didDismissAnimated();
    // The cancel button's action.
    void navigationItemLeftBarButtonItemSelector();

    const Ref<UIColor>& backgroundColor() const { return backgroundColor_; }
    const KWebViewAdvertPage& page() const { return page_; }
    // The navigation controller's modal transition and presentation styles, as the platform numbers them.
    int transitionStyle() const { return transitionStyle_; }
    int presentationStyle() const { return presentationStyle_; }
    bool navigationBarHidden() const { return navigationBarHidden_; }
    const Ref<UIColor>& navigationBarTintColor() const { return navigationBarTintColor_; }
    const Ref<NSString>& navigationItemCancelButtonTitle() const { return navigationItemCancelButtonTitle_; }
    const Ref<NSString>& navigationItemTitle() const { return navigationItemTitle_; }

    bool webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>& webView, const Ref<NSURLRequest>& request,
                                                         UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFinishLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFailLoadWithError(const Ref<UIWebView>& webView, const Ref<NSError>& error) override;

  protected:
    KWebViewViewControllerModalAdvert() = default;

  private:
    // A one-shot timer on the main run loop; like the platform's timers it keeps the advert until it fires.
    void afterPresentationEndDelay(void (KWebViewViewControllerModalAdvert::*action)());

    Ref<UIColor> backgroundColor_;
    KWebViewAdvertPage page_;
    int transitionStyle_ = 0;
    int presentationStyle_ = 0;
    bool navigationBarHidden_ = false;
    Ref<UIColor> navigationBarTintColor_;
    Ref<NSString> navigationItemCancelButtonTitle_;
    Ref<NSString> navigationItemTitle_;
    Ref<UIWebView> webView_;
    Ref<UIViewController> viewController_;
};
