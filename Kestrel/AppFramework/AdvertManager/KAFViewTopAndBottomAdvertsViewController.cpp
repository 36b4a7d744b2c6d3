/*
 * Places a top and a bottom view advert around the controller's content, taken from the shared
 * context's advert manager at "mainUI.<advertLocation>.top" and ".bottom". loadView builds a
 * content area that fills the root, plus two hidden zero-height areas at its top and bottom edges.
 * viewDidAppear asks for the plan unless the adverts already sit in a window. When the manager
 * posts that the plan request finished, each advert's view goes into its area. Once that advert
 * has first finished loading, its area slides in and the content shrinks to the space left.
 * advertLocation raises unless a subclass overrides it.
 */
#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"

#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KAFViewTopAndBottomAdvertsViewController)

namespace {
// Length in seconds of each area's slide-in animation.
constexpr NSTimeInterval kShowDuration = 0.5;

// The shared context's advert manager; nil while there is no context or the component is off.
Ref<KAFAdvertManager> advertManager() {
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    return context ? context->advertManager() : nullptr;
}
// The advert's view, made on first request; nil, with a log line, when the advert (the server's) cannot
// make it.
Ref<UIView> advertViewOf(const NSObject* controller, const Ref<KViewAdvert>& advert) {
    // An advert built from the server's description can raise here; catching it lets viewDidAppear
    // and placeAdvert go on with nil.
    try {
        return advert->view();
    } catch (const std::exception& exception) {
        KAFLogMessage(controller,
                      NSString::stringWithFormat("The advert %@ has no view: %s", advert, KExceptionLogText(exception).c_str()),
                      NSArray::array(), ns(4));
        return nullptr;
    }
}
}  // namespace

KAFViewTopAndBottomAdvertsViewController::~KAFViewTopAndBottomAdvertsViewController() {
    // Only placed adverts have this controller registered for their first-load event; they are
    // held weakly, so an advert already gone needs no removal.
    for (const Weak<KViewAdvert>& placed : {placedTopAdvert_, placedBottomAdvert_}) {
        if (Ref<KViewAdvert> advert = placed.lock()) advert->notificationCenter()->removeObserver(this);
    }
}

void KAFViewTopAndBottomAdvertsViewController::loadView() {
    auto root = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    CGRect bounds = root->bounds();
    // The areas are sized from the root's bounds. For example, on a 320 × 480 screen the top area
    // is (0, 0, 320, 0) and the bottom area (0, 480, 320, 0).
    contentView_ = UIView::viewWithFrame(bounds);
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    topAdvertView_ = UIView::viewWithFrame(CGRectMake(0, 0, bounds.size.width, 0));
    topAdvertView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                        UIViewAutoresizingFlexibleBottomMargin);
    topAdvertView_->setHidden(true);
    bottomAdvertView_ = UIView::viewWithFrame(CGRectMake(0, bounds.size.height, bounds.size.width, 0));
    bottomAdvertView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleTopMargin);
    bottomAdvertView_->setHidden(true);
    // The content area is added first, so the advert areas lie above it in subview order.
    for (const Ref<UIView>& area : {contentView_, topAdvertView_, bottomAdvertView_}) {
        area->setBackgroundColor(UIColor::clearColor());
        root->addSubview(area);
    }
    setView(root);
}

void KAFViewTopAndBottomAdvertsViewController::viewDidAppear(bool animated) {
    KAFViewBasicViewController::viewDidAppear(animated);
    Ref<KViewAdvert> top = topAdvert();
    Ref<KViewAdvert> bottom = bottomAdvert();
    auto inWindow = [this](const Ref<KViewAdvert>& advert) {
        Ref<UIView> view = advertViewOf(this, advert);
        return view && view->window();
    };
    // Adverts count as placed only when at least one exists and each one that exists has a view in
    // a window. For example, a shown top advert with no bottom advert counts as placed; no adverts
    // at all means asking again, since the plan may not be held yet.
    bool placed = (top || bottom) && (!top || inWindow(top)) && (!bottom || inWindow(bottom));
    if (!placed) requestAdverts();
}

Ref<NSString> KAFViewTopAndBottomAdvertsViewController::advertLocation() {
    // Raises for this class; an override gives the name inserted into the location formats.
    KAbstractMethodException::exceptionWithMethod("advertLocation", classObject(), this, nullptr).raise();
}

Ref<KViewAdvert> KAFViewTopAndBottomAdvertsViewController::advertForFormat(const char* format) {
    Ref<KAFAdvertManager> manager = advertManager();
    if (!manager) return nullptr;
    // The format takes one %@; for the location name "result" the top advert is looked up at
    // "mainUI.result.top".
    Ref<NSString> location = NSString::stringWithFormat(format, advertLocation());
    // The manager keeps one advert per location, so repeated calls return the same advert object.
    Ref<KAdvert> advert =
        manager->advertForLocationContainingViewController(location, navigationController());
    auto viewAdvert = as<KViewAdvert>(advert);
    // An advert of another kind is logged and treated as no advert; a missing advert gives nil
    // without a log line.
    if (advert && !viewAdvert) {
        KAFLogMessage(
            this, NSString::stringWithFormat("The advert of %@ is not a view advert: not placed", location),
            NSArray::array(), ns(4));
    }
    return viewAdvert;
}

Ref<KViewAdvert> KAFViewTopAndBottomAdvertsViewController::topAdvert() {
    return advertForFormat("mainUI.%@.top");
}

Ref<KViewAdvert> KAFViewTopAndBottomAdvertsViewController::bottomAdvert() {
    return advertForFormat("mainUI.%@.bottom");
}

void KAFViewTopAndBottomAdvertsViewController::requestAdverts() {
    Ref<KAFAdvertManager> manager = advertManager();
    if (!manager) return;
    // Once: a second request before the plan arrives must not place the adverts twice.
    Ref<NSNotificationCenter> center = KAFContext::existingSharedContext()->notificationCenter();
    // existingSharedContext is not checked here, because advertManager() gave a manager only when
    // a context exists.
    center->removeObserver(this, KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification, manager.get());
    center->addObserver(
        self<KAFViewTopAndBottomAdvertsViewController>(),
        &KAFViewTopAndBottomAdvertsViewController::advertManagerAdvertsRequestDidFinishLoading,
        KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification, manager);
    // With a plan already held, the manager posts at once, so the observer above must be
    // registered before this call.
    manager->requestAdverts();
}

void KAFViewTopAndBottomAdvertsViewController::advertManagerAdvertsRequestDidFinishLoading(
    const Ref<NSNotification>&) {
    if (const Ref<KAFContext>& context = KAFContext::existingSharedContext()) {
        context->notificationCenter()->removeObserver(
            this, KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification, advertManager().get());
    }
    view();  // the areas exist
    // Each area is filled only when its location has a view advert; the observation was removed
    // above, so later plan notifications do not place the adverts again.
    if (Ref<KViewAdvert> top = topAdvert()) placeAdvert(top, topAdvertView_, true);
    if (Ref<KViewAdvert> bottom = bottomAdvert()) placeAdvert(bottom, bottomAdvertView_, false);
}

void KAFViewTopAndBottomAdvertsViewController::placeAdvert(const Ref<KViewAdvert>& advert,
                                                           const Ref<UIView>& area, bool top) {
    advert->setContainingViewController(navigationController());
    Ref<UIView> advertView = advertViewOf(this, advert);
    if (!advertView) return;
    CGFloat height = advertView->frame().size.height;
    CGRect frame = view()->frame();
    // The area takes the advert's height and sits just off screen. For example, a 50-point advert
    // in a 480-point view gives a top area at y -50 or a bottom area at y 480.
    area->setFrame(CGRectMake(0, top ? -height : frame.size.height, frame.size.width, height));
    advertView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
    CGRect bounds = area->bounds();
    // The advert view is centred in the area's bounds, so a narrower advert sits in the middle.
    advertView->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
    area->addSubview(advertView);
    (top ? placedTopAdvert_ : placedBottomAdvert_) = advert;
    // An advert that has already loaded is shown at once. Otherwise the controller waits for its
    // first-load notification, and removing any earlier registration first keeps it observed once.
    if (advert->didFinishLoadingFirstTime()) {
        if (top) {
            showTopAdvert();
        } else {
            showBottomAdvert();
        }
        return;
    }
    Ref<NSNotificationCenter> center = advert->notificationCenter();
    center->removeObserver(this, KAdvertDidFinishLoadingFirstTimeNotification, advert.get());
    center->addObserver(self<KAFViewTopAndBottomAdvertsViewController>(),
                        &KAFViewTopAndBottomAdvertsViewController::advertDidFinishLoadingFirstTime,
                        KAdvertDidFinishLoadingFirstTimeNotification, advert);
}

void KAFViewTopAndBottomAdvertsViewController::advertDidFinishLoadingFirstTime(const Ref<NSNotification>&) {
    Ref<KViewAdvert> top = topAdvert();
    // Either advert may have sent the notification, so both are checked; the hidden test keeps an
    // area that is already shown from sliding again.
    if (top && top->didFinishLoadingFirstTime() && topAdvertView_->isHidden()) showTopAdvert();
    Ref<KViewAdvert> bottom = bottomAdvert();
    if (bottom && bottom->didFinishLoadingFirstTime() && bottomAdvertView_->isHidden()) showBottomAdvert();
}

void KAFViewTopAndBottomAdvertsViewController::showTopAdvert() {
    topAdvertView_->setHidden(false);
    Ref<KViewAdvert> bottom = bottomAdvert();
    bool bottomLoaded = bottom && bottom->didFinishLoadingFirstTime();
    // The top area moves down by its height, and the content starts below it, also losing the
    // bottom area's height when the bottom advert is loaded. For example, in a 480-point view a
    // 50-point top area moves from -50 to 0; with a loaded 60-point bottom advert the content
    // starts at y 50 and is 370 points high.
    UIView::animateWithDuration(kShowDuration, [&] {
        CGRect frame = view()->frame();
        CGRect area = topAdvertView_->frame();
        area.origin.y += area.size.height;
        topAdvertView_->setFrame(area);
        CGFloat height = frame.size.height - area.size.height -
                         (bottomLoaded ? bottomAdvertView_->frame().size.height : 0);
        contentView_->setFrame(CGRectMake(0, CGRectGetMaxY(area), frame.size.width, height));
    });
}

void KAFViewTopAndBottomAdvertsViewController::showBottomAdvert() {
    bottomAdvertView_->setHidden(false);
    Ref<KViewAdvert> top = topAdvert();
    bool topLoaded = top && top->didFinishLoadingFirstTime();
    // Mirrors showTopAdvert. For example, in a 480-point view a 60-point bottom area moves from
    // 480 to 420; with no loaded top advert the content starts at y 0 and is 420 points high.
    UIView::animateWithDuration(kShowDuration, [&] {
        CGRect frame = view()->frame();
        CGRect area = bottomAdvertView_->frame();
        area.origin.y -= area.size.height;
        bottomAdvertView_->setFrame(area);
        CGRect topArea = topAdvertView_->frame();
        CGFloat y = topLoaded ? CGRectGetMaxY(topArea) : 0;
        CGFloat height = frame.size.height - (topLoaded ? topArea.size.height : 0) - area.size.height;
        contentView_->setFrame(CGRectMake(0, y, frame.size.width, height));
    });
}
