/*
 * Implements the shared application object as a singleton made on first use. It keeps only weak
 * references to its windows and sends URL opening and process exit through optional hooks. It
 * turns each platform event into a delegate call, then a notification on the default centre with
 * the application as object. State moves among active, inactive and background through
 * becomeActive, resignActive, enterBackground and enterForeground, which order the state change
 * against the delegate call to match will and did. Launching first restores the kept
 * local-notification schedule, so a notification missed while the program was not running can join
 * the launch options.
 */
#include "Platform/UIKit/UIApplication.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Platform/UIKit/UIScreen.h"

const Ref<NSString> UIApplicationDidFinishLaunchingNotification = ns("UIApplicationDidFinishLaunchingNotification");
const Ref<NSString> UIApplicationDidBecomeActiveNotification = ns("UIApplicationDidBecomeActiveNotification");
const Ref<NSString> UIApplicationWillResignActiveNotification = ns("UIApplicationWillResignActiveNotification");
const Ref<NSString> UIApplicationDidEnterBackgroundNotification = ns("UIApplicationDidEnterBackgroundNotification");
const Ref<NSString> UIApplicationWillEnterForegroundNotification = ns("UIApplicationWillEnterForegroundNotification");
const Ref<NSString> UIApplicationWillTerminateNotification = ns("UIApplicationWillTerminateNotification");
const Ref<NSString> UIApplicationDidReceiveMemoryWarningNotification = ns("UIApplicationDidReceiveMemoryWarningNotification");
const Ref<NSString> UIApplicationSignificantTimeChangeNotification = ns("UIApplicationSignificantTimeChangeNotification");
const Ref<NSString> UIApplicationWillChangeStatusBarOrientationNotification = ns("UIApplicationWillChangeStatusBarOrientationNotification");
const Ref<NSString> UIApplicationDidChangeStatusBarOrientationNotification = ns("UIApplicationDidChangeStatusBarOrientationNotification");
const Ref<NSString> UIApplicationWillChangeStatusBarFrameNotification = ns("UIApplicationWillChangeStatusBarFrameNotification");
const Ref<NSString> UIApplicationDidChangeStatusBarFrameNotification = ns("UIApplicationDidChangeStatusBarFrameNotification");
const Ref<NSString> UIApplicationProtectedDataWillBecomeUnavailable = ns("UIApplicationProtectedDataWillBecomeUnavailable");
const Ref<NSString> UIApplicationProtectedDataDidBecomeAvailable = ns("UIApplicationProtectedDataDidBecomeAvailable");
const Ref<NSString> UIApplicationStatusBarOrientationUserInfoKey = ns("UIApplicationStatusBarOrientationUserInfoKey");
const Ref<NSString> UIApplicationStatusBarFrameUserInfoKey = ns("UIApplicationStatusBarFrameUserInfoKey");
const Ref<NSString> UIApplicationLaunchOptionsURLKey = ns("UIApplicationLaunchOptionsURLKey");
const Ref<NSString> UIApplicationLaunchOptionsSourceApplicationKey = ns("UIApplicationLaunchOptionsSourceApplicationKey");
const Ref<NSString> UIApplicationLaunchOptionsRemoteNotificationKey = ns("UIApplicationLaunchOptionsRemoteNotificationKey");
const Ref<NSString> UIApplicationLaunchOptionsLocalNotificationKey = ns("UIApplicationLaunchOptionsLocalNotificationKey");
const Ref<NSString> UIApplicationLaunchOptionsAnnotationKey = ns("UIApplicationLaunchOptionsAnnotationKey");
const Ref<NSString> UIApplicationLaunchOptionsLocationKey = ns("UIApplicationLaunchOptionsLocationKey");

K_DEFINE_CLASS(UIApplication)

extern char** environ;

// ---------------------------------------------------------------------------------------------------
// The application object.

namespace {
// The Ref is allocated with new and never freed, so the shared instance outlives static
// destruction and can still be reached from destructors that run at exit.
Ref<UIApplication>& sharedInstance() {
    static Ref<UIApplication>* instance = new Ref<UIApplication>();
    return *instance;
}

// Opens the URL with the desktop's opener, given as an argument vector: no shell ever sees the URL.
bool openWithDesktop(const Ref<NSURL>& url) {
    // argv points into text, so text must stay alive until posix_spawnp has returned.
    std::string text = url->absoluteString()->utf8();
    char program[] = "xdg-open";
    char* argv[] = {program, text.data(), nullptr};
    pid_t pid = 0;
    // Success means only that the opener process started; the opener's own outcome is never looked
    // at.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener without waiting for it.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}
}  // namespace

Ref<UIApplication> UIApplication::sharedApplication() {
    Ref<UIApplication>& instance = sharedInstance();
    // The instance is made on first use; after resetSharedApplication, the replacement is
    // answered.
    if (!instance) instance = make<UIApplication>();
    return instance;
}

// Replaces the instance outright: the old one's windows, delegate, hooks and notification schedule
// are not carried over.
void UIApplication::resetSharedApplication() { sharedInstance() = make<UIApplication>(); }

// Only windows still alive are answered, in registration order. Expired entries stay in windows_
// until the next addWindow or removeWindow.
std::vector<Ref<UIWindow>> UIApplication::windows() const {
    std::vector<Ref<UIWindow>> alive;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) alive.push_back(window);
    }
    return alive;
}

void UIApplication::addWindow(const Ref<UIWindow>& window) {
    // Pruning expired entries on each add keeps the list from growing with destroyed windows.
    // Adding the same window twice keeps both entries.
    std::erase_if(windows_, [](const Weak<UIWindow>& w) { return w.expired(); });
    windows_.push_back(window);
}

// Compares by address, so it needs no Ref to the window. It also drops every expired entry, and
// each entry for that window if it was added twice.
void UIApplication::removeWindow(const UIWindow* window) {
    std::erase_if(windows_, [&](const Weak<UIWindow>& w) {
        auto locked = w.lock();
        return !locked || locked.get() == window;
    });
}

bool UIApplication::openURL(const Ref<NSURL>& url) {
    if (!url) return false;
    // A set hook replaces the desktop opener entirely, and its answer is returned as it is.
    if (openURLHook_) return openURLHook_(url);
    return openWithDesktop(url);
}

// Only checks that the URL has a scheme, with nothing spawned or asked. A URL without a scheme
// answers false.
bool UIApplication::canOpenURL(const Ref<NSURL>& url) const { return url && url->scheme(); }

void UIApplication::exitProcess(int status) {
    // With an exit hook set, the process goes on after the call, so callers must be ready for
    // exitProcess to return.
    if (exitHook_) {
        exitHook_(status);
        return;
    }
    std::exit(status);
}

void UIApplication::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    NSNotificationCenter::defaultCenter()->postNotificationName(name, self(), userInfo);
}

bool UIApplication::launchWithOptions(const Ref<NSDictionary>& givenOptions) {
    auto me = self<UIApplication>();
    // A local notification that fired while the application did not run launches it.
    Ref<NSDictionary> launchOptions = givenOptions;
    // Restoring reschedules what is still to come and answers the latest notification missed.
    // missedLocalNotification_ is cleared once that answer is held here.
    Ref<UILocalNotification> fired = restoreLocalNotifications();
    missedLocalNotification_ = nullptr;
    // Options the caller gave win: the fired notification is added only when no local-notification
    // entry is already present. The given dictionary is copied, not changed. For example, nil
    // options and a missed notification give a one-entry dictionary under the local-notification
    // key.
    if (fired && !(launchOptions && launchOptions->objectForKey(UIApplicationLaunchOptionsLocalNotificationKey))) {
        auto options = launchOptions ? NSMutableDictionary::dictionaryWithDictionary(launchOptions)
                                     : NSMutableDictionary::dictionary();
        options->setObjectForKey(fired, UIApplicationLaunchOptionsLocalNotificationKey);
        launchOptions = options;
    }
    // Launching runs in the inactive state; becomeActive at the end switches to active only after
    // the did-finish notification.
    state_ = UIApplicationStateInactive;
    bool answer = true;
    if (auto d = delegate()) {
        // The platform carries on whatever will-finish answers, except for a URL it was asked to open.
        d->applicationWillFinishLaunchingWithOptions(me, launchOptions);
        // Without a delegate the answer stays true.
        answer = d->applicationDidFinishLaunchingWithOptions(me, launchOptions);
    }
    post(UIApplicationDidFinishLaunchingNotification, launchOptions);
    becomeActive();
    return answer;
}

void UIApplication::becomeActive() {
    // The state changes before the delegate hears, so applicationState() reads active inside
    // applicationDidBecomeActive.
    state_ = UIApplicationStateActive;
    if (auto d = delegate()) d->applicationDidBecomeActive(self<UIApplication>());
    post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::resignActive() {
    if (auto d = delegate()) d->applicationWillResignActive(self<UIApplication>());
    post(UIApplicationWillResignActiveNotification);
    // The state changes only after the delegate and observers ran, so they still see active during
    // will-resign.
    state_ = UIApplicationStateInactive;
}

void UIApplication::enterBackground() {
    // A repeated call in the background does nothing. From inactive, no will-resign is sent. From
    // active, resignActive runs first, giving will-resign, then did-enter-background.
    if (state_ == UIApplicationStateBackground) return;
    if (state_ == UIApplicationStateActive) resignActive();
    state_ = UIApplicationStateBackground;
    if (auto d = delegate()) d->applicationDidEnterBackground(self<UIApplication>());
    post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
    // Only leaves the background; from active or inactive the call does nothing. The delegate
    // hears will-enter-foreground while inactive, then did-become-active.
    if (state_ != UIApplicationStateBackground) return;
    state_ = UIApplicationStateInactive;
    if (auto d = delegate()) d->applicationWillEnterForeground(self<UIApplication>());
    post(UIApplicationWillEnterForegroundNotification);
    becomeActive();
}

void UIApplication::terminate() {
    // Neither the state nor the process is changed here.
    if (auto d = delegate()) d->applicationWillTerminate(self<UIApplication>());
    post(UIApplicationWillTerminateNotification);
}

void UIApplication::receiveMemoryWarning() {
    if (auto d = delegate()) d->applicationDidReceiveMemoryWarning(self<UIApplication>());
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

void UIApplication::significantTimeChange() {
    if (auto d = delegate()) d->applicationSignificantTimeChange(self<UIApplication>());
    post(UIApplicationSignificantTimeChangeNotification);
}

bool UIApplication::handleOpenURL(const Ref<NSURL>& url, const Ref<NSString>& sourceApplication,
                                  const Id& annotation) {
    // With a nil URL, or with no delegate, the URL counts as unhandled.
    if (!url) return false;
    auto d = delegate();
    return d && d->applicationOpenURLSourceApplicationAnnotation(self<UIApplication>(), url, sourceApplication,
                                                                 annotation);
}

void UIApplication::changeStatusBarOrientation(UIInterfaceOrientation orientation, NSTimeInterval duration) {
    // The old value is kept so that the did-change call and notification report it, while the
    // will-change ones report the new value. For example, portrait to landscape-left sends
    // landscape-left first and portrait after, both as numbers. Will-change observers still read
    // the old value from statusBarOrientation().
    UIInterfaceOrientation old = statusBarOrientation_;
    auto me = self<UIApplication>();
    if (auto d = delegate()) d->applicationWillChangeStatusBarOrientationDuration(me, orientation, duration);
    post(UIApplicationWillChangeStatusBarOrientationNotification,
         NSDictionary::dictionaryWithObjectForKey(ns(static_cast<long>(orientation)),
                                                  UIApplicationStatusBarOrientationUserInfoKey));
    statusBarOrientation_ = orientation;
    if (auto d = delegate()) d->applicationDidChangeStatusBarOrientation(me, old);
    post(UIApplicationDidChangeStatusBarOrientationNotification,
         NSDictionary::dictionaryWithObjectForKey(ns(static_cast<long>(old)),
                                                  UIApplicationStatusBarOrientationUserInfoKey));
}

CGRect UIApplication::statusBarFrame() const {
    // Until a frame is set, the frame is derived from the main screen: a 320-point-wide screen
    // gives {0, 0, 320, 20}.
    if (statusBarFrameSet_) return statusBarFrame_;
    return CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 20);
}

void UIApplication::changeStatusBarFrame(CGRect frame) {
    // old comes from statusBarFrame(), so before any change it is the derived default, not the
    // zeroed field.
    CGRect old = statusBarFrame();
    auto me = self<UIApplication>();
    if (auto d = delegate()) d->applicationWillChangeStatusBarFrame(me, frame);
    post(UIApplicationWillChangeStatusBarFrameNotification,
         NSDictionary::dictionaryWithObjectForKey(NSValue::valueWithCGRect(frame),
                                                  UIApplicationStatusBarFrameUserInfoKey));
    statusBarFrame_ = frame;
    statusBarFrameSet_ = true;
    if (auto d = delegate()) d->applicationDidChangeStatusBarFrame(me, old);
    post(UIApplicationDidChangeStatusBarFrameNotification,
         NSDictionary::dictionaryWithObjectForKey(NSValue::valueWithCGRect(old), UIApplicationStatusBarFrameUserInfoKey));
}

// This and the other delivery methods down to deliverLocalNotification only call the delegate;
// none posts a notification.
void UIApplication::deliverUserNotificationSettings(const Id& settings) {
    if (auto d = delegate()) d->applicationDidRegisterUserNotificationSettings(self<UIApplication>(), settings);
}

void UIApplication::deliverDeviceToken(const Ref<NSData>& deviceToken) {
    if (auto d = delegate()) {
        d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(self<UIApplication>(), deviceToken);
    }
}

void UIApplication::failToRegisterForRemoteNotifications(const Ref<NSError>& error) {
    if (auto d = delegate()) d->applicationDidFailToRegisterForRemoteNotificationsWithError(self<UIApplication>(), error);
}

void UIApplication::deliverRemoteNotification(const Ref<NSDictionary>& userInfo) {
    if (auto d = delegate()) d->applicationDidReceiveRemoteNotification(self<UIApplication>(), userInfo);
}

void UIApplication::deliverLocalNotification(const Id& notification) {
    if (auto d = delegate()) d->applicationDidReceiveLocalNotification(self<UIApplication>(), notification);
}

void UIApplication::protectedDataWillBecomeUnavailable() {
    if (auto d = delegate()) d->applicationProtectedDataWillBecomeUnavailable(self<UIApplication>());
    post(UIApplicationProtectedDataWillBecomeUnavailable);
}

void UIApplication::protectedDataDidBecomeAvailable() {
    if (auto d = delegate()) d->applicationProtectedDataDidBecomeAvailable(self<UIApplication>());
    post(UIApplicationProtectedDataDidBecomeAvailable);
}

NSUInteger UIApplication::supportedInterfaceOrientationsForWindow(const Ref<UIWindow>& window) {
    auto d = delegate();
    // Without a delegate, every orientation is allowed; otherwise the delegate's answer is
    // returned as it is.
    return d ? d->applicationSupportedInterfaceOrientationsForWindow(self<UIApplication>(), window)
             : UIInterfaceOrientationMaskAll;
}

