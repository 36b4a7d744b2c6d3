// Publishes, browses and resolves through a real avahi-daemon on a system bus of the test's own: both
// daemons start in a temporary folder (the avahi-daemon in a mount namespace of its own, so that its
// fixed runtime folder is private) and stop with the test. Where they cannot start, the test says why
// and skips. Every wait is bounded by a deadline on the run loop's clock, which is the real one here:
// the daemon's announcements take real time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Network/Bonjour/NetServiceAvahiBackend.h"
#include "Platform/System/PlatformClock.h"
#include "tests/Platform/Network/Bonjour/NetServiceRecorder.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr const char* kDBusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kAvahiDaemon = "/usr/sbin/avahi-daemon";
constexpr double kStartLimit = 20;
constexpr double kAnswerLimit = 20;

// Runs the main run loop until the condition holds or the seconds have passed on its clock.
bool runUntil(const std::function<bool()>& condition, double seconds) {
    double deadline = PlatformClock::monotonicNow() + seconds;
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    while (!condition()) {
        double left = deadline - PlatformClock::monotonicNow();
        if (left <= 0) return false;
        loop->runModeBeforeDate(NSDefaultRunLoopMode,
                                NSDate::dateWithTimeIntervalSinceNow(std::min(left, 0.5)));
    }
    return true;
}

// A child process whose standard output and error the test reads through the run loop.
class Child {
  public:
    // Runs the program with the variables added to the environment; privateRun gives it a mount
    // namespace of its own with an empty /run. Everything is made before the fork: the child only calls
    // the system.
    bool start(std::vector<std::string> arguments, const std::vector<std::string>& variables = {},
               bool privateRun = false) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment(variables);
        for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // goes with the test, also when the test dies
            if (::getppid() != parent) ::_exit(1);
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
            if (privateRun) {
                // The daemon keeps its process file in a fixed folder under /run: a private /run lets
                // it run beside another one.
                const char* failure = nullptr;
                if (::unshare(CLONE_NEWNS) != 0) {
                    failure = "cannot make a mount namespace (root needed)\n";
                } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                    failure = "cannot make the mounts private\n";
                } else if (::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0) {
                    failure = "cannot mount a private /run\n";
                }
                if (failure) {
                    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, failure, ::strlen(failure));
                    ::_exit(126);
                }
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
        if (pid_ < 0) return false;
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
        token_ = NSRunLoop::mainRunLoop()->addFileDescriptorSource(fd_, POLLIN, [this](short) { read(); });
        return true;
    }

    ~Child() {
        if (token_) NSRunLoop::mainRunLoop()->removeFileDescriptorSource(token_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }

    // Everything it has written so far, and whether it has ended (its output closed).
    const std::string& output() const { return output_; }
    bool ended() const { return ended_; }

  private:
    void read() {
        char buffer[4096];
        for (;;) {
            ssize_t count = ::read(fd_, buffer, sizeof buffer);
            if (count > 0) {
                output_.append(buffer, static_cast<size_t>(count));
                continue;
            }
            if (count == 0) {
                ended_ = true;
                NSRunLoop::mainRunLoop()->removeFileDescriptorSource(token_);
                token_ = 0;
            }
            return;
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int token_ = 0;
    std::string output_;
    bool ended_ = false;
};

// The system bus and the avahi-daemon on it; reason() says why they did not start.
class AvahiDaemon {
  public:
    explicit AvahiDaemon(const std::string& folder) {
        if (::access(kDBusDaemon, X_OK) != 0 || ::access(kAvahiDaemon, X_OK) != 0) {
            reason_ = "dbus-daemon or avahi-daemon is not installed (scripts/setup installs them)";
            return;
        }
        busAddress_ = "unix:path=" + folder + "/bus";
        std::ofstream(folder + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>"
            << busAddress_
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/><allow "
               "own=\"*\"/>"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow receive_sender=\"*\"/>"
               "<allow send_type=\"method_call\"/><allow send_type=\"signal\"/></policy></busconfig>\n";
        std::ofstream(folder + "/avahi-daemon.conf")
            << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nenable-dbus=yes\n"
               "[wide-area]\nenable-wide-area=no\n"
               "[publish]\npublish-hinfo=no\npublish-workstation=no\n";
        if (!bus_.start({kDBusDaemon, "--config-file=" + folder + "/bus.conf", "--nofork", "--nopidfile",
                         "--print-address"}) ||
            !runUntil([&] { return bus_.output().find('\n') != std::string::npos || bus_.ended(); },
                      kStartLimit) ||
            bus_.ended()) {
            reason_ = "the test's system bus did not start: " + bus_.output();
            return;
        }
        if (!avahi_.start({kAvahiDaemon, "-f", folder + "/avahi-daemon.conf", "--no-drop-root", "--no-chroot",
                           "--no-rlimits", "--no-proc-title"},
                          {"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress_}, true) ||
            !runUntil([&] { return started() || avahi_.ended(); }, kStartLimit) || !started()) {
            reason_ = "the avahi-daemon did not start: " + avahi_.output();
            return;
        }
        // Multicast DNS needs an interface that carries it; a machine without one finds nothing.
        if (avahi_.output().find("Joining mDNS multicast group") == std::string::npos) {
            reason_ = "no network interface carries multicast DNS: " + avahi_.output();
        }
    }

    bool running() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }
    const std::string& busAddress() const { return busAddress_; }

  private:
    bool started() const { return avahi_.output().find("Server startup complete") != std::string::npos; }

    Child bus_;
    Child avahi_;
    std::string busAddress_;
    std::string reason_;
};

TEST(AvahiDaemon, PublishesBrowsesAndResolvesThroughTheDaemon) {
    TestEnvironment environment;
    PlatformClock::useRealClock();
    TemporaryFolder folder;
    AvahiDaemon daemon(folder.path());
    if (!daemon.running()) GTEST_SKIP() << daemon.reason();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", daemon.busAddress().c_str(), 1);
    NetServiceSetBackend(std::make_shared<NetServiceAvahiBackend>());
    struct Restore {
        ~Restore() {
            NetServiceSetBackend(nullptr);
            ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
    } restore;

    Ref<NetServiceRecorder> recorder = NetServiceRecorder::recorder();
    std::string name = "Kestrel test " + std::to_string(::getpid());
    Ref<NSNetService> service =
        NSNetService::serviceWithDomainTypeNamePort(ns(""), ns("_kestreltest._tcp."), ns(name), 4242);
    service->setDelegate(recorder);
    ASSERT_TRUE(
        service->setTXTRecordData(NSNetService::dataFromTXTRecordDictionary(nsdict({{"path", "/kite"}}))));
    service->publishWithOptions(NSNetServiceNoAutoRename);
    ASSERT_TRUE(runUntil([&] { return recorder->lines.size() >= 2; }, kAnswerLimit));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"will publish " + name, "published " + name}));

    Ref<NSNetServiceBrowser> browser = NSNetServiceBrowser::browser();
    browser->setDelegate(recorder);
    browser->searchForServicesOfTypeInDomain(ns("_kestreltest._tcp."), ns("local."));
    auto foundMine = [&]() -> Ref<NSNetService> {
        for (const Ref<NSNetService>& s : recorder->found) {
            if (s->name()->utf8() == name) return s;
        }
        return nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return foundMine() != nullptr; }, kAnswerLimit))
        << testing::PrintToString(recorder->lines);
    Ref<NSNetService> found = foundMine();
    EXPECT_EQ(found->type()->utf8(), "_kestreltest._tcp.");
    EXPECT_EQ(found->domain()->utf8(), "local.");

    found->setDelegate(recorder);
    recorder->take();
    found->resolveWithTimeout(kAnswerLimit);
    ASSERT_TRUE(runUntil([&] { return recorder->lines.size() >= 2; }, kAnswerLimit + 1));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"will resolve " + name, "resolved " + name}));
    EXPECT_EQ(found->port(), 4242);
    EXPECT_GE(found->addresses()->count(), 1u);
    Ref<NSDictionary> entries = NSNetService::dictionaryFromTXTRecordData(found->TXTRecordData());
    ASSERT_TRUE(entries);
    EXPECT_TRUE(NSData::dataWithBytes("/kite", 5)->isEqual(entries->objectForKey("path")));

    service->stop();
    ASSERT_TRUE(runUntil([&] { return !recorder->removed.empty(); }, kAnswerLimit))
        << testing::PrintToString(recorder->lines);
    EXPECT_EQ(recorder->removed[0], found);
    browser->stop();
}

}  // namespace
