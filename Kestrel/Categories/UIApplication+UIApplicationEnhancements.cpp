/*
 * Application-level helpers: opening a URL and then ending the process, quitting after the
 * delegate and notification steps, and status-bar geometry corrected for landscape. Each delayed
 * ending goes through quitApplicationAfterDelay, whose run-loop callback calls the one-argument
 * quitApplication. The will-terminate steps therefore run only in quitApplication(app, animated),
 * before any animation starts. The animated path uses 0.5 seconds both for the window animation
 * and for the delayed exit.
 */
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"

#include <utility>

#include "Kestrel/Categories/UIView+KUIViewEnhancements.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIInterfaceOrientation.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"

namespace {
// Ends the process after the delay, through a delayed perform on the current run loop.
void quitApplicationAfterDelay(const Ref<UIApplication>& application, NSTimeInterval delay) {
    // The weak reference keeps the pending perform from holding the application; if the
    // application is gone by then, the callback does not end the process.
    Weak<UIApplication> weak = application;
    NSRunLoop::currentRunLoop()->performSelectorAfterDelay(application, "quitApplication", nullptr, delay, [weak] {
        if (auto app = weak.lock()) quitApplication(app);
    });
}

// Lays a snapshot of the first window over it and shrinks the window to a hundredth in a view animation
// of 0.5 seconds; false when there is no window to shrink.
bool shrinkFirstWindow(const Ref<UIApplication>& application) {
    std::vector<Ref<UIWindow>> windows = application->windows();
    if (windows.empty()) return false;
    const Ref<UIWindow>& window = windows.front();
    // The snapshot is rendered before it is added, so it shows the window as it was and lies over
    // the live content while the window shrinks.
    Ref<UIImageView> snapshot = UIImageView::imageViewWithImage(imageRepresentation(window));
    snapshot->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(snapshot);
    UIView::beginAnimations(ns("quitApplication"), nullptr);
    UIView::setAnimationDuration(0.5);
    window->setTransform(CGAffineTransformScale(CGAffineTransformIdentity, 0.01f, 0.01f));
    UIView::commitAnimations();
    return true;
}
}  // namespace

void openURLQuitApplication(const Ref<UIApplication>& application, const Ref<NSURL>& url, bool quit) {
    if (!application) return;
    application->openURL(url);
    if (quit) quitApplicationAfterDelay(application, 0.1);
}

void quitApplication(const Ref<UIApplication>& application, bool animated) {
    if (!application) return;
    if (auto delegate = application->delegate()) delegate->applicationWillTerminate(application);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationWillTerminateNotification, application,
                                                                nullptr);
    if (animated) {
        try {
            // The exit delay equals the animation duration, so the process ends as the shrink
            // finishes; the return skips the immediate exit below.
            if (shrinkFirstWindow(application)) return quitApplicationAfterDelay(application, 0.5);
        } catch (const std::exception& exception) {
            // A std::exception from the snapshot or the animation is logged, and the process ends
            // at once below.
            NSLog("quitApplication: the closing animation failed (%s); quitting at once", KExceptionLogText(exception));
        }
    }
    // Not animated, no window to shrink, or the animation failed: at once.
    quitApplication(application);
}

void quitApplication(const Ref<UIApplication>& application) {
    if (application) application->exitProcess(0);
}

CGRect rectCorrectedForStatusBarOrientation(const Ref<UIApplication>& application, CGRect rect) {
    UIInterfaceOrientation orientation =
        application ? application->statusBarOrientation() : UIInterfaceOrientationPortrait;
    // Only the two landscape orientations swap the size: a status bar of 320 by 20 becomes 20 by
    // 320. The origin is left unchanged, and a nil application counts as portrait.
    if (orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight) {
        std::swap(rect.size.width, rect.size.height);
    }
    return rect;
}

CGRect statusBarFrameCorrectedForOrientation(const Ref<UIApplication>& application) {
    return application ? rectCorrectedForStatusBarOrientation(application, application->statusBarFrame()) : CGRectZero;
}
