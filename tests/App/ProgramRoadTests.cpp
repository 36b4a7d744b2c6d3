#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "App/Delegate/AppDelegate_iPhone.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Headless/UIScript.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/App/AppRoad.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryHome.h"

namespace {

// The program as shipped, launched by its delegate against the stand-in server with the release
// answers: the check-in merges the remote configuration, the plan is fetched, and the main road runs
// from the scan screen back to it.
TEST(ProgramRoadTest, TheProgramRunsItsMainRoadAgainstTheReleaseAnswers) {
    FrameworkTestEnvironment environment;
    AppServer server;
    AppRoad::useReleaseAnswers(server);

    Ref<UIWindow> window = AppRoad::launch();
    ASSERT_TRUE(window);
    Ref<KAFConfig> config = KAFContext::existingSharedContext()->config();
    EXPECT_EQ(
        config->doubleForKeyPath(ns("App.view.mainUI.vexlo.scanAnimation.options.KAnimationDelayOption")),
        0.3);
    EXPECT_EQ(AppRoad::run(window), "");
    EXPECT_EQ(AppRoad::run(window), "");  // and again, from the same scan screen

    std::vector<std::string> paths;
    for (const LoggedRequest& request : server.requests()) paths.push_back(request.path);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/device/login"), paths.end());
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/adverts/plan"), 1);
}

// The main road of the README's run command: App/Scripts/main-road.script played by the script runner
// against the release answers, on the virtual clock, writing its pictures into the working folder.
TEST(ProgramRoadTest, TheMainRoadScriptRunsThroughAndWritesTheScreens) {
    FrameworkTestEnvironment environment;
    AppServer server;
    AppRoad::useReleaseAnswers(server);

    std::ifstream file(std::filesystem::path(AppRoad::resources()).parent_path() / "Scripts" / "main-road.script");
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<UIScriptStep> steps;
    std::string message;
    ASSERT_TRUE(UIScriptParse(text.str(), steps, message)) << message;

    TemporaryFolder folder;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    bool ended = false, succeeded = false, terminated = false;
    auto runner = UIScriptRunner::runnerWithOrigin("script main-road.script", [&](bool ok, const std::string& why) {
        ended = true;
        succeeded = ok;
        message = why;
    });
    runner->setTerminateHandler([&] { terminated = true; });
    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setOwnedDelegate(
        std::dynamic_pointer_cast<UIApplicationDelegate>(AppDelegate_iPhone::classObject()->alloc()));
    application->launchWithOptions(nullptr);
    runner->append(steps);
    runner->close();
    bool done = AppRoad::driveUntil([&] { return ended; });
    std::filesystem::current_path(before);
    ASSERT_TRUE(done);
    EXPECT_TRUE(succeeded) << message;
    EXPECT_TRUE(terminated);
    for (const char* picture : {"1-scan.png", "2-voice-record.png", "3-voice-record-graph.png", "4-result.png",
                                "5-after-result-advert.png", "6-scan-again.png"}) {
        EXPECT_GT(std::filesystem::exists(std::filesystem::path(folder.path()) / picture) ? std::filesystem::file_size(std::filesystem::path(folder.path()) / picture)
                                                                   : 0u,
                  1000u)
            << picture;
    }
}

}  // namespace
