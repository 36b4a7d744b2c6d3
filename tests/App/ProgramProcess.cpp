/*
 * Runs the built program as a child process whose console (its standard error) comes back through
 * a pipe, so a test can read what it shows, wait for its end, signal it and measure its memory.
 * The constructor forks and, in the child, sets the user, descriptors, signals, environment and
 * limits before execv. readSome and readReady append the pipe's bytes to shown_, and waitForEnd
 * reaps the child and then drains what remains with readRest. The destructor kills and reaps a
 * child not yet seen to end, and programOptions builds the options that point the program at a
 * home and the test server.
 */
#include "tests/App/ProgramProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "Platform/System/BuildPath.h"
#include "tests/App/AppRoad.h"
#include "tests/support/AppServer.h"

namespace {

// Only the soft limit is changed, the hard one kept; RLIM_INFINITY means the inherited limit stays
// as it is.
void setLimit(int resource, rlim_t value) {
    if (value == RLIM_INFINITY) return;
    rlimit limit{};
    ::getrlimit(resource, &limit);
    limit.rlim_cur = value;
    ::setrlimit(resource, &limit);
}

// Drops the rights by which the superuser passes the files' permissions, from the bounding set too, so
// that the program that it executes does not get them back.
void dropFilePermissionRights() {
    // These are capabilities 1, 2 and 3, dropped first from the bounding set so that exec cannot
    // restore them.
    const int rights[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    for (int right : rights) ::prctl(PR_CAPBSET_DROP, right, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[2]{};
    // If capget fails, only the bounding set has been reduced.
    if (::syscall(SYS_capget, &header, sets) != 0) return;
    for (int right : rights) {
        // Each capability is one bit in one of two 32-bit words: CAP_DAC_READ_SEARCH (2) clears
        // bit 2 of sets[0].
        const unsigned mask = ~(1u << (right % 32));
        sets[right / 32].effective &= mask;
        sets[right / 32].permitted &= mask;
        sets[right / 32].inheritable &= mask;
    }
    ::syscall(SYS_capset, &header, sets);
}

}  // namespace

ProgramProcess::ProgramProcess(const std::vector<std::string>& options, const ProgramLaunch& launch) {
    const std::string program = KESTREL_BUILD_PATH(KESTREL_APP_PROGRAM);
    std::vector<std::string> words = {program};
    const bool inputClosed = std::find(launch.closedDescriptors.begin(), launch.closedDescriptors.end(),
                                       STDIN_FILENO) != launch.closedDescriptors.end();
    // The child's standard input is /dev/null in exactly this case.
    if (launch.standardInput.empty() && !inputClosed) words.push_back("--no-stdin");
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into the strings of words, which stay alive until execv in the child.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int console[2];
    // O_CLOEXEC keeps the pipe's original ends out of the program; the dup2 copy on STDERR_FILENO
    // does not carry the flag.
    if (::pipe2(console, O_CLOEXEC) != 0) return;
    // Taken before fork so the child can tell whether its parent ended before the death signal was
    // set.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        if (launch.user) {
            // setgroups and setgid come before setuid, since after giving up the superuser the
            // child could no longer change them; any failure exits with 125.
            if (::setgroups(0, nullptr) != 0 || ::setgid(*launch.user) != 0 || ::setuid(*launch.user) != 0) ::_exit(125);
        }
        // After the change of user, which clears it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent gone before prctl would never send the death signal, so the child stops here
        // with 126.
        if (::getppid() != parent) ::_exit(126);
        ::dup2(console[1], STDERR_FILENO);
        int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDOUT_FILENO);
        int input = launch.standardInput.empty() ? nothing : ::open(launch.standardInput.c_str(), O_RDONLY);
        ::dup2(input, STDIN_FILENO);
        // The program gets only its three descriptors, whatever the test process holds open.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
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
        // An empty optional removes the variable instead of setting it.
        for (const auto& [name, value] : launch.environment) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        setLimit(RLIMIT_FSIZE, launch.fileSizeLimit);
        setLimit(RLIMIT_NOFILE, launch.openFileLimit);
        if (launch.filePermissionsHold) dropFilePermissionRights();
        if (launch.umask) ::umask(*launch.umask);
        // Closed last, after the dup2 calls, so a listed standard descriptor really ends up
        // closed.
        for (int descriptor : launch.closedDescriptors) ::close(descriptor);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(console[1]);
    console_ = console[0];
}

ProgramProcess::~ProgramProcess() {
    // A pid_ of zero or less means no child was started.
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    closeConsole();
}

bool ProgramProcess::readUntil(const std::function<bool(const std::string&)>& condition, Clock::duration patience) {
    const auto deadline = Clock::now() + patience;
    // The condition is checked on what has been shown so far before any read, and once more when
    // the deadline passes or the console closes.
    while (!condition(shown_)) {
        if (Clock::now() > deadline || !readSome(deadline)) return condition(shown_);
    }
    return true;
}

void ProgramProcess::closeConsole() {
    if (console_ >= 0) ::close(console_);
    console_ = -1;
}

void ProgramProcess::signal(int number) { ::kill(pid_, number); }

bool ProgramProcess::waitForEnd(Clock::duration patience) {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
        // WNOHANG lets the loop keep reading the console while the child runs, so a full pipe
        // cannot hold the child back.
        pid_t done = ::waitpid(pid_, &status_, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            readRest();
            return true;
        }
        // A closed console or one that has just closed leaves nothing to wait on, so the loop
        // sleeps 20 ms between checks.
        if (console_ < 0 || !readSome(std::min(deadline, Clock::now() + std::chrono::milliseconds(100)))) {
            ::usleep(20'000);
        }
    }
    return false;
}

std::optional<size_t> ProgramProcess::residentBytes() const {
    if (pid_ <= 0 || ended_) return std::nullopt;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
        // VmRSS is given in kB: "VmRSS:   2048 kB" gives 2097152 bytes.
        if (line.starts_with("VmRSS:")) return static_cast<size_t>(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    }
    return std::nullopt;
}

std::string ProgramProcess::shownTail() const {
    constexpr size_t kTail = 4000;
    return shown_.substr(shown_.size() > kTail ? shown_.size() - kTail : 0);
}

bool ProgramProcess::readSome(Clock::time_point deadline) {
    if (console_ < 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{console_, POLLIN, 0};
    // The wait is clamped between 0 and 1000 ms; nothing ready before it ends still counts as an
    // open console.
    if (::poll(&ready, 1, static_cast<int>(std::max<long long>(0, std::min<long long>(left, 1000)))) <= 0) return true;
    return readReady();
}

bool ProgramProcess::readReady() {
    char chunk[65536];
    ssize_t n = ::read(console_, chunk, sizeof chunk);
    // Zero is the end of the pipe once the program's writers are gone; the console is then closed
    // for good.
    if (n <= 0) {
        closeConsole();
        return false;
    }
    shown_.append(chunk, static_cast<size_t>(n));
    return true;
}

void ProgramProcess::readRest() {
    // ready.fd is refreshed each turn because readReady may have closed the console.
    for (pollfd ready{console_, POLLIN, 0}; console_ >= 0 && ::poll(&ready, 1, 0) > 0; ready.fd = console_) {
        if (!readReady()) return;
    }
}

bool programExitedWith(const ProgramProcess& program, int status) {
    return WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == status;
}

std::string describeProgramStatus(int status) {
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    // strsignal names the signal, e.g. "killed by Terminated" for SIGTERM.
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

std::vector<std::string> programOptions(const AppServer& server, const std::string& home, std::vector<std::string> more) {
    std::vector<std::string> all = {"--bundle", AppRoad::resources(), "--home", home, "--server", server.urlText("")};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}
