#pragma once
// The application object: one shared instance with its delegate, its windows and key window, the
// counter of interaction ignoring that touch delivery obeys, and the hooks through which the process
// opens URLs and ends. The platform's events reach it from the program's command line or from tests:
// each event method tells the delegate and then posts the platform's notification on the default
// centre, as the platform does. UIApplicationMain starts the program: it makes the delegate named by
// the main interface file, launches, and runs the main run loop until the application terminates.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIInterfaceOrientation.h"
#include "Platform/UIKit/UIResponder.h"

class UIApplication;
class UILocalNotification;
class UITouch;
class UIWindow;

enum UIApplicationState : NSInteger {
    UIApplicationStateActive = 0,
    UIApplicationStateInactive = 1,
    UIApplicationStateBackground = 2,
};

// The types of remote notifications an application registers for.
enum UIRemoteNotificationType : NSUInteger {
    UIRemoteNotificationTypeNone = 0,
    UIRemoteNotificationTypeBadge = 1 << 0,
    UIRemoteNotificationTypeSound = 1 << 1,
    UIRemoteNotificationTypeAlert = 1 << 2,
};

// The application's delegate. Every method is optional: each default does what the platform does when
// the delegate lacks the method (launching goes on, a URL is not handled, the window's orientations are
// all allowed).
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    virtual void applicationDidFinishLaunching(const Ref<UIApplication>& application);
    virtual bool applicationWillFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                           const Ref<NSDictionary>& launchOptions);
    virtual bool applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                          const Ref<NSDictionary>& launchOptions);
    virtual void applicationDidBecomeActive(const Ref<UIApplication>& application);
    virtual void applicationWillResignActive(const Ref<UIApplication>& application);
    // The older form, asked only when the newer one below is not implemented.
    virtual bool applicationHandleOpenURL(const Ref<UIApplication>& application, const Ref<NSURL>& url);
    // The default hands the URL to applicationHandleOpenURL, as the platform does for a delegate without it.
    virtual bool applicationOpenURLSourceApplicationAnnotation(const Ref<UIApplication>& application,
                                                               const Ref<NSURL>& url,
                                                               const Ref<NSString>& sourceApplication,
                                                               const Id& annotation);
    virtual void applicationDidReceiveMemoryWarning(const Ref<UIApplication>& application);
    virtual void applicationWillTerminate(const Ref<UIApplication>& application);
    virtual void applicationSignificantTimeChange(const Ref<UIApplication>& application);
    virtual void applicationWillChangeStatusBarOrientationDuration(const Ref<UIApplication>& application,
                                                                   UIInterfaceOrientation newStatusBarOrientation,
                                                                   NSTimeInterval duration);
    virtual void applicationDidChangeStatusBarOrientation(const Ref<UIApplication>& application,
                                                          UIInterfaceOrientation oldStatusBarOrientation);
    virtual void applicationWillChangeStatusBarFrame(const Ref<UIApplication>& application, CGRect newStatusBarFrame);
    virtual void applicationDidChangeStatusBarFrame(const Ref<UIApplication>& application, CGRect oldStatusBarFrame);
    // The settings object of the user-notification registration.
    virtual void applicationDidRegisterUserNotificationSettings(const Ref<UIApplication>& application,
                                                                const Id& notificationSettings);
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<UIApplication>& application,
                                                                             const Ref<NSData>& deviceToken);
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<UIApplication>& application,
                                                                             const Ref<NSError>& error);
    virtual void applicationDidReceiveRemoteNotification(const Ref<UIApplication>& application,
                                                         const Ref<NSDictionary>& userInfo);
    // The local notification object that fired.
    virtual void applicationDidReceiveLocalNotification(const Ref<UIApplication>& application,
                                                        const Id& notification);
    virtual void applicationDidEnterBackground(const Ref<UIApplication>& application);
    virtual void applicationWillEnterForeground(const Ref<UIApplication>& application);
    virtual void applicationProtectedDataWillBecomeUnavailable(const Ref<UIApplication>& application);
    virtual void applicationProtectedDataDidBecomeAvailable(const Ref<UIApplication>& application);
    virtual NSUInteger applicationSupportedInterfaceOrientationsForWindow(const Ref<UIApplication>& application,
                                                                          const Ref<UIWindow>& window);
    virtual Ref<UIWindow> window() const;
    virtual void setWindow(const Ref<UIWindow>& window);
};

// The platform's notifications, posted on the default centre with the application as object.
extern const Ref<NSString> UIApplicationDidFinishLaunchingNotification;
extern const Ref<NSString> UIApplicationDidBecomeActiveNotification;
extern const Ref<NSString> UIApplicationWillResignActiveNotification;
extern const Ref<NSString> UIApplicationDidEnterBackgroundNotification;
extern const Ref<NSString> UIApplicationWillEnterForegroundNotification;
extern const Ref<NSString> UIApplicationWillTerminateNotification;
extern const Ref<NSString> UIApplicationDidReceiveMemoryWarningNotification;
extern const Ref<NSString> UIApplicationSignificantTimeChangeNotification;
extern const Ref<NSString> UIApplicationWillChangeStatusBarOrientationNotification;
extern const Ref<NSString> UIApplicationDidChangeStatusBarOrientationNotification;
extern const Ref<NSString> UIApplicationWillChangeStatusBarFrameNotification;
extern const Ref<NSString> UIApplicationDidChangeStatusBarFrameNotification;
extern const Ref<NSString> UIApplicationProtectedDataWillBecomeUnavailable;
extern const Ref<NSString> UIApplicationProtectedDataDidBecomeAvailable;

// userInfo keys of the status-bar notifications (the orientation as a number, the frame as a value).
extern const Ref<NSString> UIApplicationStatusBarOrientationUserInfoKey;
extern const Ref<NSString> UIApplicationStatusBarFrameUserInfoKey;

// Launch option keys.
extern const Ref<NSString> UIApplicationLaunchOptionsURLKey;
extern const Ref<NSString> UIApplicationLaunchOptionsSourceApplicationKey;
extern const Ref<NSString> UIApplicationLaunchOptionsRemoteNotificationKey;
extern const Ref<NSString> UIApplicationLaunchOptionsLocalNotificationKey;
extern const Ref<NSString> UIApplicationLaunchOptionsAnnotationKey;
extern const Ref<NSString> UIApplicationLaunchOptionsLocationKey;

class UIApplication : public UIResponder {
    K_CLASS(UIApplication, UIResponder)
    // Hands a URL to the desktop; answers whether it could.
    using OpenURLHook = std::function<bool(const Ref<NSURL>& url)>;
    // Ends the process with the status.
    using ExitHook = std::function<void(int status)>;

    static Ref<UIApplication> sharedApplication();
    // A new shared instance (tests).
    static void resetSharedApplication();

    // The delegate is not owned, except the one that UIApplicationMain made (setOwnedDelegate).
    Ref<UIApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UIApplicationDelegate>& delegate) { delegate_ = delegate; }
    void setOwnedDelegate(const Ref<UIApplicationDelegate>& delegate) {
        ownedDelegate_ = delegate;
        delegate_ = delegate;
    }
    UIApplicationState applicationState() const { return state_; }
    void setApplicationState(UIApplicationState state) { state_ = state; }

    NSInteger applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(NSInteger number) { badgeNumber_ = number; }
    // Portrait until changeStatusBarOrientation says otherwise.
    UIInterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    // In screen coordinates: a phone's 20-point bar across the top of the main screen until
    // changeStatusBarFrame sets another.
    CGRect statusBarFrame() const;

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

    // The platform's events. Each tells the delegate, then posts the notification of the event.
    // Launching: will-finish, did-finish (whose answer is returned), the did-finish-launching
    // notification with the options as userInfo, then becoming active.
    bool launchWithOptions(const Ref<NSDictionary>& launchOptions);
    void becomeActive();
    void resignActive();
    // Resigns first when active.
    void enterBackground();
    // Becomes active afterwards.
    void enterForeground();
    // The delegate's will-terminate and the will-terminate notification; the caller then ends the loop.
    void terminate();
    void receiveMemoryWarning();
    void significantTimeChange();
    // Another application asks this one to open a URL; answers whether it was handled.
    bool handleOpenURL(const Ref<NSURL>& url, const Ref<NSString>& sourceApplication, const Id& annotation);
    void changeStatusBarOrientation(UIInterfaceOrientation orientation, NSTimeInterval duration);
    void changeStatusBarFrame(CGRect frame);
    void deliverUserNotificationSettings(const Id& settings);
    void deliverDeviceToken(const Ref<NSData>& deviceToken);
    void failToRegisterForRemoteNotifications(const Ref<NSError>& error);
    void deliverRemoteNotification(const Ref<NSDictionary>& userInfo);
    void deliverLocalNotification(const Id& notification);
    void protectedDataWillBecomeUnavailable();
    void protectedDataDidBecomeAvailable();
    // What the delegate allows for the window (all orientations without a delegate).
    NSUInteger supportedInterfaceOrientationsForWindow(const Ref<UIWindow>& window);

    // Remote notifications. On the run loop's next pass the delegate hears of the device's token or, while
    // a registration error is set, of that error. The token is 32 random bytes made once and kept in the
    // home's Library (RemoteNotificationDeviceToken, mode 0600).
    void registerForRemoteNotificationTypes(NSUInteger types);
    NSUInteger enabledRemoteNotificationTypes() const { return remoteNotificationTypes_; }
    // Makes registrations fail with the error (nil: they succeed).
    void setRemoteNotificationRegistrationError(const Ref<NSError>& error) { remoteRegistrationError_ = error; }
    static Ref<NSData> remoteNotificationDeviceToken();
    // A remote notification's payload from the program's input: JSON text (an object), or the path of a
    // file holding it. Nil, with a message, for anything else.
    static Ref<NSDictionary> remoteNotificationPayloadWithArgument(const std::string& argument, std::string& message);

    // Local notifications. A scheduled notification (a copy of the one given) fires on the run loop's
    // clock at its fire date (at once without one) and reaches the delegate; a repeating one is scheduled
    // again at its first date to come (one repeat interval later, or more when its dates have passed:
    // it fires once for all of them). The schedule is kept in the home's Library (LocalNotifications.plist),
    // so that a later launch schedules what is still to come and hands the latest notification that fired
    // while the application did not run to the delegate in its launch options.
    void scheduleLocalNotification(const Ref<UILocalNotification>& notification);
    // Schedules each notification of the array (other elements are skipped) and writes the schedule once.
    void scheduleLocalNotifications(const Ref<NSArray>& notifications);
    void cancelAllLocalNotifications();
    Ref<NSArray> scheduledLocalNotifications();
    // Reads the kept schedule, once per application (its first use of local notifications or its launch
    // does it): schedules what is to come and answers the latest notification that fired while the
    // application did not run, nil when none did; launching hands that one to the delegate.
    Ref<UILocalNotification> restoreLocalNotifications();

    // An event by its command-line name ("background", "open-url" with the URL as argument, ...), as
    // the headless program takes them from its options and from standard input. Answers false, with a
    // message, for an unknown name or a bad argument. These and the touch events are the headless
    // driver's (Platform/Headless/UIApplicationEvents.cpp): only a program that links it sends them.
    bool sendEvent(const std::string& name, const std::string& argument, std::string* message = nullptr);
    // The names and what they do, one per line.
    static std::string eventHelp();
    // Whether an event has the name, and whether it needs an argument.
    static bool knowsEvent(const std::string& name, bool* takesArgument = nullptr);

protected:
    UIApplication() = default;

private:
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo = nullptr);
    // The touch-begin, touch-move, touch-end and touch-cancel events: one finger on the key window, at a
    // script target (UIScriptParseTarget: a point, or a view found by title or class).
    bool sendTouchEvent(const std::string& name, const std::string& argument, std::string* message);

    Weak<UIApplicationDelegate> delegate_;
    Ref<UIApplicationDelegate> ownedDelegate_;
    UIApplicationState state_ = UIApplicationStateInactive;
    NSInteger badgeNumber_ = 0;
    UIInterfaceOrientation statusBarOrientation_ = UIInterfaceOrientationPortrait;
    CGRect statusBarFrame_ = CGRectZero;
    bool statusBarFrameSet_ = false;
    std::vector<Weak<UIWindow>> windows_;
    Weak<UIWindow> keyWindow_;
    int ignoringInteraction_ = 0;
    OpenURLHook openURLHook_;
    ExitHook exitHook_;
    // The finger of the touch events, from its touch-begin to its touch-end or touch-cancel.
    Ref<UITouch> eventTouch_;

    struct ScheduledNotification {
        uint64_t identity;
        Ref<UILocalNotification> notification;
        Ref<NSDate> fireDate;  // the next one
        Ref<NSTimer> timer;
    };
    // Adds a copy of the notification to the schedule with its timer; the schedule is not written.
    void addLocalNotification(const Ref<UILocalNotification>& notification);
    void scheduleTimer(ScheduledNotification& scheduled);
    void fireLocalNotification(uint64_t identity);
    // Writes the schedule into the Library.
    void keepLocalNotifications() const;
    NSUInteger remoteNotificationTypes_ = 0;
    Ref<NSError> remoteRegistrationError_;
    std::vector<ScheduledNotification> localNotifications_;
    uint64_t nextLocalNotificationIdentity_ = 1;
    bool localNotificationsRestored_ = false;
    Ref<UILocalNotification> missedLocalNotification_;
};
