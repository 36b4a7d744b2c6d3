// How the program starts, as a process against the stand-in server with the release answers: its home
// (named on the command line in any bytes, refused when empty, not the user's, or reached through what
// another user controls, none without a user's account; the user's alone whatever the umask), the
// descriptors it may open or that it finds closed, a home it cannot write, and a standard input with a
// line past the script's bound. Each ends with a clear message and status 2 before the launch, or runs;
// none ends by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <system_error>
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

// The entries of a folder (itself included) whose modes let other users in, as "path mode".
std::vector<std::string> entriesOpenToOthers(const std::string& folder) {
    std::vector<std::string> open;
    auto check = [&](const fs::path& path) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || S_ISLNK(entry.st_mode)) return;
        if (entry.st_mode & (S_IRWXG | S_IRWXO)) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(entry.st_mode & 07777));
            open.push_back(path.string() + " " + mode);
        }
    };
    check(folder);
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) check(it->path());
    return open;
}

// A script of the road as far as the recording: the scan, the voice record screen recording for a
// moment, then the end.
std::string writeRecordingScript(const std::string& folder) {
    const std::string path = folder + "/recording.script";
    // As the main road's script: the scan screen takes touches once its appearance has ended.
    std::ofstream(path) << "wait-for AppViewUIVexloViewController 60\n"
                           "wait 1.5\n"
                           "touch-begin UIButton\n"
                           "wait-for AppViewUIVoiceRecordViewController 60\n"
                           "touch-end 0,0\n"
                           "wait 2\n"
                           "terminate\n";
    return path;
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
    // It runs until its main screen is on, however long the launch takes on a busy machine.
    TemporaryFolder scripts;
    const std::string script = scripts.path() + "/until-the-scan-screen.script";
    std::ofstream(script) << "wait-for AppViewUIVexloViewController 120\nwait 2\nterminate\n";
    ProgramProcess program(programOptions(server, home, {"--script", script}));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
    EXPECT_TRUE(programExitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
    EXPECT_NE(program.shown().find(kProgramMainInterfaceShown), std::string::npos) << program.shownTail();
    EXPECT_TRUE(fs::is_regular_file(home + "/Library/identifierForVendor"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);  // the home alone
}

// An empty --home, or one that cannot be the home, ends the program before its launch with status 2 and
// the reason, naming the folder or link that stands in the way, and nothing is made there; so does a user
// without an account when the environment names no home. A folder of the user's that is no application's
// home is left as it was: its modes, and its tmp. A home cannot be another user's folder, nor lie
// below a folder that another user owns or that others may write (and is not sticky), nor be reached
// through a link that another user made, whether --home or XDG_DATA_HOME names it; its own folders are
// no links. A relative HOME is no home: without an account, there is none.
TEST_F(ProgramStartTest, AHomeThatCannotBeUsedIsRefusedBeforeTheLaunch) {
    const std::string file = folder.path() + "/file";
    std::ofstream(file) << "x";
    struct Case {
        std::optional<std::string> home;  // --home, when given
        ProgramLaunch launch;
        std::string message;
    };
    std::vector<Case> cases = {
        {"", {}, "--home names no folder"},
        {file, {}, "cannot be used: it is not a folder"},
    };
    const std::string open = folder.path() + "/open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms(0777));
    cases.push_back({open + "/home", {}, "the folder " + open + " on its way can be written by other users"});
    const std::string linked = folder.path() + "/linked";
    fs::create_directories(linked + "/Library");
    fs::create_directories(folder.path() + "/elsewhere");
    fs::create_directory_symlink(folder.path() + "/elsewhere", linked + "/Documents");
    cases.push_back({linked, {}, "its folder Documents is not a folder of the user's own"});
    // A folder of the user's that is no application's home, open to others as the user keeps it.
    const std::string mine = folder.path() + "/mine";
    for (const char* file : {"/notes.txt", "/sub/x", "/tmp/keep.txt"}) {
        fs::create_directories(fs::path(mine + file).parent_path());
        std::ofstream(mine + file) << "the user's";
        fs::permissions(mine + file, fs::perms(0644));
    }
    fs::permissions(mine, fs::perms(0755));
    cases.push_back({mine, {}, "cannot be used: it is not an application's home: it holds "});
    if (::geteuid() == 0) {
        constexpr uid_t kOtherUser = 65534;
        const std::string others = folder.path() + "/others";
        fs::create_directories(others);
        ASSERT_EQ(::chown(others.c_str(), kOtherUser, kOtherUser), 0);
        cases.push_back({others, {}, "cannot be used: it belongs to another user"});
        const std::string shared = folder.path() + "/shared";
        fs::create_directories(shared);
        fs::permissions(shared, fs::perms(0777));
        ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);
        const std::string sharedOnTheWay = "the folder " + shared + " on its way belongs to another user";
        cases.push_back({shared + "/home", {}, sharedOnTheWay});
        cases.push_back({std::nullopt, {.environment = {{"XDG_DATA_HOME", shared}}}, sharedOnTheWay});
        const std::string sticky = folder.path() + "/sticky";
        fs::create_directories(sticky);
        fs::permissions(sticky, fs::perms(01777));
        ASSERT_EQ(::chown(sticky.c_str(), kOtherUser, kOtherUser), 0);
        cases.push_back({sticky + "/home", {}, "the folder " + sticky + " on its way belongs to another user"});
        fs::create_directories(folder.path() + "/target");
        const std::string planted = folder.path() + "/planted";
        fs::create_directory_symlink(folder.path() + "/target", planted);
        ASSERT_EQ(::lchown(planted.c_str(), kOtherUser, kOtherUser), 0);
        cases.push_back({planted + "/home", {}, "the symbolic link " + planted + " on its way was made by another user"});
        // A user that the password database does not know, with neither XDG_DATA_HOME nor an absolute HOME.
        for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>("relative-home")}) {
            ProgramLaunch noAccount;
            noAccount.user = 2'000'000'000;
            noAccount.environment = {{"HOME", home}, {"XDG_DATA_HOME", std::nullopt}};
            cases.push_back({std::nullopt, noAccount, "no home for the application"});
        }
    } else {
        std::cout << "[ SKIPPED  ] the cases of another user's folders and links, and of no account, need the superuser\n";
    }
    std::vector<std::unique_ptr<ProgramProcess>> programs;
    for (const Case& c : cases) {
        std::vector<std::string> options = {"--bundle", AppRoad::resources(), "--server", server.urlText("")};
        if (c.home) options.insert(options.end(), {"--home", *c.home});
        programs.push_back(std::make_unique<ProgramProcess>(options, c.launch));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        ProgramProcess& program = *programs[i];
        SCOPED_TRACE(cases[i].home.value_or("(no --home)") + ": " + cases[i].message);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
        EXPECT_TRUE(programExitedWith(program, 2)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
        EXPECT_NE(program.shown().find(cases[i].message), std::string::npos) << program.shownTail();
        EXPECT_EQ(program.shown().find(kProgramMainInterfaceShown), std::string::npos);
    }
    for (const char* made : {"/others/Library", "/open/home", "/shared/home", "/shared/kestrel", "/sticky/home",
                             "/target/home", "/elsewhere/Inbox", "/mine/Documents"}) {
        EXPECT_FALSE(fs::exists(folder.path() + made)) << made;
    }
    EXPECT_EQ(fs::status(mine).permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(mine + "/notes.txt").permissions(), fs::perms(0644));
    EXPECT_TRUE(fs::exists(mine + "/tmp/keep.txt"));
    EXPECT_FALSE(fs::exists("relative-home"));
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
        if (!programExitedWith(program, 0)) EXPECT_FALSE(program.shown().empty());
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
    EXPECT_TRUE(programExitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
    const std::string skipped = "standard input line 2: " + UIScriptLineTooLongMessage() + "; it is skipped";
    const size_t first = program.shown().find(skipped);
    EXPECT_NE(first, std::string::npos) << program.shownTail();
    EXPECT_EQ(program.shown().find(skipped, first + 1), std::string::npos);
    EXPECT_EQ(program.shown().find("xxxxxxxx"), std::string::npos);
}

// Started with an umask that lets everyone in, the program makes its home, its folders and every file it
// writes there for the user alone: the identifiers, the preferences, the log, the recording of the voice.
// A home that an earlier version left open (folders 0755 and 0777, files 0644) is closed at the launch,
// what it holds included.
TEST_F(ProgramStartTest, TheHomeIsTheUsersAloneWhateverTheUmask) {
    const std::string fresh = folder.path() + "/fresh", old = folder.path() + "/old";
    for (const char* sub : {"/Documents/Inbox", "/Library/Caches/Old", "/tmp"}) fs::create_directories(old + sub);
    std::ofstream(old + "/Documents/notes.txt") << "the user's notes";
    std::ofstream(old + "/Library/identifierForVendor") << "5B2F0A4E-0000-4000-8000-000000000000";
    for (const auto& entry : fs::recursive_directory_iterator(old)) {
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    fs::permissions(old, fs::perms(0755));
    fs::permissions(old + "/Library/Caches/Old", fs::perms(0777));

    const std::string script = writeRecordingScript(folder.path());
    std::vector<std::unique_ptr<ProgramProcess>> programs;
    for (const std::string& home : {fresh, old}) {
        programs.push_back(std::make_unique<ProgramProcess>(
            programOptions(server, home, {"--audio-input", "tone:440", "--script", script}), ProgramLaunch{.umask = 0}));
    }
    for (size_t i = 0; i < programs.size(); ++i) {
        ProgramProcess& program = *programs[i];
        const std::string home = i == 0 ? fresh : old;
        SCOPED_TRACE(home);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
        EXPECT_TRUE(programExitedWith(program, 0)) << describeProgramStatus(program.status()) << "\n" << program.shownTail();
        EXPECT_TRUE(fs::is_regular_file(home + "/tmp/voiceRecord.caf")) << program.shownTail();
        EXPECT_TRUE(fs::is_regular_file(home + "/Library/identifierForVendor"));
        EXPECT_EQ(entriesOpenToOthers(home), std::vector<std::string>{});
    }
    EXPECT_NE(programs[1]->shown().find("the home was open to other users: it is closed now"), std::string::npos)
        << programs[1]->shownTail();
}

// Started with standard output and error closed, or standard input and error, the program opens them on
// /dev/null before anything else, so that no pipe of its own takes their numbers: the run lasts as its
// script asks, to the picture that it draws at the end.
TEST_F(ProgramStartTest, ClosedStandardDescriptorsAreTakenByNothingOfTheProgram) {
    struct Case {
        std::string name;
        std::vector<int> closed;
    } cases[] = {{">&- 2>&-", {STDOUT_FILENO, STDERR_FILENO}}, {"<&- 2>&-", {STDIN_FILENO, STDERR_FILENO}}};
    std::vector<std::unique_ptr<ProgramProcess>> programs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string script = folder.path() + "/closed-" + std::to_string(i) + ".script";
        std::ofstream(script) << "wait-for AppViewUIVexloViewController 60\nwait 3\nrender " << folder.path()
                              << "/closed-" << i << ".png\nterminate\n";
        ProgramLaunch launch;
        launch.closedDescriptors = cases[i].closed;
        programs.push_back(std::make_unique<ProgramProcess>(
            programOptions(server, folder.path() + "/home-" + std::to_string(i), {"--script", script}), launch));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        ProgramProcess& program = *programs[i];
        SCOPED_TRACE(cases[i].name);
        ASSERT_TRUE(program.started());
        ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
        EXPECT_TRUE(programExitedWith(program, 0)) << describeProgramStatus(program.status());
        EXPECT_TRUE(fs::is_regular_file(folder.path() + "/closed-" + std::to_string(i) + ".png"))
            << "the program ended before its script did";
    }
}

}  // namespace
