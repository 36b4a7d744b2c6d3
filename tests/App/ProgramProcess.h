#pragma once
// The program as a process: the kestrel-app that the build made, started with the limits, environment,
// rights and standard input that a test gives it, its standard error a pipe that the test reads.

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AppServer;

// How long a launch may take here before a test gives up on it (a sanitizer's build on a busy machine is
// slow); not a bound of the program.
inline constexpr auto kProgramLaunchPatience = std::chrono::seconds(180);

// What the program is started with besides its options.
struct ProgramLaunch {
    rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE
    rlim_t openFileLimit = RLIM_INFINITY;  // RLIMIT_NOFILE: descriptors 0 to limit - 1
    // A file read as standard input; empty for none (--no-stdin).
    std::string standardInput;
    // Variables set, or unset for nullopt.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // The superuser's rights past the files' permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
    // CAP_FOWNER) dropped, so that a read-only folder is read-only for it too. Nothing for another user.
    bool filePermissionsHold = false;
    // The user (and group) that the program runs as; only the superuser can choose one.
    std::optional<uid_t> user;
    // The umask that the program starts with; nullopt keeps the test process's.
    std::optional<mode_t> umask;
    // Standard descriptors (0, 1, 2) that are closed when the program starts, as a shell's "<&- >&- 2>&-"
    // leaves them; with 0 among them standard input is read (there is no --no-stdin).
    std::vector<int> closedDescriptors;
};

class ProgramProcess {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgramProcess(const std::vector<std::string>& options, const ProgramLaunch& launch = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return pid_ > 0 && console_ >= 0; }
    // Reads the console until the condition holds of what it showed (and of anything else) or the
    // program ends; false when it did not hold in time.
    bool readUntil(const std::function<bool(const std::string&)>& condition, Clock::duration patience);
    void closeConsole();
    void signal(int number);
    // Waits for the end, reading the console meanwhile and what it still holds after; false when the
    // program did not end in time.
    bool waitForEnd(Clock::duration patience);
    int status() const { return status_; }
    // What the program holds in memory now (VmRSS of /proc/PID/status), in bytes; nothing once it has
    // ended.
    std::optional<size_t> residentBytes() const;
    const std::string& shown() const { return shown_; }
    // The end of what the console showed, enough to see why a test failed.
    std::string shownTail() const;

private:
    // Takes what the console has within the deadline; false at its end.
    bool readSome(Clock::time_point deadline);
    // Takes one piece that the console has ready; false at its end.
    bool readReady();
    // Takes what the console still holds once the program has ended.
    void readRest();

    pid_t pid_ = -1;
    int console_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string shown_;
};

// The line that the main interface's controller logs when it has shown.
inline constexpr const char* kProgramMainInterfaceShown = "/KAFViewUIMainBasic/didShow";

// Whether the program ended by exiting with the status (not by a signal).
bool programExitedWith(const ProgramProcess& program, int status);

// "exited with N", "killed by SIGNAL".
std::string describeProgramStatus(int status);

// The options of a run against the server with the release answers' package, in the home, and more.
std::vector<std::string> programOptions(const AppServer& server, const std::string& home,
                                        std::vector<std::string> more = {});
