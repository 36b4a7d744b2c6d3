#include "Platform/UIKit/UIApplication.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/CommonCrypto/CommonRandom.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/ApplicationHome.h"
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
// The delegate's defaults: what the platform does for a delegate without the method.

void UIApplicationDelegate::applicationDidFinishLaunching(const Ref<UIApplication>&) {}
bool UIApplicationDelegate::applicationWillFinishLaunchingWithOptions(const Ref<UIApplication>&,
                                                                      const Ref<NSDictionary>&) {
    return true;
}
bool UIApplicationDelegate::applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                                     const Ref<NSDictionary>&) {
    // A delegate with only the older launch method gets that one.
    applicationDidFinishLaunching(application);
    return true;
}
void UIApplicationDelegate::applicationDidBecomeActive(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillResignActive(const Ref<UIApplication>&) {}
bool UIApplicationDelegate::applicationHandleOpenURL(const Ref<UIApplication>&, const Ref<NSURL>&) { return false; }
bool UIApplicationDelegate::applicationOpenURLSourceApplicationAnnotation(const Ref<UIApplication>& application,
                                                                          const Ref<NSURL>& url,
                                                                          const Ref<NSString>&, const Id&) {
    return applicationHandleOpenURL(application, url);
}
void UIApplicationDelegate::applicationDidReceiveMemoryWarning(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillTerminate(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationSignificantTimeChange(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillChangeStatusBarOrientationDuration(const Ref<UIApplication>&,
                                                                              UIInterfaceOrientation, NSTimeInterval) {}
void UIApplicationDelegate::applicationDidChangeStatusBarOrientation(const Ref<UIApplication>&,
                                                                     UIInterfaceOrientation) {}
void UIApplicationDelegate::applicationWillChangeStatusBarFrame(const Ref<UIApplication>&, CGRect) {}
void UIApplicationDelegate::applicationDidChangeStatusBarFrame(const Ref<UIApplication>&, CGRect) {}
void UIApplicationDelegate::applicationDidRegisterUserNotificationSettings(const Ref<UIApplication>&, const Id&) {}
void UIApplicationDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<UIApplication>&,
                                                                                        const Ref<NSData>&) {}
void UIApplicationDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<UIApplication>&,
                                                                                        const Ref<NSError>&) {}
void UIApplicationDelegate::applicationDidReceiveRemoteNotification(const Ref<UIApplication>&,
                                                                    const Ref<NSDictionary>&) {}
void UIApplicationDelegate::applicationDidReceiveLocalNotification(const Ref<UIApplication>&, const Id&) {}
void UIApplicationDelegate::applicationDidEnterBackground(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillEnterForeground(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationProtectedDataWillBecomeUnavailable(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationProtectedDataDidBecomeAvailable(const Ref<UIApplication>&) {}
NSUInteger UIApplicationDelegate::applicationSupportedInterfaceOrientationsForWindow(const Ref<UIApplication>&,
                                                                                     const Ref<UIWindow>&) {
    return UIInterfaceOrientationMaskAll;
}
Ref<UIWindow> UIApplicationDelegate::window() const { return nullptr; }
void UIApplicationDelegate::setWindow(const Ref<UIWindow>&) {}

// ---------------------------------------------------------------------------------------------------
// The application object.

namespace {
Ref<UIApplication>& sharedInstance() {
    static Ref<UIApplication>* instance = new Ref<UIApplication>();
    return *instance;
}

// Opens the URL with the desktop's opener, given as an argument vector: no shell ever sees the URL.
bool openWithDesktop(const Ref<NSURL>& url) {
    std::string text = url->absoluteString()->utf8();
    char program[] = "xdg-open";
    char* argv[] = {program, text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener without waiting for it.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}
}  // namespace

Ref<UIApplication> UIApplication::sharedApplication() {
    Ref<UIApplication>& instance = sharedInstance();
    if (!instance) instance = make<UIApplication>();
    return instance;
}

void UIApplication::resetSharedApplication() { sharedInstance() = make<UIApplication>(); }

std::vector<Ref<UIWindow>> UIApplication::windows() const {
    std::vector<Ref<UIWindow>> alive;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) alive.push_back(window);
    }
    return alive;
}

void UIApplication::addWindow(const Ref<UIWindow>& window) {
    std::erase_if(windows_, [](const Weak<UIWindow>& w) { return w.expired(); });
    windows_.push_back(window);
}

void UIApplication::removeWindow(const UIWindow* window) {
    std::erase_if(windows_, [&](const Weak<UIWindow>& w) {
        auto locked = w.lock();
        return !locked || locked.get() == window;
    });
}

bool UIApplication::openURL(const Ref<NSURL>& url) {
    if (!url) return false;
    if (openURLHook_) return openURLHook_(url);
    return openWithDesktop(url);
}

bool UIApplication::canOpenURL(const Ref<NSURL>& url) const { return url && url->scheme(); }

void UIApplication::exitProcess(int status) {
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
    Ref<UILocalNotification> fired = restoreLocalNotifications();
    missedLocalNotification_ = nullptr;
    if (fired && !(launchOptions && launchOptions->objectForKey(UIApplicationLaunchOptionsLocalNotificationKey))) {
        auto options = launchOptions ? NSMutableDictionary::dictionaryWithDictionary(launchOptions)
                                     : NSMutableDictionary::dictionary();
        options->setObjectForKey(fired, UIApplicationLaunchOptionsLocalNotificationKey);
        launchOptions = options;
    }
    state_ = UIApplicationStateInactive;
    bool answer = true;
    if (auto d = delegate()) {
        // The platform carries on whatever will-finish answers, except for a URL it was asked to open.
        d->applicationWillFinishLaunchingWithOptions(me, launchOptions);
        answer = d->applicationDidFinishLaunchingWithOptions(me, launchOptions);
    }
    post(UIApplicationDidFinishLaunchingNotification, launchOptions);
    becomeActive();
    return answer;
}

void UIApplication::becomeActive() {
    state_ = UIApplicationStateActive;
    if (auto d = delegate()) d->applicationDidBecomeActive(self<UIApplication>());
    post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::resignActive() {
    if (auto d = delegate()) d->applicationWillResignActive(self<UIApplication>());
    post(UIApplicationWillResignActiveNotification);
    state_ = UIApplicationStateInactive;
}

void UIApplication::enterBackground() {
    if (state_ == UIApplicationStateBackground) return;
    if (state_ == UIApplicationStateActive) resignActive();
    state_ = UIApplicationStateBackground;
    if (auto d = delegate()) d->applicationDidEnterBackground(self<UIApplication>());
    post(UIApplicationDidEnterBackgroundNotification);
}

void UIApplication::enterForeground() {
    if (state_ != UIApplicationStateBackground) return;
    state_ = UIApplicationStateInactive;
    if (auto d = delegate()) d->applicationWillEnterForeground(self<UIApplication>());
    post(UIApplicationWillEnterForegroundNotification);
    becomeActive();
}

void UIApplication::terminate() {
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
    if (!url) return false;
    auto d = delegate();
    return d && d->applicationOpenURLSourceApplicationAnnotation(self<UIApplication>(), url, sourceApplication,
                                                                 annotation);
}

void UIApplication::changeStatusBarOrientation(UIInterfaceOrientation orientation, NSTimeInterval duration) {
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
    if (statusBarFrameSet_) return statusBarFrame_;
    return CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 20);
}

void UIApplication::changeStatusBarFrame(CGRect frame) {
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
    return d ? d->applicationSupportedInterfaceOrientationsForWindow(self<UIApplication>(), window)
             : UIInterfaceOrientationMaskAll;
}

// ---------------------------------------------------------------------------------------------------
// Remote notifications.

namespace {
constexpr size_t kDeviceTokenLength = 32;
// A payload file larger than this is not a notification's.
constexpr std::streamsize kMaximumPayloadFileSize = 1 << 20;

// The Library, made when it is missing.
void makeLibrary() {
    std::error_code ignored;
    std::filesystem::create_directories(ApplicationHome::libraryPath(), ignored);
}

std::string deviceTokenPath() { return ApplicationHome::libraryPath() + "/RemoteNotificationDeviceToken"; }
std::string keptLocalNotificationsPath() { return ApplicationHome::libraryPath() + "/LocalNotifications.plist"; }
}  // namespace

Ref<NSData> UIApplication::remoteNotificationDeviceToken() {
    std::string path = deviceTokenPath();
    {
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (bytes.size() == kDeviceTokenLength) return NSData::dataWithBytes(bytes.data(), bytes.size());
    }
    // Made once: a new device's token, kept for the device's life.
    std::vector<uint8_t> token(kDeviceTokenLength);
    if (CCRandomGenerateBytes(token.data(), token.size()) != 0) return nullptr;
    Ref<NSData> data = NSData::dataWithVector(std::vector<uint8_t>(token));
    makeLibrary();
    if (data->writeToFile(ns(path), true)) ::chmod(path.c_str(), 0600);
    return data;
}

void UIApplication::registerForRemoteNotificationTypes(NSUInteger types) {
    remoteNotificationTypes_ = types;
    Weak<UIApplication> weak = weakSelf<UIApplication>();
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        auto me = weak.lock();
        if (!me) return;
        if (me->remoteRegistrationError_) return me->failToRegisterForRemoteNotifications(me->remoteRegistrationError_);
        Ref<NSData> token = remoteNotificationDeviceToken();
        if (!token) {
            return me->failToRegisterForRemoteNotifications(NSError::errorWithDomain(
                NSCocoaErrorDomain, 3000, NSError::userInfoWithDescription(ns("no device token could be made"))));
        }
        me->deliverDeviceToken(token);
    });
}

Ref<NSDictionary> UIApplication::remoteNotificationPayloadWithArgument(const std::string& argument, std::string& message) {
    size_t first = argument.find_first_not_of(" \t");
    std::string text;
    if (first != std::string::npos && argument[first] == '{') {
        text = argument;
    } else {
        std::ifstream file(argument, std::ios::binary);
        if (!file) {
            message = "neither a JSON object nor a readable file: " + argument;
            return nullptr;
        }
        text.resize(static_cast<size_t>(kMaximumPayloadFileSize) + 1);
        file.read(text.data(), kMaximumPayloadFileSize + 1);
        text.resize(static_cast<size_t>(file.gcount()));
        if (static_cast<std::streamsize>(text.size()) > kMaximumPayloadFileSize) {
            message = argument + " is too large for a notification's payload";
            return nullptr;
        }
    }
    Ref<NSError> error;
    auto payload = as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(text.data(), text.size()),
                                                                            NSJSONReadingOptions(0), &error));
    if (!payload) message = "the payload is not a JSON object";
    return payload;
}

// ---------------------------------------------------------------------------------------------------
// Local notifications.

void UIApplication::scheduleLocalNotification(const Ref<UILocalNotification>& notification) {
    restoreLocalNotifications();
    if (!notification) return;
    auto copy = as<UILocalNotification>(notification->copy());
    Ref<NSDate> fireDate = copy->effectiveFireDate();
    localNotifications_.push_back({nextLocalNotificationIdentity_++, copy, fireDate ? fireDate : NSDate::date(), nullptr});
    scheduleTimer(localNotifications_.back());
    keepLocalNotifications();
}

void UIApplication::scheduleTimer(ScheduledNotification& scheduled) {
    Weak<UIApplication> weak = weakSelf<UIApplication>();
    uint64_t identity = scheduled.identity;
    scheduled.timer = NSTimer::timerWithFireDate(scheduled.fireDate, 0, false, [weak, identity](const Ref<NSTimer>&) {
        if (auto me = weak.lock()) me->fireLocalNotification(identity);
    });
    NSRunLoop::mainRunLoop()->addTimer(scheduled.timer);
}

void UIApplication::fireLocalNotification(uint64_t identity) {
    auto it = std::find_if(localNotifications_.begin(), localNotifications_.end(),
                           [identity](const ScheduledNotification& s) { return s.identity == identity; });
    if (it == localNotifications_.end()) return;
    Ref<UILocalNotification> notification = it->notification;
    Ref<NSDate> next = notification->nextFireDateAfterDate(it->fireDate);
    if (next && next->timeIntervalSinceDate(it->fireDate) > 0) {
        it->fireDate = next;
        scheduleTimer(*it);
    } else {
        localNotifications_.erase(it);
    }
    keepLocalNotifications();
    deliverLocalNotification(as<UILocalNotification>(notification->copy()));
}

void UIApplication::cancelAllLocalNotifications() {
    restoreLocalNotifications();
    for (auto& scheduled : localNotifications_) scheduled.timer->invalidate();
    localNotifications_.clear();
    keepLocalNotifications();
}

Ref<NSArray> UIApplication::scheduledLocalNotifications() {
    restoreLocalNotifications();
    auto notifications = NSMutableArray::array();
    for (const auto& scheduled : localNotifications_) notifications->addObject(scheduled.notification->copy());
    return notifications;
}

void UIApplication::keepLocalNotifications() const {
    auto kept = NSMutableArray::array();
    for (const auto& scheduled : localNotifications_) {
        kept->addObject(nsdict({{"notification", scheduled.notification->dictionaryRepresentation()},
                                {"nextFireDate", scheduled.fireDate}}));
    }
    std::string path = keptLocalNotificationsPath();
    if (kept->count() == 0) {
        std::remove(path.c_str());
        return;
    }
    makeLibrary();
    NSPropertyListSerialization::writePropertyListToFile(kept, ns(path), NSPropertyListBinaryFormat_v1_0, true);
}

Ref<UILocalNotification> UIApplication::restoreLocalNotifications() {
    if (localNotificationsRestored_) return missedLocalNotification_;
    localNotificationsRestored_ = true;
    std::string path = keptLocalNotificationsPath();
    Ref<NSData> data = NSData::dataWithContentsOfFile(ns(path));
    auto kept = data ? as<NSArray>(NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable,
                                                                                      nullptr, nullptr))
                     : nullptr;
    if (!kept) return nullptr;
    Ref<NSDate> now = NSDate::date();
    Ref<UILocalNotification> latest;
    Ref<NSDate> latestDate;
    for (const Id& entry : *kept) {
        auto dictionary = as<NSDictionary>(entry);
        auto notification = dictionary ? UILocalNotification::notificationWithDictionary(
                                             as<NSDictionary>(dictionary->objectForKey("notification")))
                                       : nullptr;
        auto fireDate = dictionary ? as<NSDate>(dictionary->objectForKey("nextFireDate")) : nullptr;
        if (!notification || !fireDate) continue;
        // What fired while the application did not run; a repeat moves on to its first date to come.
        for (int step = 0; fireDate->timeIntervalSinceDate(now) <= 0; ++step) {
            if (!latestDate || fireDate->timeIntervalSinceDate(latestDate) > 0) {
                latest = notification;
                latestDate = fireDate;
            }
            Ref<NSDate> next = notification->nextFireDateAfterDate(fireDate);
            // A repeat too fine to catch up with stops repeating.
            if (!next || next->timeIntervalSinceDate(fireDate) <= 0 || step >= 10000) {
                fireDate = nullptr;
                break;
            }
            fireDate = next;
        }
        if (!fireDate) continue;
        localNotifications_.push_back({nextLocalNotificationIdentity_++, notification, fireDate, nullptr});
        scheduleTimer(localNotifications_.back());
    }
    keepLocalNotifications();
    missedLocalNotification_ = latest;
    return latest;
}
