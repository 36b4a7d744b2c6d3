// The program's scripts as a process against the stand-in server with the release answers: a --script
// that is no file (a folder, a device that never ends) or that is past its bound is refused before the
// launch with a message and status 2, one at the bound runs; and standard input that goes on without end
// holds the same memory after many steps as after a few, whether it comes as fast as the program takes
// it or faster; a script of steps that each end at once leaves signals and --run-for their turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Headless/UIApplicationMain.h"
#include "Platform/Headless/UIScript.h"
#include "tests/App/AppRoad.h"
#include "tests/App/ProgramProcess.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Clock = ProgramProcess::Clock;

// The line that the application's delegate logs when it terminates.
constexpr const char* kApplicationTerminates = "/KAFAppLifecycle/applicationWillTerminate";

size_t count(const std::string& text, std::string_view part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
    return found;
}

// The sanitizer's options of the test, for the program too, with freed memory given back to its allocator
// at once: what the program holds is then what it keeps, not what the sanitizer keeps aside.
std::string sanitizerOptionsHoldingNothingFreed() {
    const char* options = ::getenv("ASAN_OPTIONS");
    return std::string(options ? options : "") + ":detect_leaks=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

// The program's standard input as a named pipe that the test writes as the program reads.
class InputPipe {
public:
    explicit InputPipe(std::string path) : path_(std::move(path)) { made_ = ::mkfifo(path_.c_str(), 0600) == 0; }
    ~InputPipe() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool made() const { return made_; }
    // The most that the program held, in bytes, while a write waited for it.
    size_t mostHeld = 0;
    // Opens the writing end once the program has opened the reading end, reading its console meanwhile.
    bool open(ProgramProcess& program, Clock::time_point deadline) {
        while (fd_ < 0) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd_ >= 0) return true;
            if (errno != ENXIO || Clock::now() > deadline) return false;
            program.readUntil([](const std::string&) { return false; }, std::chrono::milliseconds(20));
        }
        return true;
    }
    // Writes the bytes as the program takes them, reading its console while the pipe is full, and keeps the
    // most that the program held meanwhile. False when the program stopped reading (it ended) or did not
    // take them by the deadline.
    bool write(ProgramProcess& program, std::string_view bytes, Clock::time_point deadline) {
        while (!bytes.empty()) {
            const ssize_t n = writeWithoutSignal(bytes);
            if (n > 0) {
                bytes.remove_prefix(static_cast<size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else if (Clock::now() > deadline || !program.residentBytes()) {
                return false;
            } else {
                mostHeld = std::max(mostHeld, program.residentBytes().value_or(0));
                program.readUntil([](const std::string&) { return false; }, std::chrono::milliseconds(5));
            }
        }
        return true;
    }

private:
    // A write whose reader has gone fails (EPIPE) without ending the test by SIGPIPE.
    ssize_t writeWithoutSignal(std::string_view bytes) {
        sigset_t pipeSignal, old;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        const int error = errno;
        if (n < 0 && error == EPIPE) {
            const timespec none{};
            ::sigtimedwait(&pipeSignal, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        errno = error;
        return n;
    }

    std::string path_;
    bool made_ = false;
    int fd_ = -1;
};

class ProgramScriptInputTest : public ::testing::Test {
protected:
    void SetUp() override { AppRoad::serveReleaseAnswers(server); }

    TestEnvironment environment;
    AppServer server;
    TemporaryFolder folder;
};

// A --script that names a folder, a device that never ends, or a file one byte past the bound ends the
// program before its launch with the reason and status 2, without reading on; a file of the bound's size
// exactly, its lines of the longest kind ending in "\r\n", runs to its last step.
TEST_F(ProgramScriptInputTest, AScriptThatIsNoFileOrPastTheBoundIsRefusedBeforeTheLaunch) {
    // Lines of a comment, each kUIScriptMaxLineBytes long before its end, blank lines, then "terminate": as
    // many bytes as asked.
    auto script = [&](const std::string& name, size_t bytes, const std::string& end) {
        const std::string path = folder.path() + "/" + name;
        const std::string last = "terminate" + end;
        const std::string line = "#" + std::string(kUIScriptMaxLineBytes - 1, 'c') + end;
        std::ofstream file(path, std::ios::binary);
        size_t written = 0;
        for (; written + line.size() + last.size() <= bytes; written += line.size()) file << line;
        file << std::string(bytes - written - last.size(), '\n') << last;
        return path;
    };
    struct Case {
        std::string script;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {folder.path(), 2, "--script " + folder.path() + ": it is a folder, not a file"},
        {"/dev/zero", 2, "--script /dev/zero: it is a device, not a file"},
        {script("past", kUIScriptMaxFileBytes + 1, "\n"), 2,
         ": the script is larger than " + std::to_string(kUIScriptMaxFileBytes) + " bytes"},
        {script("at", kUIScriptMaxFileBytes, "\r\n"), 0, kApplicationTerminates},
    };
    std::vector<std::unique_ptr<ProgramProcess>> programs;
    for (const Case& c : cases) {
        programs.push_back(
            std::make_unique<ProgramProcess>(programOptions(server, folder.path() + "/home", {"--script", c.script})));
    }
    // What a program that reads without end may hold before it is taken as one: far more than a refusal
    // or a launch needs.
    constexpr size_t kMostHeld = size_t(1) << 30;
    for (size_t i = 0; i < cases.size(); ++i) {
        ProgramProcess& program = *programs[i];
        SCOPED_TRACE(cases[i].script);
        ASSERT_TRUE(program.started());
        const auto deadline = Clock::now() + kProgramLaunchPatience;
        bool ended = false;
        while (!ended && Clock::now() < deadline && program.residentBytes().value_or(0) < kMostHeld) {
            ended = program.waitForEnd(std::chrono::milliseconds(100));
        }
        if (!ended) {
            ADD_FAILURE() << "the program did not end, holding " << program.residentBytes().value_or(0) << " bytes\n"
                          << program.shownTail();
            program.signal(SIGKILL);
            program.waitForEnd(kProgramLaunchPatience);
            continue;
        }
        EXPECT_TRUE(programExitedWith(program, cases[i].status)) << describeProgramStatus(program.status()) << "\n"
                                                          << program.shownTail();
        EXPECT_NE(program.shown().find(cases[i].message), std::string::npos) << program.shownTail();
        if (cases[i].status != 0) EXPECT_EQ(program.shown().find("FinishLaunching"), std::string::npos);
    }
}

// Standard input without end, "wait 0" line after line, written as fast as the program takes it: once the
// program has settled, what it holds after many more steps is what it held after a few. The steps that
// have run are let go, and what it has read and not yet run is bounded, the rest waiting in the pipe.
// Each phase ends with a step that logs, so that the program is measured once it has run it.
TEST_F(ProgramScriptInputTest, StandardInputWithoutEndHoldsTheSameAfterManySteps) {
    InputPipe input(folder.path() + "/input");
    ASSERT_TRUE(input.made());
    ProgramLaunch launch;
    launch.standardInput = folder.path() + "/input";
    launch.environment = {{"ASAN_OPTIONS", sanitizerOptionsHoldingNothingFreed()}};
    ProgramProcess program(programOptions(server, folder.path() + "/home"), launch);
    ASSERT_TRUE(program.started());
    const auto deadline = Clock::now() + kProgramLaunchPatience;
    ASSERT_TRUE(input.open(program, deadline)) << program.shownTail();
    ASSERT_TRUE(program.readUntil([](const std::string& shown) { return shown.find(kProgramMainInterfaceShown) != std::string::npos; },
                                  kProgramLaunchPatience))
        << program.shownTail();

    int phases = 0;
    auto play = [&](int steps) -> std::optional<size_t> {
        // While the first step waits, the program could read all the rest.
        std::string lines = "wait 1\n";
        for (int i = 0; i < steps; ++i) lines += "wait 0\n";
        lines += "open-url=kestrel-test:phase\n";
        ++phases;
        if (!input.write(program, lines, deadline)) return std::nullopt;
        const bool ran = program.readUntil(
            [&](const std::string& shown) { return count(shown, "open-url: ") >= static_cast<size_t>(phases); },
            deadline - Clock::now());
        return ran ? program.residentBytes() : std::nullopt;
    };
    // The first steps bring the program's allocator to the state that the steps keep it in.
    const std::optional<size_t> settled = play(5'000);
    ASSERT_TRUE(settled) << program.shownTail();
    input.mostHeld = 0;
    const std::optional<size_t> after = play(60'000);
    ASSERT_TRUE(after) << program.shownTail();
    // Past what the program's own work meanwhile may take; each step held would be some 200 bytes.
    constexpr size_t kMostGrowth = 4 << 20;
    EXPECT_LT(std::max(input.mostHeld, *after), *settled + kMostGrowth)
        << "settled at " << *settled << " bytes, then at most " << input.mostHeld << " while the steps ran, and "
        << *after << " after";

    ASSERT_TRUE(input.write(program, "terminate\n", deadline));
    ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
    EXPECT_TRUE(programExitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
}

// A script of steps that each end at once (renders of the window, far more than the grace of a signal
// lasts) holds the main loop no longer than a step at a time: SIGTERM and SIGHUP end the program by its
// terminate step, and --run-for ends it at its time, each long before the script's last step.
TEST_F(ProgramScriptInputTest, AScriptOfStepsThatEndAtOnceLetsSignalsAndTheRunForTimeEndTheProgram) {
    constexpr int kRenders = 1500;
    struct Case {
        int signal;  // sent once the application has launched; 0 for none
        std::vector<std::string> options;
    };
    std::vector<Case> cases = {{SIGTERM, {}}, {0, {"--run-for", "1"}}};
    struct sigaction hangUp {};
    ::sigaction(SIGHUP, nullptr, &hangUp);
    if (hangUp.sa_handler == SIG_IGN) {
        std::cout << "SIGHUP is ignored here (nohup), as it then is in the program: its row is skipped\n";
    } else {
        cases.push_back({SIGHUP, {}});
    }
    std::vector<std::unique_ptr<ProgramProcess>> programs;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string place = folder.path() + "/" + std::to_string(i);
        ASSERT_TRUE(std::filesystem::create_directory(place));
        {
            std::ofstream script(place + "/renders");
            for (int render = 0; render < kRenders; ++render) script << "render=" << place << "/window.png\n";
            script << "open-url=kestrel-test:rendered\n";
        }
        std::vector<std::string> options = {"--script", place + "/renders"};
        options.insert(options.end(), cases[i].options.begin(), cases[i].options.end());
        programs.push_back(std::make_unique<ProgramProcess>(programOptions(server, place + "/home", options)));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        ProgramProcess& program = *programs[i];
        SCOPED_TRACE(cases[i].signal ? strsignal(cases[i].signal) : "--run-for");
        ASSERT_TRUE(program.started());
        if (cases[i].signal) {
            ASSERT_TRUE(program.readUntil(
                [](const std::string& shown) {
                    return shown.find("ApplicationDidFinishLaunchingWithOptions") != std::string::npos;
                },
                kProgramLaunchPatience))
                << program.shownTail();
            program.signal(cases[i].signal);
        }
        // For a signal: its grace, with room for a sanitizer's exit.
        ASSERT_TRUE(program.waitForEnd(cases[i].signal ? std::chrono::seconds(kUIApplicationTerminationGraceSeconds + 20)
                                                       : kProgramLaunchPatience))
            << "the program did not end\n"
            << program.shownTail();
        EXPECT_TRUE(programExitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n"
                                                   << program.shownTail();
        EXPECT_NE(program.shown().find(kApplicationTerminates), std::string::npos) << program.shownTail();
        EXPECT_EQ(count(program.shown(), "open-url: "), 0u) << "the script ran to its end first";
    }
}

}  // namespace
