#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"

#include <utility>

#include "Platform/Foundation/Foundation.h"

void openURLQuitApplication(const Ref<UIApplication>& application, const Ref<NSURL>& url, bool quit) {
    if (!application) return;
    application->openURL(url);
    if (!quit) return;
    Weak<UIApplication> weak = application;
    NSRunLoop::currentRunLoop()->performSelectorAfterDelay(application, "quitApplication", nullptr, 0.1, [weak] {
        if (auto app = weak.lock()) quitApplication(app);
    });
}

void quitApplication(const Ref<UIApplication>& application, bool animated) {
    if (!application) return;
    if (auto delegate = application->delegate()) delegate->applicationWillTerminate(application);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationWillTerminateNotification, application,
                                                                nullptr);
    // The shrinking snapshot needs a window; without one the animated quit ends at once, as it does
    // when that step fails.
    (void)animated;
    quitApplication(application);
}

void quitApplication(const Ref<UIApplication>& application) {
    if (application) application->exitProcess(0);
}

CGRect rectCorrectedForStatusBarOrientation(const Ref<UIApplication>& application, CGRect rect) {
    UIInterfaceOrientation orientation =
        application ? application->statusBarOrientation() : UIInterfaceOrientationPortrait;
    if (orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight) {
        std::swap(rect.size.width, rect.size.height);
    }
    return rect;
}

CGRect statusBarFrameCorrectedForOrientation(const Ref<UIApplication>& application) {
    return application ? rectCorrectedForStatusBarOrientation(application, application->statusBarFrame()) : CGRectZero;
}
