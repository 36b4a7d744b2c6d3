// The program as a process (the kestrel-app that the build made) against the stand-in server with the
// release answers, and what the machine does to it: a console whose reader goes away, a file-size limit, a
// home whose kept files a crash or a full disk damaged, and SIGTERM. It goes on, ends on SIGTERM within
// its grace, and saves what a normal end saves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Headless/UIApplicationMain.h"
#include "tests/App/AppRoad.h"
#include "tests/App/ProgramProcess.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

std::string programFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
        return programOptions(server, home, std::move(more));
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
    ASSERT_TRUE(program.readUntil([](const std::string& shown) { return !shown.empty(); }, kProgramLaunchPatience));
    program.closeConsole();
    ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0) << describeProgramStatus(program.status());
}

// Under a file-size limit, as on a disk that is filling, the writes past it fail (here the user defaults
// at the end, with the cached token) and the program goes on; the identifiers and the token still fit.
TEST_F(ProgramProcessTest, AFileSizeLimitFailsTheWritesPastItAndTheProgramGoesOn) {
    cacheTheDeviceToken(server);
    ProgramProcess program(options({"--run-for", "6"}), {.fileSizeLimit = 100});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForEnd(kProgramLaunchPatience)) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0) << describeProgramStatus(program.status());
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
        kProgramLaunchPatience);
    ASSERT_TRUE(shown) << "the main interface and the device token did not come; the console:\n"
                       << program.shown().substr(program.shown().size() > 4000 ? program.shown().size() - 4000 : 0);

    program.signal(SIGTERM);
    // The grace, with room for a sanitizer's exit; a program that does not end at all fails here.
    ASSERT_TRUE(program.waitForEnd(std::chrono::seconds(kUIApplicationTerminationGraceSeconds + 20)))
        << "SIGTERM did not end the program";
    EXPECT_TRUE(WIFEXITED(program.status()) && WEXITSTATUS(program.status()) == 0) << describeProgramStatus(program.status());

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
