#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/KAFApplicationDelegate.h"
#include "Kestrel/AppFramework/NetworkManager/KAFNetworkManager.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasicViewController.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"

namespace {

// The main interface's controller.
class CheckInMainViewController : public KAFViewBasicViewController, public KAFViewUIMainBasicViewController {
    K_CLASS(CheckInMainViewController, KAFViewBasicViewController)
    void initWithMainUIComponent(const Ref<KAFViewUIComponent>&) override { initWithNibName(nullptr, nullptr); }

protected:
    CheckInMainViewController() = default;
};
K_DEFINE_CLASS(CheckInMainViewController)

using Names = std::vector<std::string>;

Ref<NSDictionary> button(const char* title, int style, const char* action = "none") {
    return nsdict({{"title", title}, {"style", style}, {"action", action}});
}

// The check-in against the stand-in application server, launched through the framework's application
// delegate with the launch interface waiting for it.
class KAFDeviceLoginTest : public NetworkFrameworkTest {
protected:
    void SetUp() override {
        NetworkFrameworkTest::SetUp();
        registerClasses<CheckInMainViewController>();
        enable("log");
        enable("appLifecycle");
        enable("view");
        enable("deviceLogin");
        set("KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber.enabled", ns(false));
        set("KAF.context.components.view.UI", launchAndMainUI("CheckInMainViewController"));
        set("KAF.context.components.view.autorotation",
            nsdict({{"shouldAutorotate", nsdict({{"0", true}, {"1", true}})},
                    {"supportedInterfaceOrientations", nsdict({{"0", nsarray({1})}, {"1", nsarray({1})}})}}));
        set("KAF.application.iTunes.URL.basic", ns("https://store.example/app/id42"));
        set("KAF.context.components.deviceLogin",
            nsdict({{"enabled", true},
                    {"dependencies", nsarray({})},
                    {"perform", true},
                    {"HTTPRequest", nsdict({{"URL", server.urlText("/device/login")}, {"timeOutSeconds", 5}})},
                    {"HTTPRequestFailed",
                     nsdict({{"continue", true},
                             {"alertController", nsdict({{"title", "No connection"},
                                                         {"buttons", nsarray({button("OK", 1)})}})}})},
                    {"applicationVersionStatus",
                     nsdict({{"alertController",
                              nsdict({{"tooLow", nsdict({{"title", "Too old"},
                                                         {"buttons", nsarray({button("Quit", 1),
                                                                              button("Update", 0, "openURL")})}})},
                                      {"tooHigh", nsdict({{"title", "Too new"},
                                                          {"message", "Come back in %@ (%@, %s %n)."},
                                                          {"buttons", nsarray({button("Quit", 1)})}})}})}})}}));
        application = UIApplication::sharedApplication();
        application->setOpenURLHook([this](const Ref<NSURL>& url) {
            opened.push_back(url->absoluteString()->utf8());
            return true;
        });
        application->setExitHook([](int) {});
        delegate = make<KAFApplicationDelegate>();
        application->setDelegate(delegate);
    }

    void answer(const std::string& body, const std::string& settings = "") {
        server.writeFile("device/login.json", body);
        if (!settings.empty()) server.writeFile("device/login.settings", settings);
    }

    // Launches; the device login is made before launching finishes, as the preload makes it.
    void launch() {
        writeBundle();
        delegate->applicationWillFinishLaunchingWithOptions(application, nullptr);
        context = KAFContext::existingSharedContext();
        context->notificationCenter()->addObserver(
            observer,
            [this](const Ref<NSNotification>& note) {
                std::string name = note->name()->utf8();
                if (name.rfind("KAFDeviceLogin", 0) == 0) posted.push_back(name.substr(14));
                if (name == "KAFDeviceLoginDidEndNotification") {
                    levelAtEnd = context->config()->intForKeyPath(ns("KAF.context.components.log.logLevel"));
                }
            },
            nullptr, nullptr);
        login = context->deviceLogin();
        ASSERT_TRUE(login);
        delegate->applicationDidFinishLaunchingWithOptions(application, nullptr);
    }

    // Runs until the check-in has ended or shows an alert.
    void runCheckIn() {
        ASSERT_TRUE(AppServer::runUntil([&] { return login->state() != KAFDeviceLoginBegunState || alert(); }));
        advance(1);
    }

    Ref<UIAlertContentView> alert() const { return delegate->window() ? delegate->window()->topAlert() : nullptr; }

    AppServer server;
    Ref<UIApplication> application;
    Ref<KAFApplicationDelegate> delegate;
    Ref<KAFContext> context;
    Ref<KAFDeviceLogin> login;
    Id observer = NSMutableDictionary::dictionary();
    Names posted;
    std::vector<std::string> opened;
    int levelAtEnd = -1;
};

TEST_F(KAFDeviceLoginTest, SwitchedOffItEndsWithinTheLaunch) {
    set("KAF.context.components.deviceLogin.perform", ns(false));
    launch();
    EXPECT_EQ(posted, (Names{"DidNotPerformNotification", "DidEndNotification"}));
    EXPECT_EQ(login->state(), KAFDeviceLoginDidNotPerformState);
    EXPECT_TRUE(login->valueForKey(ns("state"))->isEqual(KAFDeviceLoginDidNotPerformState));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(KAFDeviceLoginTest, AnAnswerInRangeMergesItsConfigurationBeforeTheEnd) {
    answer(R"({"application": {"version": {"minimum": "1.2", "maximum": "2.0"},
               "config": {"KAF": {"context": {"components": {"log": {"logLevel": 3}}}}}}})");
    launch();
    EXPECT_EQ(posted, Names{"DidBeginNotification"});
    EXPECT_EQ(login->state(), KAFDeviceLoginBegunState);
    runCheckIn();
    EXPECT_EQ(posted, (Names{"DidBeginNotification", "DidSucceedNotification", "DidEndNotification"}));
    EXPECT_EQ(login->state(), KAFDeviceLoginSucceededState);
    EXPECT_EQ(levelAtEnd, 3);
    EXPECT_EQ(login->applicationVersionStatus(), KAFDeviceLoginApplicationVersionStatusWithinRange);
    // The request carries the device's and the application's facts.
    std::vector<LoggedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string target = requests[0].target;
    for (const char* part : {"/device/login?", "device[uniqueIdentifier]=", "device[currentTime]=2014-05-13T16%3A53%3A20Z",
                             "device[screenBounds]=%7B%7B0%2C%200%7D%2C%20%7B320%2C%20568%7D%7D",
                             "application[ID]=org.kestrel.test", "application[version]=1.2"}) {
        EXPECT_NE(target.find(part), std::string::npos) << part << " in " << target;
    }
    // The launch interface gives way to the main one.
    advance(2);
    EXPECT_EQ(context->view()->UI()->rootViewController()->className()->utf8(), "CheckInMainViewController");
}

struct UnusableAnswer {
    const char* name;
    const char* body;
    const char* settings;
};

void PrintTo(const UnusableAnswer& answer, std::ostream* out) { *out << answer.name; }

class KAFDeviceLoginUnusableAnswerTest : public KAFDeviceLoginTest,
                                         public ::testing::WithParamInterface<UnusableAnswer> {};

TEST_P(KAFDeviceLoginUnusableAnswerTest, FailsTheCheckIn) {
    if (*GetParam().body) answer(GetParam().body, GetParam().settings);
    launch();
    runCheckIn();
    EXPECT_EQ(posted, (Names{"DidBeginNotification", "DidFailNotification", "DidEndNotification"}));
    EXPECT_EQ(login->state(), KAFDeviceLoginFailedState);
    EXPECT_FALSE(login->requestResponse());
    EXPECT_FALSE(alert());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KAFDeviceLoginUnusableAnswerTest,
    ::testing::Values(UnusableAnswer{"ErrorStatusWithAJSONObject", R"({"application": {}})", R"({"status": 500})"},
                      UnusableAnswer{"NotJSON", "{}", R"({"answer": "garbage"})"},
                      UnusableAnswer{"ArrayRoot", "[1, 2]", ""},
                      UnusableAnswer{"JSONNull", "null", ""},
                      UnusableAnswer{"NoAnswerForThePath", "", ""}),
    [](const ::testing::TestParamInfo<UnusableAnswer>& info) { return std::string(info.param.name); });

TEST_F(KAFDeviceLoginTest, AFailureWithoutContinuingEndsWhenItsAlertIsDismissed) {
    set("KAF.context.components.deviceLogin.HTTPRequestFailed.continue", ns(false));
    answer("{}", R"({"answer": "none"})");
    set("KAF.context.components.deviceLogin.HTTPRequest.timeOutSeconds", ns(1));
    launch();
    advance(2);  // the time-out passes on the virtual clock
    runCheckIn();
    EXPECT_EQ(posted, (Names{"DidBeginNotification", "DidFailNotification"}));
    EXPECT_EQ(login->state(), KAFDeviceLoginFailedState);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title()->utf8(), "No connection");
    EXPECT_TRUE(alert()->tapButtonWithTitle(ns("OK")));
    advance(1);
    EXPECT_EQ(posted, (Names{"DidBeginNotification", "DidFailNotification", "DidEndNotification"}));
}

// The launch waits for the check-in no longer than its time-out in all: a server that trickles its answer
// keeps the idle time-out from passing, so the request's overall deadline (configured, then held) is held
// to the time-out, unless the configuration already sets a shorter one.
class KAFDeviceLoginDeadlineTest : public KAFDeviceLoginTest,
                                   public ::testing::WithParamInterface<std::pair<double, double>> {};

TEST_P(KAFDeviceLoginDeadlineTest, TheCheckInIsHeldToItsTimeOutInAll) {
    const auto& [configured, held] = GetParam();
    answer("{}", R"({"answer": "none"})");
    set("KAF.context.components.deviceLogin.HTTPRequest.timeOutSeconds", ns(1));
    set("KAF.context.components.deviceLogin.HTTPRequest.maximumDurationSeconds", ns(configured));
    launch();
    Ref<NSArray> queued = context->networkManager()->HTTPRequestQueue()->operations();
    ASSERT_EQ(queued->count(), 1u);
    EXPECT_EQ(as<HTTPRequest>(queued->objectAtIndex(0))->maximumDurationSeconds(), held);
    advance(2);
    runCheckIn();
    EXPECT_EQ(login->state(), KAFDeviceLoginFailedState);
}

INSTANTIATE_TEST_SUITE_P(Deadlines, KAFDeviceLoginDeadlineTest,
                         ::testing::Values(std::pair{60.0, 1.0}, std::pair{0.0, 1.0}, std::pair{0.5, 0.5}));

TEST_F(KAFDeviceLoginTest, AVersionBelowTheRangeOffersTheUpdateLink) {
    answer(R"({"application": {"version": {"minimum": "1.3", "maximum": "2.0",
               "clientUpdateURL": "https://store.example/update"}}})");
    launch();
    runCheckIn();
    EXPECT_EQ(login->applicationVersionStatus(), KAFDeviceLoginApplicationVersionStatusTooLow);
    EXPECT_EQ(login->state(), KAFDeviceLoginBegunState);
    EXPECT_EQ(posted, Names{"DidBeginNotification"});
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title()->utf8(), "Too old");
    EXPECT_TRUE(alert()->tapButtonWithTitle(ns("Update")));
    advance(1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/update"});
}

// The update link is the server's: one to a file is not opened, and the store's link is offered instead.
TEST_F(KAFDeviceLoginTest, AnUpdateLinkToAFileGivesWayToTheStoresLink) {
    answer(R"({"application": {"version": {"minimum": "1.3", "clientUpdateURL": "file:///etc/passwd"}}})");
    launch();
    runCheckIn();
    ASSERT_TRUE(alert());
    EXPECT_TRUE(alert()->tapButtonWithTitle(ns("Update")));
    advance(1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app/id42"});
}

// The status message's buttons are the server's: a button that asks to raise when its link does not open,
// with a link to a file, does nothing when tapped, and the check-in goes on.
TEST_F(KAFDeviceLoginTest, TheStatusMessagesButtonsNeitherRaiseNorOpenFiles) {
    answer(R"json({"application": {"status": {"message": {"short": "Hello", "options": [
               {"title": "Read", "action": "openURL", "info": {"URL": "file:///etc/passwd", "failWithException": true}},
               {"title": "Later", "action": "openURL", "info": {"URL": "javascript:alert(1)", "failWithException": true}}]}}}})json");
    launch();
    runCheckIn();
    ASSERT_TRUE(alert());
    EXPECT_TRUE(alert()->tapButtonWithTitle(ns("Read")));
    EXPECT_NO_THROW(advance(1));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(login->state(), KAFDeviceLoginSucceededState);
}

TEST_F(KAFDeviceLoginTest, AVersionAlertWithOneButtonIsStillShownWithTheStoreLinkUnset) {
    set("KAF.context.components.deviceLogin.applicationVersionStatus.alertController.tooLow",
        nsdict({{"title", "Too old"}, {"buttons", nsarray({button("Quit", 1)})}}));
    answer(R"({"application": {"version": {"minimum": "1.3"}}})");
    launch();
    runCheckIn();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->buttonTitles().size(), 1u);
    EXPECT_EQ(login->state(), KAFDeviceLoginBegunState);
    login->applicationVersionStatusAlertController()->dismiss(false);
    advance(1);
}

TEST_F(KAFDeviceLoginTest, AVersionAboveTheRangeSaysWhenInTheServersTextTakenLiterally) {
    answer(R"({"application": {"version": {"minimum": "1.0", "maximum": "1.1",
               "expectedNewMaximumVersionDatetime": "2014-05-16T16:53:20Z"}}})");
    launch();
    runCheckIn();
    EXPECT_EQ(login->applicationVersionStatus(), KAFDeviceLoginApplicationVersionStatusTooHigh);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title()->utf8(), "Too new");
    EXPECT_EQ(alert()->message()->utf8(), "Come back in 3 days (%@, %s %n).");
    EXPECT_EQ(posted, Names{"DidBeginNotification"});
    login->applicationVersionStatusAlertController()->dismiss(false);
    advance(1);
}

TEST_F(KAFDeviceLoginTest, AVersionExpectedFarAheadIsCountedWithinTheRangeOfACount) {
    answer(R"({"application": {"version": {"minimum": "1.0", "maximum": "1.1",
               "expectedNewMaximumVersionDatetime": 1e308}}})");
    launch();
    runCheckIn();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message()->utf8(), "Come back in 9223372036854775807 years (%@, %s %n).");
    login->applicationVersionStatusAlertController()->dismiss(false);
    advance(1);
}

// The expected date of the answer: none, one that is no date, one that has passed (the clock reads
// 2014-05-13 16:53:20).
class KAFDeviceLoginExpectedDateTest : public KAFDeviceLoginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KAFDeviceLoginExpectedDateTest, AVersionAboveTheRangeWithoutADateAheadSaysTheWaitIsOver) {
    answer(std::string(R"({"application": {"version": {"minimum": "1.0", "maximum": "1.1")") + GetParam() + "}}}");
    launch();
    runCheckIn();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->message()->utf8(), "Come back in less than a minute (%@, %s %n).");
    login->applicationVersionStatusAlertController()->dismiss(false);
    advance(1);
}

INSTANTIATE_TEST_SUITE_P(Dates, KAFDeviceLoginExpectedDateTest,
                         ::testing::Values("", R"(, "expectedNewMaximumVersionDatetime": "soon")",
                                           R"(, "expectedNewMaximumVersionDatetime": "2014-05-10T16:53:20Z")"));

class KAFDeviceLoginStatusTest : public KAFDeviceLoginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KAFDeviceLoginStatusTest, TheStatusAlertEndsTheCheckInWithAnyButton) {
    answer(R"({"application": {"status": {"message": {"short": "Hello", "long": "News",
               "options": [{"title": "Later", "style": 0}, {"title": "OK", "style": 1}]}}}})");
    launch();
    runCheckIn();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title()->utf8(), "Hello");
    EXPECT_EQ(alert()->message()->utf8(), "News");
    EXPECT_EQ(login->state(), KAFDeviceLoginBegunState);
    EXPECT_TRUE(alert()->tapButtonWithTitle(ns(GetParam())));
    advance(1);
    EXPECT_EQ(login->state(), KAFDeviceLoginSucceededState);
    EXPECT_EQ(posted, (Names{"DidBeginNotification", "DidSucceedNotification", "DidEndNotification"}));
}

INSTANTIATE_TEST_SUITE_P(Buttons, KAFDeviceLoginStatusTest, ::testing::Values("Later", "OK"));

TEST_F(KAFDeviceLoginTest, TheAnswerIsLoggedWithoutTheValuesItMerges) {
    answer(R"({"application": {"version": {"minimum": "1.0"},
               "config": {"App": {"token": "merged-s3cret"}, "KAF": {"application": {"name": "Kite"}}}}})");
    launch();
    runCheckIn();
    EXPECT_EQ(login->state(), KAFDeviceLoginSucceededState);
    EXPECT_EQ(context->config()->objectForKeyPath(ns("App.token"))->description()->utf8(), "merged-s3cret");
    bool summed = false;
    for (const std::string& line : console) {
        EXPECT_EQ(line.find("merged-s3cret"), std::string::npos) << line;
        // The answer's other parts are logged as they came.
        summed =
            summed || (line.find("(2 top-level keys, values not logged: App, KAF)") != std::string::npos &&
                       line.find("minimum") != std::string::npos);
    }
    EXPECT_TRUE(summed);
}

TEST_F(KAFDeviceLoginTest, CredentialsNeverReachTheLog) {
    set("KAF.context.components.deviceLogin.HTTPRequest.URL",
        ns("http://checkin:s3cret-word@127.0.0.1:" + std::to_string(server.port()) + "/device/login"));
    set("KAF.context.components.deviceLogin.HTTPRequest.requestHeaders", nsdict({{"Authorization", "Bearer t0ken-value"}}));
    answer(R"({"application": {}})");
    launch();
    runCheckIn();
    EXPECT_EQ(login->state(), KAFDeviceLoginSucceededState);
    bool loggedRequest = false;
    for (const std::string& line : console) {
        EXPECT_EQ(line.find("s3cret-word"), std::string::npos) << line;
        EXPECT_EQ(line.find("t0ken-value"), std::string::npos) << line;
        loggedRequest = loggedRequest || line.find("-Headers:") != std::string::npos;
    }
    EXPECT_TRUE(loggedRequest);
}

}  // namespace
