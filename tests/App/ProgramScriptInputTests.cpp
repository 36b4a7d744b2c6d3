// The program's scripts as a process against the stand-in server with the release answers: a --script
// that is no file (a folder, a device that never ends) or that is past its bound is refused before the
// launch with a message and status 2, one at the bound runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Headless/UIScript.h"
#include "tests/App/ProgramProcess.h"
#include "tests/support/AppServer.h"
#include "tests/App/AppRoad.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Clock = ProgramProcess::Clock;

// The line that the application's delegate logs when it terminates.
constexpr const char* kApplicationTerminates = "/KAFAppLifecycle/applicationWillTerminate";

bool exitedWith(const ProgramProcess& program, int status) {
    return WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == status;
}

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
        EXPECT_TRUE(exitedWith(program, cases[i].status)) << describeProgramStatus(program.status()) << "\n"
                                                          << program.shownTail();
        EXPECT_NE(program.shown().find(cases[i].message), std::string::npos) << program.shownTail();
        if (cases[i].status != 0) EXPECT_EQ(program.shown().find("FinishLaunching"), std::string::npos);
    }
}

}  // namespace
