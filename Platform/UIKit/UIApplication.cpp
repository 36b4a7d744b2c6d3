#include "Platform/UIKit/UIApplication.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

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

bool UIApplication::launchWithOptions(const Ref<NSDictionary>& launchOptions) {
    auto me = self<UIApplication>();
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
// Events by name.

namespace {

struct EventName {
    const char* name;
    const char* argument;  // null when the event takes none
    const char* help;
};

const EventName kEvents[] = {
    {"become-active", nullptr, "the application becomes active"},
    {"resign-active", nullptr, "the application resigns being active"},
    {"background", nullptr, "the application enters the background"},
    {"foreground", nullptr, "the application returns to the foreground"},
    {"memory-warning", nullptr, "the system warns of low memory"},
    {"significant-time-change", nullptr, "the day changed, or the time zone"},
    {"open-url", "URL", "another application asks this one to open the URL"},
    {"status-bar-orientation", "1-4", "the status bar turns (1 portrait, 2 upside down, 3 and 4 landscape)"},
    {"status-bar-frame", "{{x, y}, {w, h}}", "the status bar changes its frame"},
    {"device-token", "HEX", "the registration for remote notifications gives the device token"},
    {"device-token-error", "TEXT", "the registration for remote notifications fails"},
    {"remote-notification", "JSON", "a remote notification arrives with the JSON payload"},
    {"local-notification", "TEXT", "a local notification fires"},
    {"protected-data-unavailable", nullptr, "the device locks its protected data"},
    {"protected-data-available", nullptr, "the device unlocks its protected data"},
    {"touch-begin", "X,Y", "a finger touches the key window at the point (points)"},
    {"touch-move", "X,Y", "the finger moves to the point"},
    {"touch-end", "X,Y", "the finger lifts at the point"},
    {"touch-cancel", nullptr, "the system cancels the finger's touch"},
    {"terminate", nullptr, "the application terminates"},
};

bool parseRect(const std::string& text, CGRect& rect) {
    double x, y, w, h;
    if (std::sscanf(text.c_str(), " {{%lf , %lf} , {%lf , %lf}}", &x, &y, &w, &h) != 4) return false;
    rect = CGRectMake(static_cast<CGFloat>(x), static_cast<CGFloat>(y), static_cast<CGFloat>(w),
                      static_cast<CGFloat>(h));
    return true;
}

bool parsePoint(const std::string& text, CGPoint& point) {
    double x, y;
    int used = 0;
    if (std::sscanf(text.c_str(), " %lf , %lf %n", &x, &y, &used) != 2 || size_t(used) != text.size()) return false;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    point = CGPointMake(static_cast<CGFloat>(x), static_cast<CGFloat>(y));
    return true;
}

Ref<NSData> parseHex(const std::string& text) {
    if (text.empty() || text.size() % 2) return nullptr;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        if (*end) return nullptr;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return NSData::dataWithVector(std::move(bytes));
}

}  // namespace

std::string UIApplication::eventHelp() {
    std::string help;
    for (const EventName& event : kEvents) {
        std::string name = event.name;
        if (event.argument) name += std::string("=") + event.argument;
        help += "  " + name + std::string(name.size() < 34 ? 34 - name.size() : 1, ' ') + event.help + "\n";
    }
    return help;
}

bool UIApplication::sendEvent(const std::string& name, const std::string& argument, std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    const EventName* known = nullptr;
    for (const EventName& event : kEvents) {
        if (name == event.name) known = &event;
    }
    if (!known) return fail("unknown event \"" + name + "\"");
    if (known->argument && argument.empty()) return fail("the event " + name + " needs " + known->argument);

    if (name == "become-active") {
        becomeActive();
    } else if (name == "resign-active") {
        resignActive();
    } else if (name == "background") {
        enterBackground();
    } else if (name == "foreground") {
        enterForeground();
    } else if (name == "memory-warning") {
        receiveMemoryWarning();
    } else if (name == "significant-time-change") {
        significantTimeChange();
    } else if (name == "open-url") {
        Ref<NSURL> url = NSURL::URLWithString(ns(argument));
        if (!url) return fail("not a URL: " + argument);
        bool handled = handleOpenURL(url, nullptr, nullptr);
        if (message) *message = handled ? "handled" : "not handled";
    } else if (name == "status-bar-orientation") {
        int value = std::atoi(argument.c_str());
        if (value < 1 || value > 4) return fail("the orientation is 1 to 4");
        changeStatusBarOrientation(static_cast<UIInterfaceOrientation>(value), 0.3);
    } else if (name == "status-bar-frame") {
        CGRect frame;
        if (!parseRect(argument, frame)) return fail("not a rectangle: " + argument);
        changeStatusBarFrame(frame);
    } else if (name == "device-token") {
        Ref<NSData> token = parseHex(argument);
        if (!token) return fail("not hexadecimal bytes: " + argument);
        deliverDeviceToken(token);
    } else if (name == "device-token-error") {
        failToRegisterForRemoteNotifications(NSError::errorWithDomain(
            NSCocoaErrorDomain, 3010, NSError::userInfoWithDescription(ns(argument))));
    } else if (name == "remote-notification") {
        Ref<NSError> error;
        auto payload = as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(
            NSData::dataWithBytes(argument.data(), argument.size()), NSJSONReadingOptions(0), &error));
        if (!payload) return fail("the payload is not a JSON object");
        deliverRemoteNotification(payload);
    } else if (name == "local-notification") {
        deliverLocalNotification(ns(argument));
    } else if (name == "protected-data-unavailable") {
        protectedDataWillBecomeUnavailable();
    } else if (name == "protected-data-available") {
        protectedDataDidBecomeAvailable();
    } else if (name.starts_with("touch-")) {
        return sendTouchEvent(name, argument, message);
    } else if (name == "terminate") {
        terminate();
    }
    return true;
}

bool UIApplication::sendTouchEvent(const std::string& name, const std::string& argument, std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    CGPoint point{};
    if (name != "touch-cancel" && !parsePoint(argument, point)) return fail("not a point: " + argument);
    if (name == "touch-begin") {
        if (eventTouch_) return fail("a finger is down already");
        auto window = keyWindow();
        if (!window) return fail("there is no key window");
        eventTouch_ = window->beginTouch(point);
        if (!eventTouch_) return fail("the application ignores touches");
        return true;
    }
    if (!eventTouch_) return fail("no finger is down");
    auto window = eventTouch_->window();
    if (!window) {
        eventTouch_ = nullptr;
        return fail("the finger's window is gone");
    }
    if (name == "touch-move") {
        window->moveTouch(eventTouch_, point);
        return true;
    }
    Ref<UITouch> touch = std::move(eventTouch_);
    if (name == "touch-end") {
        window->endTouch(touch, point);
    } else {
        window->cancelTouch(touch);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The command line and the main loop.

bool UIApplicationArguments::parse(int argc, char** argv, UIApplicationArguments& arguments, std::string& message) {
    auto value = [&](int& i, const std::string& option, std::string& out) {
        if (i + 1 >= argc) {
            message = option + " needs a value";
            return false;
        }
        out = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        std::string text;
        if (option == "--help" || option == "-h") {
            arguments.help = true;
        } else if (option == "--home") {
            if (!value(i, option, arguments.home)) return false;
        } else if (option == "--bundle") {
            if (!value(i, option, arguments.bundle)) return false;
        } else if (option == "--idiom") {
            if (!value(i, option, arguments.idiom)) return false;
            if (arguments.idiom != "phone" && arguments.idiom != "pad") {
                message = "--idiom is phone or pad";
                return false;
            }
        } else if (option == "--run-for") {
            if (!value(i, option, text)) return false;
            char* end = nullptr;
            arguments.runFor = std::strtod(text.c_str(), &end);
            if (text.empty() || *end || arguments.runFor < 0) {
                message = "--run-for takes a number of seconds";
                return false;
            }
        } else if (option == "--no-stdin") {
            arguments.readStandardInput = false;
        } else if (option == "--event") {
            if (!value(i, option, text)) return false;
            Event event;
            size_t at = text.rfind('@');
            if (at != std::string::npos) {
                char* end = nullptr;
                std::string seconds = text.substr(at + 1);
                event.at = std::strtod(seconds.c_str(), &end);
                if (seconds.empty() || *end || event.at < 0) {
                    message = "--event " + text + ": the time after @ is a number of seconds";
                    return false;
                }
                text.resize(at);
            }
            size_t equals = text.find('=');
            event.name = text.substr(0, equals);
            if (equals != std::string::npos) event.argument = text.substr(equals + 1);
            arguments.events.push_back(std::move(event));
        } else {
            message = "unknown option " + option;
            return false;
        }
    }
    return true;
}

std::string UIApplicationArguments::usage(const char* program) {
    return std::string("usage: ") + (program ? program : "app") +
           " [--home DIR] [--bundle DIR] [--idiom phone|pad] [--run-for SECONDS] [--no-stdin]\n"
           "       [--event NAME[=ARGUMENT][@SECONDS]]...\n\n"
           "Runs the application headless until it terminates, --run-for has passed or it is interrupted.\n"
           "Events come from --event (at the given time after launch) and, one per line as NAME[=ARGUMENT],\n"
           "from standard input. The events:\n" +
           UIApplication::eventHelp();
}

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// The delegate's class: the one named, else the one that the main interface file names.
Class delegateClass(const Ref<NSString>& delegateClassName, std::string& message) {
    Ref<NSString> name = delegateClassName;
    if (!name) {
        Ref<NSBundle> bundle = NSBundle::mainBundle();
        Ref<NSString> key = ns(UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiomPad ? "NSMainNibFile~ipad"
                                                                                     : "NSMainNibFile");
        auto file = as<NSString>(bundle->objectForInfoDictionaryKey(key));
        if (!file) file = as<NSString>(bundle->objectForInfoDictionaryKey(ns("NSMainNibFile")));
        if (!file) return nullptr;  // no main interface: no delegate
        Ref<NSString> path = bundle->pathForResourceOfType(file, ns("plist"));
        auto interface = path ? NSDictionary::dictionaryWithContentsOfFile(path) : nullptr;
        name = interface ? as<NSString>(interface->objectForKey("delegateClass")) : nullptr;
        if (!name) {
            message = "the main interface file " + file->utf8() + ".plist names no delegateClass";
            return nullptr;
        }
    }
    Class cls = NSClassFromString(name);
    if (!cls || !cls->canAlloc()) message = "no application delegate class " + name->utf8();
    return cls;
}

// Reads events from standard input, one per line.
class StandardInputEvents {
public:
    StandardInputEvents(Ref<UIApplication> application, std::function<void()> terminate)
        : application_(std::move(application)), terminate_(std::move(terminate)) {
        token_ = NSRunLoop::mainRunLoop()->addFileDescriptorSource(STDIN_FILENO, POLLIN, [this](short events) {
            read(events);
        });
    }
    ~StandardInputEvents() { stop(); }

private:
    void stop() {
        if (token_) NSRunLoop::mainRunLoop()->removeFileDescriptorSource(token_);
        token_ = 0;
    }
    void read(short events) {
        char chunk[4096];
        ssize_t n = (events & POLLNVAL) ? 0 : ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {
            stop();
            return;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
        for (size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (line.empty()) continue;
            if (line == "terminate") {
                terminate_();
                continue;
            }
            size_t equals = line.find('=');
            std::string message;
            if (!application_->sendEvent(line.substr(0, equals),
                                         equals == std::string::npos ? "" : line.substr(equals + 1), &message)) {
                std::cerr << message << "\n";
            } else if (!message.empty()) {
                std::cerr << line.substr(0, equals) << ": " << message << "\n";
            }
        }
    }
    Ref<UIApplication> application_;
    std::function<void()> terminate_;
    std::string buffer_;
    int token_ = 0;
};

}  // namespace

int UIApplicationMain(int argc, char** argv, const Ref<NSString>& principalClassName,
                      const Ref<NSString>& delegateClassName) {
    UIApplicationArguments arguments;
    std::string message;
    if (!UIApplicationArguments::parse(argc, argv, arguments, message)) {
        std::cerr << message << "\n" << UIApplicationArguments::usage(argc > 0 ? argv[0] : nullptr);
        return 2;
    }
    if (arguments.help) {
        std::cout << UIApplicationArguments::usage(argc > 0 ? argv[0] : nullptr);
        return 0;
    }
    if (principalClassName && !principalClassName->isEqualToString("UIApplication")) {
        std::cerr << "only UIApplication can be the principal class\n";
        return 2;
    }
    if (!arguments.bundle.empty()) {
        Ref<NSBundle> bundle = NSBundle::bundleWithPath(ns(arguments.bundle));
        if (!bundle) {
            std::cerr << "no bundle folder " << arguments.bundle << "\n";
            return 2;
        }
        NSBundle::setMainBundle(bundle);
    }
    if (arguments.idiom == "pad") UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    Ref<NSString> identifier = NSBundle::mainBundle()->bundleIdentifier();
    std::string home = arguments.home.empty()
                           ? ApplicationHome::defaultPath(identifier ? identifier->utf8() : std::string("application"))
                           : arguments.home;
    if (!ApplicationHome::setPath(home)) {
        std::cerr << "cannot make the application's home " << home << "\n";
        return 1;
    }

    Ref<UIApplication> application = UIApplication::sharedApplication();
    Class cls = delegateClass(delegateClassName, message);
    if (!message.empty()) {
        std::cerr << message << "\n";
        return 1;
    }
    if (cls) {
        auto delegate = std::dynamic_pointer_cast<UIApplicationDelegate>(cls->alloc());
        if (!delegate) {
            std::cerr << cls->name() << " is not an application delegate\n";
            return 1;
        }
        application->setOwnedDelegate(delegate);
    }

    // Interrupts end the loop through a pipe that the loop watches, which also keeps the loop waiting.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    struct sigaction action {}, oldInterrupt {}, oldTerminate {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &oldInterrupt);
    ::sigaction(SIGTERM, &action, &oldTerminate);
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    bool terminated = false;
    auto terminateOnce = [&] {
        if (terminated) return;
        terminated = true;
        application->terminate();
        loop->stop();
    };
    int signalToken = loop->addFileDescriptorSource(signalPipe[0], POLLIN, [&](short) {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        terminateOnce();
    });

    application->launchWithOptions(nullptr);

    std::vector<Ref<NSTimer>> timers;
    for (const auto& event : arguments.events) {
        timers.push_back(NSTimer::scheduledTimerWithTimeInterval(event.at, false, [&, event](const Ref<NSTimer>&) {
            std::string text;
            if (event.name == "terminate") {
                terminateOnce();
            } else if (!application->sendEvent(event.name, event.argument, &text)) {
                std::cerr << text << "\n";
            }
        }));
    }
    if (arguments.runFor >= 0) {
        timers.push_back(
            NSTimer::scheduledTimerWithTimeInterval(arguments.runFor, false, [&](const Ref<NSTimer>&) { terminateOnce(); }));
    }
    std::unique_ptr<StandardInputEvents> input;
    if (arguments.readStandardInput) input = std::make_unique<StandardInputEvents>(application, terminateOnce);

    // The signal pipe keeps the loop waiting until terminateOnce stops it.
    loop->run();

    input.reset();
    for (const auto& timer : timers) timer->invalidate();
    loop->removeFileDescriptorSource(signalToken);
    ::sigaction(SIGINT, &oldInterrupt, nullptr);
    ::sigaction(SIGTERM, &oldTerminate, nullptr);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return 0;
}
