#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "App/App.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/NetworkClasses.h"
#include "support/AppServer.h"
#include "tests/App/AppRoad.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"

namespace {

// The program as shipped, launched by its delegate against the stand-in server with the release
// answers: the check-in merges the remote configuration, the plan is fetched, and the main road runs
// from the scan screen back to it.
TEST(ProgramRoadTest, TheProgramRunsItsMainRoadAgainstTheReleaseAnswers) {
    FrameworkTestEnvironment environment;
    registerAppClasses();
    registerNetworkClasses();
    NSLogSetOutput([](const std::string&) {});
    AppServer server;
    AppRoad::serveReleaseAnswers(server);
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(AppRoad::resources())));
    KAFConfig::setLaunchValueForKeyPath(ns(server.urlText("")), ns("KAF.application.server.URL"));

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

}  // namespace
