/*
 * Implements the web-page banner. Set-up reads the page from the kind's own dictionary, and
 * loadView makes the web view on the first view() request and hands it to the page for loading.
 * The web view's delegate calls become the advert's loading events and pass through the page's
 * link policy.
 */
#include "Kestrel/Advert/KWebViewAdvert.h"

#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(KWebViewAdvert)

Ref<NSString> KWebViewAdvert::type() {
    return ns("KAdvertTypeWebView");
}

void KWebViewAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KViewAdvert::initWithDictionary(dictionary);
    page_.readFromDictionary(KAdvertKindDictionary(dictionary, type()), "KWebViewAdvert");
}

KWebViewAdvert::~KWebViewAdvert() {
    // Clearing the delegate means a web view still held elsewhere no longer calls back into this
    // advert.
    if (webView_) webView_->setDelegate({});
}

void KWebViewAdvert::loadView() {
    Ref<KViewAdvertSettings> settings = viewAdvertSettings();
    // A missing size gives a zero-sized web view, which then follows its holder through its
    // autoresizing mask.
    CGSize size = settings->advertViewSize() ? settings->advertViewSize()->CGSizeValue() : CGSizeZero;
    webView_ = UIWebView::webViewWithFrame(CGRectMake(0, 0, size.width, size.height));
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    webView_->setBackgroundColor(settings->advertBackgroundColor() ? settings->advertBackgroundColor()
                                                                   : UIColor::clearColor());
    setView(webView_);
    // The advert becomes the web view's delegate through a weak reference.
    page_.loadInWebView(webView_, self<KAdvert>(), weakSelf<KWebViewAdvert>());
}

bool KWebViewAdvert::webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>&,
                                                                     const Ref<NSURLRequest>& request,
                                                                     UIWebViewNavigationType navigationType) {
    // false means a clicked link never loads inside the banner: with external opening off, it does
    // nothing. The banner passes no dismiss callback, so a dismiss URL is not acted on.
    return page_.shouldStartLoad(*this, request, navigationType, false, nullptr);
}

void KWebViewAdvert::webViewDidStartLoad(const Ref<UIWebView>&) {
    didStartLoading();
}

void KWebViewAdvert::webViewDidFinishLoad(const Ref<UIWebView>&) {
    didFinishLoading();
}

void KWebViewAdvert::webViewDidFailLoadWithError(const Ref<UIWebView>&, const Ref<NSError>& error) {
    didFailToLoadWithError(error);
}
