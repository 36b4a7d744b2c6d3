#include "Platform/Headless/UIApplicationMain.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/CoreLocation/CLLocationSource.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"

namespace {

int signalPipe[2] = {-1, -1};
// The first interrupt or termination that came, which ends the process if the loop has not ended it by
// the end of the grace.
volatile sig_atomic_t endingSignal = 0;

void onGraceOver(int) {
    // The loop did not end the program in time (a step that does not return): the signal's own action
    // ends it now.
    const int signal = endingSignal ? static_cast<int>(endingSignal) : SIGTERM;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onSignal(int signal) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
    if (!endingSignal) {
        endingSignal = signal;
        ::alarm(kUIApplicationTerminationGraceSeconds);
    }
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

// Reads script steps from standard input, one per line, and hands them to the runner as they come. A line
// past kUIScriptMaxLineBytes is skipped with one log line, and the steps after it still run. While the
// steps queued hold the runner's bound, the rest of what was read waits and standard input is not read:
// input that comes faster than the steps run stays in its pipe.
class StandardInputScript {
public:
    explicit StandardInputScript(std::shared_ptr<UIScriptRunner> runner) : runner_(std::move(runner)) {
        runner_->setRoomHandler([this] { handOn(); });
        listen();
    }
    ~StandardInputScript() {
        runner_->setRoomHandler(nullptr);
        stop();
    }

private:
    void listen() {
        if (!token_ && !ended_) {
            token_ = NSRunLoop::mainRunLoop()->addFileDescriptorSource(STDIN_FILENO, POLLIN, [this](short events) {
                read(events);
            });
        }
    }
    void stop() {
        if (token_) NSRunLoop::mainRunLoop()->removeFileDescriptorSource(token_);
        token_ = 0;
    }
    // Reads a chunk. Input that cannot be read (a folder, a descriptor that is not open, a device's error)
    // ends as the end of input does, with a log line that says why.
    void read(short events) {
        const ssize_t n = (events & POLLNVAL) ? -1 : ::read(STDIN_FILENO, chunk_, sizeof chunk_);
        const int error = (events & POLLNVAL) ? EBADF : errno;
        if (n < 0 && (error == EINTR || error == EAGAIN || error == EWOULDBLOCK)) return;
        if (n < 0) NSLog("standard input cannot be read: %s", std::strerror(error));
        if (n <= 0) {
            ended_ = true;
            stop();
            lines_.finish([this](std::string_view line, bool tooLong) { take(line, tooLong); });
            runner_->close();
            return;
        }
        chunkStart_ = 0;
        chunkEnd_ = static_cast<size_t>(n);
        handOn();
    }
    // Hands the lines of the chunk read to the runner while it has room; reads on once all are handed.
    void handOn() {
        auto take = [this](std::string_view line, bool tooLong) { this->take(line, tooLong); };
        while (chunkStart_ < chunkEnd_ && runner_->hasRoom()) {
            const std::string_view rest(chunk_ + chunkStart_, chunkEnd_ - chunkStart_);
            const size_t end = rest.find('\n');
            const size_t length = end == std::string_view::npos ? rest.size() : end + 1;
            lines_.append(rest.substr(0, length), take);
            chunkStart_ += length;
        }
        if (chunkStart_ < chunkEnd_) {
            stop();
        } else {
            listen();
        }
    }
    void take(std::string_view line, bool tooLong) {
        ++lineNumber_;
        if (runner_->isFinished()) return;
        if (tooLong) {
            // Nothing of it is run, and what follows its end is read on.
            NSLog("standard input line %d: %s; it is skipped", lineNumber_, UIScriptLineTooLongMessage().c_str());
            return;
        }
        UIScriptStep step;
        bool blank = false;
        std::string why;
        if (!UIScriptParseLine(line, step, blank, why)) {
            runner_->appendFailure("line " + std::to_string(lineNumber_) + ": " + why);
        } else if (!blank) {
            step.line = lineNumber_;
            runner_->append(step);
        }
    }
    std::shared_ptr<UIScriptRunner> runner_;
    UIScriptLineReader lines_;
    char chunk_[4096];
    size_t chunkStart_ = 0;  // what of the chunk is not yet handed on
    size_t chunkEnd_ = 0;
    int lineNumber_ = 0;
    int token_ = 0;
    bool ended_ = false;
};

}  // namespace

bool UIApplicationPrepareProcess() {
    bool opened = true;
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is this one, as the lower ones are open.
        const int made = ::open("/dev/null", (descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY);
        if (made != descriptor) {
            if (made >= 0) ::close(made);
            opened = false;
        }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask | 077);
    return opened;
}

int UIApplicationMain(int argc, char** argv, const Ref<NSString>& principalClassName,
                      const Ref<NSString>& delegateClassName) {
    if (!UIApplicationPrepareProcess()) return 2;  // nothing can be said: standard error is not there
    // A write that fails is a failed write, which its writer handles: a log into a pipe whose reader has
    // gone (EPIPE), a file past the size limit (EFBIG). Neither signal ends the program.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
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
    if (arguments.camera == "none") {
        AVCaptureDevice::useNoCamera();
    } else if (!arguments.camera.empty() && arguments.camera != "v4l2") {
        AVCaptureDevice::useFileAsCamera(arguments.camera);
    }
    if (!arguments.audioInput.empty()) {
        AVAudioInput input;
        std::string why;
        if (AVAudioInput::parse(arguments.audioInput, input, why)) AVAudioSession::sharedInstance()->setInput(input);
    }
    std::vector<CLTrackPoint> track;
    if (!arguments.locationTrack.empty()) {
        if (!CLLocationSource::readGPXFile(arguments.locationTrack, track, message)) {
            std::cerr << "--location-track: " << message << "\n";
            return 2;
        }
        CLLocationManager::enableSystem();
    }
    Ref<NSDictionary> launchOptions;
    if (!arguments.launchPush.empty()) {
        Ref<NSDictionary> payload = UIApplication::remoteNotificationPayloadWithArgument(arguments.launchPush, message);
        if (!payload) {
            std::cerr << "--launch-push: " << message << "\n";
            return 2;
        }
        launchOptions = NSDictionary::dictionaryWithObjectForKey(payload, UIApplicationLaunchOptionsRemoteNotificationKey);
    }
    // The home: the one named (the parser refuses an empty name), else the default one, which the
    // environment or the user's account gives; without either the program does not start.
    std::string home = arguments.home;
    if (home.empty()) {
        Ref<NSString> identifier = NSBundle::mainBundle()->bundleIdentifier();
        home = ApplicationHome::defaultPath(identifier ? identifier->utf8() : std::string("application"));
    }
    if (home.empty()) {
        std::cerr << "no home for the application: neither XDG_DATA_HOME, HOME nor the user's account names a "
                     "folder; name one with --home DIR\n";
        return 2;
    }
    std::string why, closed;
    const auto homeOrigin = arguments.home.empty() ? ApplicationHome::Origin::Default : ApplicationHome::Origin::Named;
    if (!ApplicationHome::setPath(home, &why, &closed, homeOrigin)) {
        std::cerr << "the application's home " << home << " cannot be used: " << why << "\n";
        return 2;
    }
    if (!closed.empty()) NSLog("%s: %s", ApplicationHome::path().c_str(), closed.c_str());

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

    // Interrupts, terminations and hang-ups (a closed terminal) end the loop through a pipe that the loop
    // watches, which also keeps the loop waiting. A hang-up that the program was started ignoring (nohup)
    // stays ignored.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 1;
    constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {}, oldActions[std::size(kEndingSignals)] {}, grace {};
    endingSignal = 0;
    grace.sa_handler = onGraceOver;
    sigemptyset(&grace.sa_mask);
    ::sigaction(SIGALRM, &grace, nullptr);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        ::sigaction(kEndingSignals[i], nullptr, &oldActions[i]);
        if (kEndingSignals[i] != SIGHUP || oldActions[i].sa_handler != SIG_IGN) ::sigaction(kEndingSignals[i], &action, nullptr);
    }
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

    application->launchWithOptions(launchOptions);
    if (!track.empty()) CLLocationSource::shared().replayTrack(std::move(track));

    // Every script stops at its first failing step, which is logged and ends the program with status 1.
    int status = 0;
    std::vector<std::shared_ptr<UIScriptRunner>> runners;
    auto runner = [&](std::string origin) {
        auto made =
            UIScriptRunner::runnerWithOrigin(std::move(origin), [&](bool succeeded, const std::string& why) {
                if (succeeded) return;
                NSLog("%s", why.c_str());
                status = 1;
                terminateOnce();
            });
        made->setTerminateHandler(terminateOnce);
        runners.push_back(made);
        return made;
    };
    std::vector<Ref<NSTimer>> timers;
    for (const auto& event : arguments.events) {
        auto played = runner("--event");
        timers.push_back(NSTimer::scheduledTimerWithTimeInterval(
            event.at, false, [played, step = event.step](const Ref<NSTimer>&) {
                played->append(step);
                played->close();
            }));
    }
    if (!arguments.script.empty()) {
        auto played = runner("script " + arguments.script);
        played->append(arguments.scriptSteps);
        played->close();
        // The runner holds the steps now, and lets each go once it has run.
        std::vector<UIScriptStep>().swap(arguments.scriptSteps);
    }
    if (arguments.runFor >= 0) {
        timers.push_back(
            NSTimer::scheduledTimerWithTimeInterval(arguments.runFor, false, [&](const Ref<NSTimer>&) { terminateOnce(); }));
    }
    std::unique_ptr<StandardInputScript> input;
    if (arguments.readStandardInput) input = std::make_unique<StandardInputScript>(runner("standard input"));

    // The signal pipe keeps the loop waiting until terminateOnce stops it.
    loop->run();

    input.reset();
    runners.clear();
    for (const auto& timer : timers) timer->invalidate();
    loop->removeFileDescriptorSource(signalToken);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) ::sigaction(kEndingSignals[i], &oldActions[i], nullptr);
    // After a signal the grace still runs while the process exits; without one, no alarm is left.
    if (!endingSignal) ::alarm(0);
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    return status;
}
