#pragma once
// The application object: one shared instance with its delegate, its windows and key window, the
// counter of interaction ignoring that touch delivery obeys, and the hooks through which the process
// opens URLs and ends. Tests replace the hooks and make a fresh shared instance for each case.

#include <functional>
#include <vector>

#include "Platform/UIKit/UIResponder.h"

class UIApplication;
class UIWindow;

// The application's delegate. Every method is optional: the defaults do what an unimplemented
// method does.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual void applicationWillTerminate(const Ref<UIApplication>& application);
};

enum UIApplicationState : NSInteger {
    UIApplicationStateActive = 0,
    UIApplicationStateInactive = 1,
    UIApplicationStateBackground = 2,
};

inline const Ref<NSString> UIApplicationWillTerminateNotification = ns("UIApplicationWillTerminateNotification");
inline const Ref<NSString> UIApplicationDidReceiveMemoryWarningNotification =
    ns("UIApplicationDidReceiveMemoryWarningNotification");

class UIApplication : public UIResponder {
    K_CLASS(UIApplication, UIResponder)
    // Hands a URL to the desktop; answers whether it could.
    using OpenURLHook = std::function<bool(const Ref<NSURL>& url)>;
    // Ends the process with the status.
    using ExitHook = std::function<void(int status)>;

    static Ref<UIApplication> sharedApplication();
    // A new shared instance (tests).
    static void resetSharedApplication();

    Ref<UIApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UIApplicationDelegate>& delegate) { delegate_ = delegate; }
    UIApplicationState applicationState() const { return state_; }
    void setApplicationState(UIApplicationState state) { state_ = state; }

    // Windows register themselves when made; the key window is the one made key last.
    std::vector<Ref<UIWindow>> windows() const;
    Ref<UIWindow> keyWindow() const { return keyWindow_.lock(); }
    void addWindow(const Ref<UIWindow>& window);
    void removeWindow(const UIWindow* window);
    void setKeyWindow(const Ref<UIWindow>& window) { keyWindow_ = window; }

    // A nesting counter: touches are not delivered while it is above zero.
    void beginIgnoringInteractionEvents() { ++ignoringInteraction_; }
    void endIgnoringInteractionEvents() {
        if (ignoringInteraction_ > 0) --ignoringInteraction_;
    }
    bool isIgnoringInteractionEvents() const { return ignoringInteraction_ > 0; }

    bool openURL(const Ref<NSURL>& url);
    bool canOpenURL(const Ref<NSURL>& url) const;
    void setOpenURLHook(OpenURLHook hook) { openURLHook_ = std::move(hook); }
    void exitProcess(int status);
    void setExitHook(ExitHook hook) { exitHook_ = std::move(hook); }

protected:
    UIApplication() = default;

private:
    Weak<UIApplicationDelegate> delegate_;
    UIApplicationState state_ = UIApplicationStateActive;
    std::vector<Weak<UIWindow>> windows_;
    Weak<UIWindow> keyWindow_;
    int ignoringInteraction_ = 0;
    OpenURLHook openURLHook_;
    ExitHook exitHook_;
};
