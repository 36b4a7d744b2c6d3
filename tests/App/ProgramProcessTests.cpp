// The program as a process (the kestrel-app that the build made) against the stand-in server with the
// release answers, and what the machine does to it: a console whose reader goes away, a file-size limit, a
// home whose kept files a crash or a full disk damaged, and SIGTERM. It goes on, ends on SIGTERM within
// its grace, and saves what a normal end saves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Headless/UIApplicationMain.h"
#include "Platform/System/BuildPath.h"
#include "tests/App/AppRoad.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a launch may take here before the test gives up on it (a sanitizer's build on a busy machine
// is slow); not a bound of the program.
constexpr auto kLaunchPatience = std::chrono::seconds(180);

// One run of the program: its standard error is a pipe that the test reads or closes.
class ProgramProcess {
public:
    ProgramProcess(const std::vector<std::string>& options, rlim_t fileSizeLimit = RLIM_INFINITY) {
        const std::string program = KESTREL_BUILD_PATH(KESTREL_APP_PROGRAM);
        std::vector<std::string> words = {program, "--no-stdin"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int console[2];
        if (::pipe2(console, O_CLOEXEC) != 0) return;
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(126);
            ::dup2(console[1], STDERR_FILENO);
            int nothing = ::open("/dev/null", O_RDWR);
            ::dup2(nothing, STDOUT_FILENO);
            ::dup2(nothing, STDIN_FILENO);
            // The signals as a shell leaves them to a program it starts.
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // The program's own leaks are the in-process tests' business (a library's caches at exit would
            // change its status here).
            const char* sanitizer = ::getenv("ASAN_OPTIONS");
            ::setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0").c_str(), 1);
            if (fileSizeLimit != RLIM_INFINITY) {
                rlimit limit {};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fileSizeLimit;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(console[1]);
        console_ = console[0];
    }
    ~ProgramProcess() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status_, 0);
        }
        closeConsole();
    }

    bool started() const { return pid_ > 0 && console_ >= 0; }

    // Reads the console until the condition holds of what it showed (and of anything else) or the
    // program ends; false when it did not hold in time.
    bool readUntil(const std::function<bool(const std::string&)>& condition, Clock::duration patience) {
        const auto deadline = Clock::now() + patience;
        while (!condition(shown_)) {
            if (Clock::now() > deadline || !readSome(deadline)) return condition(shown_);
        }
        return true;
    }
    void closeConsole() {
        if (console_ >= 0) ::close(console_);
        console_ = -1;
    }
    void signal(int number) { ::kill(pid_, number); }
    // Waits for the end, reading the console meanwhile; false when the program did not end in time.
    bool waitForEnd(Clock::duration patience) {
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            pid_t done = ::waitpid(pid_, &status_, WNOHANG);
            if (done == pid_) {
                ended_ = true;
                return true;
            }
            if (console_ < 0 || !readSome(std::min(deadline, Clock::now() + std::chrono::milliseconds(100)))) {
                ::usleep(20'000);
            }
        }
        return false;
    }
    int status() const { return status_; }
    const std::string& shown() const { return shown_; }

private:
    // Takes what the console has within the deadline; false at its end.
    bool readSome(Clock::time_point deadline) {
        if (console_ < 0) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{console_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::max<long long>(0, std::min<long long>(left, 1000)))) <= 0) return true;
        char chunk[65536];
        ssize_t n = ::read(console_, chunk, sizeof chunk);
        if (n <= 0) {
            closeConsole();
            return false;
        }
        shown_.append(chunk, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int console_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string shown_;
};

std::string programFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// A check-in that switches on the push notifications' component to register and to cache the device
// token in the user defaults, under "pushToken", which the end of the program then writes.
void cacheTheDeviceToken(const AppServer& server) {
    server.writeFile("device/login.json", R"({"application": {"version": {"minimum": "1.0", "maximum": "99.0"},
        "config": {"KAF": {"context": {
          "preloadComponents": {"components": {"pushNotificationsManager": true}},
          "components": {"pushNotificationsManager": {"enabled": true,
            "register": {"enabled": true, "transmitToken": false, "cacheToken": {"enabled": true, "key": "pushToken"}},
            "receive": {"whenRunning": {"enabled": false}, "whenNotRunning": {"enabled": false}},
            "localNotifications": {"cancelAllOnLaunch": false, "autoSchedule": {"enabled": false}}}}}}}}})");
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppRoad::serveReleaseAnswers(server);
        home = folder.path() + "/home";
    }
    std::vector<std::string> options(std::vector<std::string> more = {}) const {
        std::vector<std::string> all = {"--bundle", AppRoad::resources(), "--home", home, "--server", server.urlText("")};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    TestEnvironment environment;
    AppServer server;
    TemporaryFolder folder;
    std::string home;
};

// A console that goes away (the reader of a pipe ends, as `| head` does) loses the lines written after;
// the program goes on and ends as it would have.
TEST_F(ProgramProcessTest, AConsoleWhoseReaderHasGoneLosesItsLinesAndTheProgramGoesOn) {
    ProgramProcess program(options({"--run-for", "4"}));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.readUntil([](const std::string& shown) { return !shown.empty(); }, kLaunchPatience));
    program.closeConsole();
    ASSERT_TRUE(program.waitForEnd(kLaunchPatience)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0) << describeStatus(program.status());
}

// Under a file-size limit, as on a disk that is filling, the writes past it fail (here the user defaults
// at the end, with the cached token) and the program goes on; the identifiers and the token still fit.
TEST_F(ProgramProcessTest, AFileSizeLimitFailsTheWritesPastItAndTheProgramGoesOn) {
    cacheTheDeviceToken(server);
    ProgramProcess program(options({"--run-for", "6"}), 100);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForEnd(kLaunchPatience)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0) << describeStatus(program.status());
}

// Between two launches the kept files were damaged: the user defaults cut in half, the local notifications
// garbage, the identifiers, the device token and the keychain's key named pipes. The next launch sets
// them aside, shows its main interface, and ends on SIGTERM within its grace, saving its user defaults
// (here the device token that the push notifications' component caches, switched on by the check-in).
TEST_F(ProgramProcessTest, ADamagedHomeLaunchesAndSIGTERMEndsItSavingItsDefaults) {
    const std::string library = home + "/Library";
    fs::create_directories(library + "/Preferences");
    fs::create_directories(library + "/AdNetworks");
    const std::string identifier = NSBundle::bundleWithPath(ns(AppRoad::resources()))->bundleIdentifier()->utf8();
    const std::string defaults = library + "/Preferences/" + identifier + ".plist";
    {
        Ref<NSData> whole = NSPropertyListSerialization::dataWithPropertyList(
            nsdict({{"kept", std::string(4096, 'k')}, {"pushToken", "old"}}), NSPropertyListBinaryFormat_v1_0, nullptr);
        std::ofstream(defaults, std::ios::binary).write(reinterpret_cast<const char*>(whole->bytes()),
                                                        static_cast<std::streamsize>(whole->length() / 2));
    }
    std::ofstream(library + "/LocalNotifications.plist", std::ios::binary) << std::string(300, '\x9C');
    std::ofstream(library + "/keychain.plist", std::ios::binary) << "bplist00 cut";
    for (const char* name : {"AdNetworks/AdvertisingIdentifier", "identifierForVendor", "RemoteNotificationDeviceToken",
                             "keychain.key"}) {
        ASSERT_EQ(::mkfifo((library + "/" + name).c_str(), 0600), 0) << name;
    }
    cacheTheDeviceToken(server);

    ProgramProcess program(options());
    ASSERT_TRUE(program.started());
    const std::string token = library + "/RemoteNotificationDeviceToken";
    bool shown = program.readUntil(
        [&](const std::string& console) {
            return console.find("/KAFViewUIMainBasic/didShow") != std::string::npos && fs::is_regular_file(token);
        },
        kLaunchPatience);
    ASSERT_TRUE(shown) << "the main interface and the device token did not come; the console:\n"
                       << program.shown().substr(program.shown().size() > 4000 ? program.shown().size() - 4000 : 0);

    program.signal(SIGTERM);
    // The grace, with room for a sanitizer's exit; a program that does not end at all fails here.
    ASSERT_TRUE(program.waitForEnd(std::chrono::seconds(kUIApplicationTerminationGraceSeconds + 20)))
        << "SIGTERM did not end the program";
    EXPECT_TRUE(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0) << describeStatus(program.status());

    // What a normal end saves: the user defaults, with the token that the launch cached.
    std::string tokenText;
    for (unsigned char byte : programFileText(token)) {
        static const char digits[] = "0123456789abcdef";
        tokenText += digits[byte >> 4];
        tokenText += digits[byte & 15];
    }
    EXPECT_EQ(tokenText.size(), 64u);
    auto saved = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        NSData::dataWithContentsOfFile(ns(defaults)), NSPropertyListImmutable, nullptr, nullptr));
    ASSERT_TRUE(saved) << "no user defaults were saved";
    EXPECT_TRUE(saved->objectForKey("pushToken") && saved->objectForKey("pushToken")->isEqual(ns(tokenText)));
    // The damaged files lie beside, set aside.
    const std::pair<std::string, std::string> damaged[] = {{library + "/Preferences", identifier + ".plist"},
                                                           {library, "LocalNotifications.plist"},
                                                           {library, "RemoteNotificationDeviceToken"}};
    for (const auto& [place, name] : damaged) {
        bool aside = false;
        for (const auto& entry : fs::directory_iterator(place)) {
            aside = aside || entry.path().filename().string().starts_with(name + ".unreadable-");
        }
        EXPECT_TRUE(aside) << name << " was not set aside";
    }
}

}  // namespace
