// How the program starts, as a process against the stand-in server with the release answers: its home
// (named on the command line in any bytes, refused when empty or not the user's, none without a user's
// account), the descriptors it may open, a home it cannot write, and a standard input with a line past
// the script's bound. Each ends with a clear message and status 2 before the launch, or runs; none ends
// by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Headless/UIScript.h"
#include "tests/App/AppRoad.h"
#include "tests/App/ProgramProcess.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The line that the main interface's controller logs when it has shown.
constexpr const char* kMainInterfaceShown = "/KAFViewUIMainBasic/didShow";

bool exitedWith(const ProgramProcess& program, int status) {
    return WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == status;
}

// Whether the program was built with the sanitizers (with AddressSanitizer comes UndefinedBehaviorSanitizer
// here), whose check of an object's dynamic type reads the type's table through a pipe of its own.
constexpr bool programChecksTypesThroughAPipe() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// Whether the program ended by a signal, the one exception being the sanitizer's own end: with every
// descriptor taken its type check finds no pipe, takes the object for one without a type ("invalid
// vptr", its memory "cannot be printed") and aborts, whatever the program does. An abort of the program's
// own (an exception that ends it) shows no such report.
bool endedBySignalOfItsOwn(const ProgramProcess& program) {
    if (!WIFSIGNALED(program.status())) return false;
    const std::string& shown = program.shown();
    return !(programChecksTypesThroughAPipe() && WTERMSIG(program.status()) == SIGABRT &&
             shown.find("object has invalid vptr") != std::string::npos &&
             shown.find("<memory cannot be printed>") != std::string::npos);
}

class ProgramStartTest : public ::testing::Test {
protected:
    void SetUp() override { AppRoad::serveReleaseAnswers(server); }

    TestEnvironment environment;
    AppServer server;
    TemporaryFolder folder;
};

// A home named in bytes that are not UTF-8 is the folder of those bytes: the program launches in it.
TEST_F(ProgramStartTest, AHomeNamedInBytesThatAreNotUTF8IsThatFolder) {
    const std::string home = folder.path() + "/Caf\xe9";
    ProgramProcess program(programOptions(server, home, {"--run-for", "3"}));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
    EXPECT_TRUE(exitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
    EXPECT_NE(program.shown().find(kMainInterfaceShown), std::string::npos) << program.shownTail();
    EXPECT_TRUE(fs::is_regular_file(home + "/Library/identifierForVendor"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);  // the home alone
}

// An empty --home, or one that cannot be the home, ends the program before its launch with the reason and
// status 2; so does a user without an account when the environment names no home.
TEST_F(ProgramStartTest, AHomeThatCannotBeUsedIsRefusedBeforeTheLaunch) {
    const std::string file = folder.path() + "/file";
    std::ofstream(file) << "x";
    struct Case {
        std::string home;
        ProgramLaunch launch;
        const char* message;
    };
    std::vector<Case> cases = {
        {"", {}, "--home names no folder"},
        {file, {}, "cannot be used: it is not a folder"},
    };
    if (::geteuid() == 0) {
        constexpr uid_t kOtherUser = 65534;
        const std::string others = folder.path() + "/others";
        fs::create_directories(others);
        ASSERT_EQ(::chown(others.c_str(), kOtherUser, kOtherUser), 0);
        cases.push_back({others, {}, "cannot be used: it belongs to another user"});
        // A user that the password database does not know, with neither HOME nor XDG_DATA_HOME.
        ProgramLaunch noAccount;
        noAccount.user = 2'000'000'000;
        noAccount.environment = {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
        cases.push_back({std::string(), noAccount, "no home for the application"});
    }
    std::vector<std::unique_ptr<ProgramProcess>> programs;
    for (const Case& c : cases) {
        std::vector<std::string> options = {"--bundle", AppRoad::resources(), "--server", server.urlText("")};
        if (!c.home.empty() || !c.launch.user) options.insert(options.end(), {"--home", c.home});
        programs.push_back(std::make_unique<ProgramProcess>(options, c.launch));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        ProgramProcess& program = *programs[i];
        SCOPED_TRACE(cases[i].message);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
        EXPECT_TRUE(exitedWith(program, 2)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
        EXPECT_NE(program.shown().find(cases[i].message), std::string::npos) << program.shownTail();
        EXPECT_EQ(program.shown().find(kMainInterfaceShown), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(folder.path() + "/others/Library"));
}

// With a few descriptors the program ends with a message, or runs without what it could not open; and a
// home that it cannot write, whose tmp holds the last recording, runs without emptying it. The superuser's
// rights past the files' permissions are dropped, so that the home is read-only for it too. (Built with
// the sanitizers, the program with few descriptors may end by the sanitizer's own check, which needs
// descriptors too; the runs under ThreadSanitizer and the read-only home show the program's own end.)
TEST_F(ProgramStartTest, FewDescriptorsOrAReadOnlyHomeEndWithoutASignal) {
    const std::string readOnly = folder.path() + "/read-only";
    for (const char* sub : {"/Documents/Inbox", "/Library/Caches", "/tmp"}) fs::create_directories(readOnly + sub);
    std::ofstream(readOnly + "/tmp/myapptempfile.Ab12Cd") << "a recording";
    for (const auto& entry : fs::recursive_directory_iterator(readOnly)) {
        fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    struct Case {
        std::string name, home;
        ProgramLaunch launch;
    };
    std::vector<Case> cases;
    for (rlim_t limit = 8; limit <= 11; ++limit) {
        cases.push_back({std::to_string(limit) + " descriptors", folder.path() + "/home-" + std::to_string(limit),
                         {.openFileLimit = limit}});
    }
    cases.push_back({"a read-only home", readOnly, {.filePermissionsHold = true}});
    std::vector<std::unique_ptr<ProgramProcess>> programs;
    for (const Case& c : cases) {
        programs.push_back(std::make_unique<ProgramProcess>(programOptions(server, c.home, {"--run-for", "3"}), c.launch));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        ProgramProcess& program = *programs[i];
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
        EXPECT_FALSE(endedBySignalOfItsOwn(program)) << describeProgramStatus(program.status()) << "\n"
                                                     << program.shownTail();
        // A status other than 0 comes with its reason.
        if (!exitedWith(program, 0)) EXPECT_FALSE(program.shown().empty());
    }
    EXPECT_TRUE(fs::exists(readOnly + "/tmp/myapptempfile.Ab12Cd"));
}

// A line of standard input far past the script's bound, without an end for megabytes, is skipped with one
// log line; the steps after it still run, the last one ending the program.
TEST_F(ProgramStartTest, ALineOfStandardInputPastTheBoundIsSkippedAndTheStepsAfterItRun) {
    const std::string input = folder.path() + "/input";
    {
        std::ofstream file(input, std::ios::binary);
        file << "background\n";
        const std::string block(1 << 16, 'x');
        for (int i = 0; i < 128; ++i) file << block;  // 8 MiB
        file << "\nforeground\nterminate\n";
    }
    ProgramLaunch launch;
    launch.standardInput = input;
    ProgramProcess program(programOptions(server, folder.path() + "/home"), launch);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end: terminate was not obeyed";
    EXPECT_TRUE(exitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
    const std::string skipped = "standard input line 2: " + UIScriptLineTooLongMessage() + "; it is skipped";
    const size_t first = program.shown().find(skipped);
    EXPECT_NE(first, std::string::npos) << program.shownTail();
    EXPECT_EQ(program.shown().find(skipped, first + 1), std::string::npos);
    EXPECT_EQ(program.shown().find("xxxxxxxx"), std::string::npos);
}

}  // namespace
