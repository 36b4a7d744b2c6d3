/*
 * Builds and drives a modal advert whose web page fills a plain view controller, wrapped at each
 * presentation in a new navigation controller with a cancel button. The settings are read once in
 * initWithDictionary, while webView and viewController are built lazily and cached;
 * prepareToPresent forces both, so loading starts before present checks for a finished first load.
 * Present and dismiss put the base class's will and did steps around the containing controller's
 * own call, and an animated call reports its did step from a timer after kPresentationEndDelay.
 * The web view's delegate callbacks become the base class's loading reports, and the page object
 * decides which navigations go ahead.
 */
#include "Kestrel/Advert/KWebViewViewControllerModalAdvert.h"

#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"

K_DEFINE_CLASS(KWebViewViewControllerModalAdvert)

namespace {
// Accepts an integer given either as a number or as a string, so 2 and "2" both give 2. A missing
// dictionary, a missing key or a value of any other class gives 0, which is also the default for
// both styles.
int integerForKey(const Ref<NSDictionary>& dictionary, const char* key) {
    Id value = dictionary ? dictionary->objectForKey(key) : nullptr;
    if (auto number = as<NSNumber>(value)) return number->intValue();
    if (auto text = as<NSString>(value)) return text->intValue();
    return 0;
}
}  // namespace

Ref<NSString> KWebViewViewControllerModalAdvert::type() {
    return ns("KAdvertTypeWebViewViewControllerModal");
}

// The base class reads its settings first. This type's keys then come from the sub-dictionary that
// KAdvertKindDictionary picks for type(); if that is null, every key below falls back to its
// default.
void KWebViewViewControllerModalAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KModalAdvert::initWithDictionary(dictionary);
    Ref<NSDictionary> own = KAdvertKindDictionary(dictionary, type());
    page_.readFromDictionary(own, "KWebViewViewControllerModalAdvert");
    backgroundColor_ = KAdvertKindValue<UIColor>(own, "backgroundColor", KDictionaryValueTypeUIColor);
    if (!backgroundColor_) backgroundColor_ = UIColor::clearColor();
    transitionStyle_ = integerForKey(own, "transitionStyle");
    presentationStyle_ = integerForKey(own, "presentationStyle");
    navigationBarHidden_ = KAdvertKindBool(own, "navigationBarHidden", false);
    navigationBarTintColor_ = KAdvertKindValue<UIColor>(own, "navigationBarTintColor", KDictionaryValueTypeUIColor);
    // A value that is not a string counts as absent. Only the cancel title has a fallback, so a
    // missing navigationItemTitle leaves the title null.
    navigationItemCancelButtonTitle_ = own ? as<NSString>(own->objectForKey("navigationItemCancelButtonTitle")) : nullptr;
    if (!navigationItemCancelButtonTitle_) navigationItemCancelButtonTitle_ = ns("Cancel");
    navigationItemTitle_ = own ? as<NSString>(own->objectForKey("navigationItemTitle")) : nullptr;
}

KWebViewViewControllerModalAdvert::~KWebViewViewControllerModalAdvert() {
    // Clears the delegate link from the web view, so that no later load callback reaches this
    // destroyed advert.
    if (webView_) webView_->setDelegate({});
}

Ref<UIWebView> KWebViewViewControllerModalAdvert::webView() {
    if (webView_) return webView_;
    // Starts with a zero frame. viewController sizes it to its view, and the autoresizing mask
    // keeps it filling that view afterwards.
    webView_ = UIWebView::webViewWithFrame(CGRectZero);
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    webView_->setOpaque(true);
    webView_->setBackgroundColor(backgroundColor_);
    // Loading begins here, so the first call to webView starts the request, not presentation. The
    // page gets only a weak reference to the advert.
    Ref<UIWebView> made = webView_;
    page_.loadInWebView(made, self<KAdvert>(), weakSelf<KWebViewViewControllerModalAdvert>());
    return made;
}

Ref<UIViewController> KWebViewViewControllerModalAdvert::viewController() {
    if (viewController_) return viewController_;
    // Built once; later calls return the same controller, so its navigation item and web page are
    // set up only the first time.
    viewController_ = UIViewController::controller();
    Ref<UINavigationItem> item = viewController_->navigationItem();
    item->setTitle(navigationItemTitle_);
    Ref<UIBarButtonItem> cancel = UIBarButtonItem::itemWithTitle(navigationItemCancelButtonTitle_,
                                                                 UIBarButtonItemStyleBordered, nullptr,
                                                                 SEL("navigationItemLeftBarButtonItemSelector"));
    // The handler holds the advert weakly, so the button does not keep it alive, and a tap after
    // the advert is gone does nothing.
    Weak<KWebViewViewControllerModalAdvert> weak = weakSelf<KWebViewViewControllerModalAdvert>();
    cancel->setHandler([weak](const Ref<UIBarButtonItem>&) {
        if (Ref<KWebViewViewControllerModalAdvert> me = weak.lock()) me->navigationItemLeftBarButtonItemSelector();
    });
    item->setLeftBarButtonItem(cancel);
    Ref<UIView> view = viewController_->view();
    Ref<UIWebView> page = webView();
    // Sized to the view's frame as it stands now; later size changes are followed through the
    // autoresizing mask set in webView.
    page->setFrame(CGRectMake(0, 0, view->frame().size.width, view->frame().size.height));
    view->addSubview(page);
    return viewController_;
}

void KWebViewViewControllerModalAdvert::prepareToPresent() {
    // Building the controller also starts the load that present's assertion waits for.
    viewController();
}

void KWebViewViewControllerModalAdvert::present(bool animated) {
    K_ASSERT(didFinishLoadingFirstTime(), "Not loaded, cannot present");
    // A new navigation controller is made around the cached view controller each time. The integer
    // styles are cast as they stand, so their values follow the platform's numbering.
    Ref<UINavigationController> navigation = UINavigationController::controllerWithRootViewController(viewController());
    navigation->setNavigationBarHidden(navigationBarHidden_);
    navigation->navigationBar()->setTintColor(navigationBarTintColor_);
    navigation->setModalTransitionStyle(static_cast<UIModalTransitionStyle>(transitionStyle_));
    navigation->setModalPresentationStyle(static_cast<UIModalPresentationStyle>(presentationStyle_));
    // willPresent and the later didPresent are reported even when there is no containing
    // controller and nothing is shown.
    willPresent(animated);
    if (Ref<UIViewController> containing = containingViewController()) {
        containing->presentViewController(navigation, animated, [] {});
    }
    // The presentation's completion block is empty. An animated presentation reports didPresent
    // after the fixed delay instead of from that block.
    if (animated) {
        afterPresentationEndDelay(&KWebViewViewControllerModalAdvert::didPresentAnimated);
    } else {
        didPresent(false);
    }
}

void KWebViewViewControllerModalAdvert::dismiss(bool animated) {
    // Mirrors present: willDismiss first, then the containing controller dismisses what it
    // presents, then didDismiss either at once or after the delay.
    willDismiss(animated);
    if (Ref<UIViewController> containing = containingViewController()) {
        containing->dismissViewControllerAnimated(animated, [] {});
    }
    if (animated) {
        afterPresentationEndDelay(&KWebViewViewControllerModalAdvert::didDismissAnimated);
    } else {
        didDismiss(false);
    }
}

// Takes a member pointer so that one timer helper can serve both didPresentAnimated and
// didDismissAnimated.
void KWebViewViewControllerModalAdvert::afterPresentationEndDelay(void (KWebViewViewControllerModalAdvert::*action)()) {
    Ref<KWebViewViewControllerModalAdvert> me = self<KWebViewViewControllerModalAdvert>();
    NSTimer::scheduledTimerWithTimeInterval(kPresentationEndDelay, false,
                                            [me, action](const Ref<NSTimer>&) { ((*me).*action)(); });
}

void KWebViewViewControllerModalAdvert::didPresentAnimated() {
    didPresent(true);
}

void KWebViewViewControllerModalAdvert::didDismissAnimated() {
    didDismiss(true);
}

void KWebViewViewControllerModalAdvert::navigationItemLeftBarButtonItemSelector() {
    // The cancel button always dismisses with animation, which is the same path the dismiss URL
    // takes.
    dismiss(true);
}

bool KWebViewViewControllerModalAdvert::webViewShouldStartLoadWithRequestNavigationType(
    const Ref<UIWebView>&, const Ref<NSURLRequest>& request, UIWebViewNavigationType navigationType) {
    Weak<KWebViewViewControllerModalAdvert> weak = weakSelf<KWebViewViewControllerModalAdvert>();
    // The page decides whether this load goes ahead, and it calls the block when it meets the
    // dismiss URL. The block holds the advert weakly and dismisses it with animation only if it
    // still exists.
    return page_.shouldStartLoad(*this, request, navigationType, false, [weak] {
        if (Ref<KWebViewViewControllerModalAdvert> me = weak.lock()) me->dismiss(true);
    });
}

// The web view's load events are passed unchanged to the base class's loading reports; the
// finished load is what present's assertion needs.
void KWebViewViewControllerModalAdvert::webViewDidStartLoad(const Ref<UIWebView>&) {
    didStartLoading();
}

void KWebViewViewControllerModalAdvert::webViewDidFinishLoad(const Ref<UIWebView>&) {
    didFinishLoading();
}

void KWebViewViewControllerModalAdvert::webViewDidFailLoadWithError(const Ref<UIWebView>&, const Ref<NSError>& error) {
    didFailToLoadWithError(error);
}
