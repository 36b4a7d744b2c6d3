/*
 * Keeps the application's windows: each window registers itself when initialized and is removed
 * from the application's list when destroyed. It holds a root view controller whose view lies at
 * the bottom of its subviews, and it turns showing and hiding into appearance transitions for that
 * controller. Touches are made by hand: beginTouch hit-tests a point, and moveTouch, endTouch and
 * cancelTouch update that same UITouch. Each wraps the touch in an event that sendEvent delivers
 * to the touch's view by phase. The window also finds visible alerts in its view tree and renders
 * views into images or PNG files.
 */
#include "Platform/UIKit/UIWindow.h"

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(UIWindow)

Ref<UIWindow> UIWindow::windowWithFrame(CGRect frame) {
    auto window = make<UIWindow>();
    window->initWithFrame(frame);
    return window;
}

UIWindow::~UIWindow() {
    // The application only keeps windows without owning them; drop this one's entry.
    UIApplication::sharedApplication()->removeWindow(this);
}

void UIWindow::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // Windows start hidden. Calling UIView::setHidden directly skips this class's appearance
    // handling.
    UIView::setHidden(true);
    UIApplication::sharedApplication()->addWindow(self<UIWindow>());
}

void UIWindow::setRootViewController(const Ref<UIViewController>& controller) {
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    // Appearance calls are sent only while the window is visible; the old view leaves between its
    // begin and end.
    bool visible = !isHidden();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    rootViewController_ = controller;
    if (!controller) return;
    auto view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // Index 0 keeps the root view beneath anything already in the window, such as views added
    // later by a presentation.
    insertSubviewAtIndex(view, 0);
    if (visible) {
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
    }
}

void UIWindow::setHidden(bool hidden) {
    bool wasHidden = isHidden();
    UIView::setHidden(hidden);
    // Only a real change sends transitions: calling setHidden(false) twice sends them once.
    if (!rootViewController_ || wasHidden == hidden) return;
    rootViewController_->beginAppearanceTransition(!hidden, false);
    rootViewController_->endAppearanceTransition();
}

void UIWindow::makeKeyWindow() { UIApplication::sharedApplication()->setKeyWindow(self<UIWindow>()); }

void UIWindow::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->keyWindow().get() == this; }

// The responder chain passes from a window straight to the application.
Ref<UIResponder> UIWindow::nextResponder() const { return UIApplication::sharedApplication(); }

void UIWindow::scheduleLayout() {
    // Calls made before the run loop's next pass share one layout. The flag is cleared before
    // laying out, so a layout that schedules again queues another pass.
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    Weak<UIWindow> weak = weakSelf<UIWindow>();
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        if (auto window = weak.lock()) {
            window->layoutScheduled_ = false;
            window->layoutIfNeeded();
        }
    });
}

void UIWindow::deliverTouches(const Ref<UIEvent>& event, UITouchPhase phase) {
    for (const Id& object : *event->allTouches()) {
        auto touch = as<UITouch>(object);
        // Each matching touch goes alone in a one-object set to its own view; touches with no view
        // are skipped.
        if (!touch || touch->phase() != phase || !touch->view()) continue;
        auto touches = NSSet::setWithObjects({touch});
        auto view = touch->view();
        switch (phase) {
            case UITouchPhaseBegan: view->touchesBegan(touches, event); break;
            case UITouchPhaseMoved: view->touchesMoved(touches, event); break;
            case UITouchPhaseEnded: view->touchesEnded(touches, event); break;
            case UITouchPhaseCancelled: view->touchesCancelled(touches, event); break;
            default: break;
        }
    }
}

void UIWindow::sendEvent(const Ref<UIEvent>& event) {
    if (!event) return;
    if (event->type() == UIEventTypeMotion) {
        Ref<UIResponder> target = UIResponder::currentFirstResponder();
        if (!target) target = self<UIWindow>();
        // Motion goes to the first responder or, failing that, the window, with began and ended
        // sent back to back.
        target->motionBegan(event->subtype(), event);
        target->motionEnded(event->subtype(), event);
        return;
    }
    // The fixed order delivers every began touch of an event before any ended one.
    for (UITouchPhase phase : {UITouchPhaseBegan, UITouchPhaseMoved, UITouchPhaseEnded, UITouchPhaseCancelled}) {
        deliverTouches(event, phase);
    }
}

Ref<UITouch> UIWindow::beginTouch(CGPoint point) {
    // A hidden window, or one whose application ignores interaction, as during an animated
    // controller transition, accepts no touch, and tap then answers NO.
    if (UIApplication::sharedApplication()->isIgnoringInteractionEvents() || isHidden()) return nullptr;
    // Layout runs first so that the hit test sees current frames.
    layoutIfNeeded();
    auto view = hitTest(point, nullptr);
    if (!view) return nullptr;
    auto touch = UITouch::touchInWindow(self<UIWindow>(), view, point);
    sendEvent(UIEvent::eventWithType(UIEventTypeTouches, UIEventSubtypeNone, NSSet::setWithObjects({touch})));
    return touch;
}

void UIWindow::moveTouch(const Ref<UITouch>& touch, CGPoint point) {
    if (!touch) return;
    touch->update(UITouchPhaseMoved, point);
    sendEvent(UIEvent::eventWithType(UIEventTypeTouches, UIEventSubtypeNone, NSSet::setWithObjects({touch})));
}

void UIWindow::endTouch(const Ref<UITouch>& touch, CGPoint point) {
    if (!touch) return;
    touch->update(UITouchPhaseEnded, point);
    sendEvent(UIEvent::eventWithType(UIEventTypeTouches, UIEventSubtypeNone, NSSet::setWithObjects({touch})));
}

void UIWindow::cancelTouch(const Ref<UITouch>& touch) {
    if (!touch) return;
    // A cancelled touch stays at the location it reports for no view.
    touch->update(UITouchPhaseCancelled, touch->locationInView(nullptr));
    sendEvent(UIEvent::eventWithType(UIEventTypeTouches, UIEventSubtypeNone, NSSet::setWithObjects({touch})));
}

bool UIWindow::tap(CGPoint point) {
    auto touch = beginTouch(point);
    if (!touch) return false;
    endTouch(touch, point);
    return true;
}

void UIWindow::shake() { sendEvent(UIEvent::eventWithType(UIEventTypeMotion, UIEventSubtypeMotionShake)); }

std::vector<Ref<UIAlertContentView>> UIWindow::visibleAlerts() const {
    std::vector<Ref<UIAlertContentView>> alerts;
    // Alert controllers show inside their presented view; look through the whole tree.
    std::function<void(const Ref<UIView>&)> collect = [&](const Ref<UIView>& view) {
        for (const auto& subview : view->subviews()) {
            if (auto alert = as<UIAlertContentView>(subview)) {
                if (alert->isVisible()) alerts.push_back(alert);
            } else {
                collect(subview);
            }
        }
    };
    collect(self<UIView>());
    return alerts;
}

Ref<UIAlertContentView> UIWindow::topAlert() const {
    auto alerts = visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

Ref<UIImage> UIViewRenderImage(const Ref<UIView>& view, CGFloat scale) {
    if (!view) return nullptr;
    // A scale of zero or less takes the main screen's scale.
    if (scale <= 0) scale = UIScreen::mainScreen()->scale();
    view->layoutIfNeeded();
    CGSize size = view->bounds().size;
    // The bitmap has the view's bounds size at that scale; nil when no context can be made.
    auto context = UIGraphicsCreateBitmapContext(size, scale);
    if (!context) return nullptr;
    view->layer()->renderInContext(context);
    // The context ends here, so the image takes its pixels without a copy.
    return UIImage::imageWithCGImage(CGImage::imageSharingFinishedSurface(context->surface()), scale);
}

bool UIViewRenderToPNGFile(const Ref<UIView>& view, const Ref<NSString>& path, CGFloat scale) {
    auto data = UIImagePNGRepresentation(UIViewRenderImage(view, scale));
    // Answers NO when rendering gives no PNG data or the path is nil.
    return data && path && data->writeToFile(path, true);
}
