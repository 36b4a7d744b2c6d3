#pragma once
// A modal advert that shows a web page of a fixed "size" centred over a dimming mask that covers the
// containing view (the containing controller's view, else the key window), with a close cross on the
// page's top-left corner. Presenting animated fades the mask in and zooms the page from a hundredth to
// full size over 0.75 seconds (the cross appears at the end); dismissing animated does the reverse. A
// request to present or dismiss animated while such an animation runs is ignored.
//
// Settings ("advert" then "KAdvertTypeWebViewModal"): the page keys, "size" (zero when absent, or when a
// side is not a finite number from 0 to KAdvertMaximumViewDimension points), "maskViewBackgroundColor"
// (black at alpha 0.7), "webViewBackgroundColor" (clear), "shouldDismissOnMaskViewTouch" (YES),
// "shouldShowDissmissCrossView" (YES). The dismiss URL closes the advert; with
// "shouldOpenClickedURLsInExternalBrowser" off, clicked links load in the page.

#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KWebViewAdvertPage.h"
#include "Platform/UIKit/UIView.h"

class KRemoveViewCrossView;

class KWebViewModalAdvert : public KModalAdvert, public UIWebViewDelegate, public UIViewAnimationDelegate {
    K_CLASS(KWebViewModalAdvert, KModalAdvert)
    static Ref<NSString> type();
    static constexpr NSTimeInterval kAnimationDuration = 0.75;

    // KInvalidArgumentException when the settings give neither "URL" nor "HTML" with "baseURL".
    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    ~KWebViewModalAdvert() override;

    // Each made on first request; the web view starts loading when made.
    Ref<UIButton> maskView();
    Ref<UIWebView> webView();
    Ref<KRemoveViewCrossView> dismissCrossView();
    Ref<UIView> containingView() const;

    void prepareToPresent() override;
    // Asserts "Not loaded, cannot present" before the first finished load.
    void present(bool animated) override;
    void dismiss(bool animated) override;

    void presentAnimationWillStart();
    void presentAnimationDidStop();
    void dismissAnimationWillStart();
    void dismissAnimationDidStop();
    void maskViewTouchUpInside(const Id& sender);
    void dismissCrossViewButtonTouchUpInside(const Id& sender);

    CGSize size() const { return size_; }
    const Ref<UIColor>& maskViewBackgroundColor() const { return maskViewBackgroundColor_; }
    const Ref<UIColor>& webViewBackgroundColor() const { return webViewBackgroundColor_; }
    bool shouldDismissOnMaskViewTouch() const { return shouldDismissOnMaskViewTouch_; }
    bool shouldShowDissmissCrossView() const { return shouldShowDissmissCrossView_; }
    const KWebViewAdvertPage& page() const { return page_; }
    bool animationLock() const { return animationLock_; }

    bool webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>& webView, const Ref<NSURLRequest>& request,
                                                         UIWebViewNavigationType navigationType) override;
    void webViewDidStartLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFinishLoad(const Ref<UIWebView>& webView) override;
    void webViewDidFailLoadWithError(const Ref<UIWebView>& webView, const Ref<NSError>& error) override;

    // The view animations' delegate: the present and dismiss animations' will-start and did-stop.
    void animationWillStart(const Ref<NSString>& animationID, const Id& context) override;
    void animationDidStop(const Ref<NSString>& animationID, const Ref<NSNumber>& finished, const Id& context) override;

  protected:
    KWebViewModalAdvert() = default;

  private:
    void beginAnimation(const char* animationID);

    CGSize size_ = CGSizeZero;
    Ref<UIColor> maskViewBackgroundColor_;
    Ref<UIColor> webViewBackgroundColor_;
    KWebViewAdvertPage page_;
    bool shouldDismissOnMaskViewTouch_ = true;
    bool shouldShowDissmissCrossView_ = true;
    Ref<UIButton> maskView_;
    Ref<UIWebView> webView_;
    Ref<KRemoveViewCrossView> dismissCrossView_;
    bool animationLock_ = false;
};
