/*
 * Shows a web page as a modal advert over the containing view. The page, size and colours are read
 * at set-up. Making the web view, through prepareToPresent or any later request, starts loading,
 * and present needs that load to have finished. The mask button holds the centred web view and the
 * dismiss cross. Presenting adds the mask to the container, and dismissing removes it again.
 * Animated presents and dismisses share animationLock_ and report their will/did events from
 * UIView animation callbacks chosen by animation ID.
 */
#include "Kestrel/Advert/KWebViewModalAdvert.h"

#include <string>

#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Advert/KAdvertSettingsReading.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KRemoveViewCrossView.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KWebViewModalAdvert)

namespace {
// The scale of the page at the start of an animated present and at the end of an animated dismiss.
constexpr CGFloat kZoomedOut = 0.01;
}

Ref<NSString> KWebViewModalAdvert::type() {
    return ns("KAdvertTypeWebViewModal");
}

void KWebViewModalAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KModalAdvert::initWithDictionary(dictionary);
    // Every setting below comes from the kind's own dictionary, not the top level.
    Ref<NSDictionary> own = KAdvertKindDictionary(dictionary, type());
    page_.readFromDictionary(own, "KWebViewModalAdvert");
    Ref<NSValue> size = KAdvertSettingsReading::size(own, "size", "KWebViewModalAdvert");
    // A missing or rejected size gives a zero-sized page.
    size_ = size ? size->CGSizeValue() : CGSizeZero;
    maskViewBackgroundColor_ = KAdvertKindValue<UIColor>(own, "maskViewBackgroundColor", KDictionaryValueTypeUIColor);
    // The default mask is black at 70% opacity.
    if (!maskViewBackgroundColor_) maskViewBackgroundColor_ = UIColor::colorWithWhite(0, 0.7);
    webViewBackgroundColor_ = KAdvertKindValue<UIColor>(own, "webViewBackgroundColor", KDictionaryValueTypeUIColor);
    if (!webViewBackgroundColor_) webViewBackgroundColor_ = UIColor::clearColor();
    // Both switches are on when absent.
    shouldDismissOnMaskViewTouch_ = KAdvertKindBool(own, "shouldDismissOnMaskViewTouch", true);
    shouldShowDissmissCrossView_ = KAdvertKindBool(own, "shouldShowDissmissCrossView", true);
}

KWebViewModalAdvert::~KWebViewModalAdvert() {
    // Clearing the delegate means a web view still held elsewhere no longer calls back into this
    // advert.
    if (webView_) webView_->setDelegate({});
}

// The mask is made once, as a full-area button whose frame present sets. It holds the web view,
// and the cross when that is enabled, and a touch on the mask itself goes to
// maskViewTouchUpInside.
Ref<UIButton> KWebViewModalAdvert::maskView() {
    if (maskView_) return maskView_;
    maskView_ = UIButton::buttonWithType(UIButtonTypeCustom);
    maskView_->setFrame(CGRectZero);
    maskView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    maskView_->setBackgroundColor(maskViewBackgroundColor_);
    maskView_->addTarget(self<KWebViewModalAdvert>(), &KWebViewModalAdvert::maskViewTouchUpInside,
                         SEL("maskViewTouchUpInside"), UIControlEventTouchUpInside);
    maskView_->addSubview(webView());
    if (shouldShowDissmissCrossView_) maskView_->addSubview(dismissCrossView());
    return maskView_;
}

Ref<UIWebView> KWebViewModalAdvert::webView() {
    if (webView_) return webView_;
    // The page is made once at its fixed size, and its flexible margins keep it centred when the
    // mask resizes. Making it also starts the page loading.
    webView_ = UIWebView::webViewWithFrame(CGRectMake(0, 0, size_.width, size_.height));
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                  UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    webView_->setBackgroundColor(webViewBackgroundColor_);
    Ref<UIWebView> made = webView_;
    page_.loadInWebView(made, self<KAdvert>(), weakSelf<KWebViewModalAdvert>());
    return made;
}

Ref<KRemoveViewCrossView> KWebViewModalAdvert::dismissCrossView() {
    if (dismissCrossView_) return dismissCrossView_;
    // The cross is made once; present later moves it but keeps the size its frame has by then.
    dismissCrossView_ = KRemoveViewCrossView::crossWithFrame(CGRectZero);
    dismissCrossView_->button()->addTarget(self<KWebViewModalAdvert>(),
                                           &KWebViewModalAdvert::dismissCrossViewButtonTouchUpInside,
                                           SEL("dismissCrossViewButtonTouchUpInside"), UIControlEventTouchUpInside);
    return dismissCrossView_;
}

// The containing controller's view is used, or else the key window, which may be nil.
Ref<UIView> KWebViewModalAdvert::containingView() const {
    if (Ref<UIViewController> controller = containingViewController()) return controller->view();
    return UIApplication::sharedApplication()->keyWindow();
}

void KWebViewModalAdvert::prepareToPresent() {
    // Making the web view starts the page loading, so the advert can finish loading before present
    // asserts it.
    webView();
}

void KWebViewModalAdvert::present(bool animated) {
    K_ASSERT(didFinishLoadingFirstTime(), "Not loaded, cannot present");
    Ref<UIView> container = containingView();
    Ref<UIButton> mask = maskView();
    Ref<UIWebView> page = webView();
    Ref<KRemoveViewCrossView> cross = dismissCrossView();
    // Example: with a 320×480 container and a 300×250 page, the page is centred at (160, 240). Its
    // frame origin is (10, 115), and the cross is centred on that corner.
    CGSize area = container ? container->frame().size : CGSizeZero;
    mask->setFrame(CGRectMake(0, 0, area.width, area.height));
    CGRect pageFrame = CGRectMake(area.width / 2 - size_.width / 2, area.height / 2 - size_.height / 2, size_.width,
                                  size_.height);
    // Bounds and centre place the page whatever its transform (an animation may be running).
    page->setBounds(CGRectMake(0, 0, size_.width, size_.height));
    page->setCenter(CGPointMake(area.width / 2, area.height / 2));
    CGSize crossSize = cross->frame().size;
    cross->setFrame(CGRectMake(pageFrame.origin.x - crossSize.width / 2, pageFrame.origin.y - crossSize.height / 2,
                               crossSize.width, crossSize.height));
    // While an animation holds the lock, an animated present only re-lays out the views. A
    // non-animated present goes ahead regardless.
    if (animated && animationLock_) return;
    // An earlier animated dismissal left the page zoomed out and the mask clear: a presentation starts
    // from the full-size page on an opaque mask.
    page->setTransform(CGAffineTransformIdentity);
    mask->setAlpha(1);
    if (!animated) {
        willPresent(false);
        if (container) container->addSubview(mask);
        didPresent(false);
        return;
    }
    // The lock is held until presentAnimationDidStop.
    animationLock_ = true;
    // The start values are set before the animation block and the end values inside it. The mask
    // thus fades in while the page grows from 1% to full size, and the cross stays hidden until
    // the animation stops.
    mask->setAlpha(0);
    page->setTransform(CGAffineTransformMakeScale(kZoomedOut, kZoomedOut));
    cross->setHidden(true);
    if (container) container->addSubview(mask);
    beginAnimation("present");
    mask->setAlpha(1);
    page->setTransform(CGAffineTransformIdentity);
    UIView::commitAnimations();
}

void KWebViewModalAdvert::dismiss(bool animated) {
    // A non-animated dismiss ignores the lock and removes the mask at once.
    if (!animated) {
        willDismiss(false);
        if (maskView_) maskView_->removeFromSuperview();
        didDismiss(false);
        return;
    }
    // Only one animation runs at a time; a dismiss during one is dropped.
    if (animationLock_) return;
    animationLock_ = true;
    dismissCrossView()->setHidden(true);
    beginAnimation("dismiss");
    maskView()->setAlpha(0);
    webView()->setTransform(CGAffineTransformMakeScale(kZoomedOut, kZoomedOut));
    UIView::commitAnimations();
}

// The animation ID also prefixes the selectors: "present" gives presentAnimationWillStart and
// presentAnimationDidStop. The animation delegate is held weakly.
void KWebViewModalAdvert::beginAnimation(const char* animationID) {
    std::string id = animationID;
    UIView::beginAnimations(ns(animationID), nullptr);
    UIView::setAnimationDuration(kAnimationDuration);
    UIView::setAnimationDelegate(weakSelf<KWebViewModalAdvert>());
    UIView::setAnimationWillStartSelector(SEL((id + "AnimationWillStart").c_str()));
    UIView::setAnimationDidStopSelector(SEL((id + "AnimationDidStop").c_str()));
}

// Any ID other than "present", nil included, is handled as a dismiss; animationDidStop chooses the
// same way.
void KWebViewModalAdvert::animationWillStart(const Ref<NSString>& animationID, const Id&) {
    if (animationID && animationID->isEqualToString("present")) {
        presentAnimationWillStart();
    } else {
        dismissAnimationWillStart();
    }
}

void KWebViewModalAdvert::animationDidStop(const Ref<NSString>& animationID, const Ref<NSNumber>&, const Id&) {
    if (animationID && animationID->isEqualToString("present")) {
        presentAnimationDidStop();
    } else {
        dismissAnimationDidStop();
    }
}

void KWebViewModalAdvert::presentAnimationWillStart() {
    willPresent(true);
}

void KWebViewModalAdvert::presentAnimationDidStop() {
    // The lock is released and the cross shown before didPresent, so a dismiss from that callback
    // is not dropped.
    animationLock_ = false;
    dismissCrossView()->setHidden(false);
    didPresent(true);
}

void KWebViewModalAdvert::dismissAnimationWillStart() {
    willDismiss(true);
}

void KWebViewModalAdvert::dismissAnimationDidStop() {
    animationLock_ = false;
    dismissCrossView()->setHidden(false);
    // The mask is removed only after the fade. It stays clear and the page zoomed out until the
    // next present resets them.
    maskView()->removeFromSuperview();
    didDismiss(true);
}

void KWebViewModalAdvert::maskViewTouchUpInside(const Id&) {
    // The mask dismisses only when "shouldDismissOnMaskViewTouch" is on; the cross always
    // dismisses.
    if (shouldDismissOnMaskViewTouch_) dismiss(true);
}

void KWebViewModalAdvert::dismissCrossViewButtonTouchUpInside(const Id&) {
    dismiss(true);
}

bool KWebViewModalAdvert::webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>&,
                                                                          const Ref<NSURLRequest>& request,
                                                                          UIWebViewNavigationType navigationType) {
    Weak<KWebViewModalAdvert> weak = weakSelf<KWebViewModalAdvert>();
    // Clicked links may load inside the modal, and the dismiss URL triggers an animated dismiss.
    // The weak capture skips an advert that has been released.
    return page_.shouldStartLoad(*this, request, navigationType, true, [weak] {
        if (Ref<KWebViewModalAdvert> me = weak.lock()) me->dismiss(true);
    });
}

void KWebViewModalAdvert::webViewDidStartLoad(const Ref<UIWebView>&) {
    didStartLoading();
}

void KWebViewModalAdvert::webViewDidFinishLoad(const Ref<UIWebView>&) {
    didFinishLoading();
}

void KWebViewModalAdvert::webViewDidFailLoadWithError(const Ref<UIWebView>&, const Ref<NSError>& error) {
    didFailToLoadWithError(error);
}
