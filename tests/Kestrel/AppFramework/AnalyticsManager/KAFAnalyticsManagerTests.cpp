#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalytics.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFAnalyticsManager.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFFirebaseAnalyticsProvider.h"
#include "Kestrel/AppFramework/AnalyticsManager/KAFFlurryAnalyticsProvider.h"
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Analytics/FIRApp.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"
#include "tests/support/AppServer.h"
#include "tools/app-server/JSONText.h"

namespace {

using Calls = std::vector<std::string>;
Calls recordedCalls;

// A provider whose service is always there; it records what it is handed, under its "name" option.
class RecordingAnalyticsProvider : public KAFAnalyticsProvider {
    K_CLASS(RecordingAnalyticsProvider, KAFAnalyticsProvider)
    bool available() override { return true; }
    void setupOptionsStore() override {
        optionsStore()->setSupportedOptionNames(nsarray({"name"}));
        optionsStore()->setOptionClasses(nsdict({{"name", "NSString"}}));
    }
    void beginSession() override { record("begin"); }
    void saveSession() override { record("save"); }
    void resumeSession() override { record("resume"); }
    void logLocation(const Ref<CLLocation>&) override { record("location"); }
    void logNotification(const Ref<NSNotification>& note) override { record("notification " + note->name()->utf8()); }
    void logUncaughtException(const NSException& e) override { record("exception " + e.nameText()); }

protected:
    RecordingAnalyticsProvider() = default;

private:
    void record(const std::string& call) {
        recordedCalls.push_back(as<NSString>(optionsStore()->valueForOption(ns("name")))->utf8() + " " + call);
    }
};
K_DEFINE_CLASS(RecordingAnalyticsProvider)

Ref<NSDictionary> recording(const char* name, bool enabled) {
    return nsdict({{"class", "RecordingAnalyticsProvider"}, {"enabled", enabled}, {"options", nsdict({{"name", name}})}});
}

Ref<NSMutableDictionary> flurryOptions() {
    return nsdict({{"KAFFlurryAnalyticsProviderAPIKeyOption", "KITE-KEY"},
                   {"KAFFlurryAnalyticsProviderLogLevelOption", 0},
                   {"KAFFlurryAnalyticsProviderSessionContinueSecondsOption", 30},
                   {"KAFFlurryAnalyticsProviderSessionReportsOnCloseEnabledOption", true},
                   {"KAFFlurryAnalyticsProviderSessionReportsOnPauseEnabledOption", true},
                   {"KAFFlurryAnalyticsProviderEventLoggingEnabledOption", true},
                   {"KAFFlurryAnalyticsProviderLoggingEnabledOption", false},
                   {"KAFFlurryAnalyticsProviderCrashReportingEnabledOption", true}});
}

Ref<NSDictionary> flurry(const Ref<NSDictionary>& options = flurryOptions()) {
    return nsdict({{"class", "KAFFlurryAnalyticsProvider"}, {"enabled", true}, {"options", options}});
}

// The parameters of the queued or sent events of that name.
std::vector<Ref<NSDictionary>> eventsNamed(const Ref<NSArray>& events, const char* name) {
    std::vector<Ref<NSDictionary>> found;
    for (const Id& object : *events) {
        auto event = as<NSDictionary>(object);
        if (event && event->objectForKey("name")->isEqual(ns(name))) found.push_back(as<NSDictionary>(event->objectForKey("parameters")));
    }
    return found;
}

class KAFAnalyticsManagerTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        registerAnalyticsClasses();
        registerAnalyticsManagerClasses();
        registerClasses<RecordingAnalyticsProvider>();
        recordedCalls.clear();
        previousTerminate = std::get_terminate();
        enable("log");
        enable("appLifecycle");
        enable("analyticsManager");
        set("KAF.context.components.analyticsManager.serverURL", ns(server.urlText("/analytics")));
        set("KAF.context.components.analyticsManager.logUncaughtExceptions", ns(false));
        set("KAF.context.components.analyticsManager.logNotifications", nsarray({}));
        set("KAF.context.components.analyticsManager.providers",
            nsdict({{"first", recording("first", true)}, {"second", recording("second", false)}}));
        server.writeFile("analytics/flurry.POST.json", "{}");
        server.writeFile("analytics/firebase.POST.json", "{}");
    }

    void TearDown() override {
        HTTPTransferEngine::main().reset();
        FrameworkTest::TearDown();
    }

    void postFromLifecycle(const Ref<NSString>& name) {
        context->notificationCenter()->postNotificationName(name, context->appLifecycle());
    }

    // The events that the server accepted from the service, in order.
    std::vector<Json::Value> delivered(const std::string& service) const {
        std::vector<Json::Value> events;
        for (const LoggedRequest& request : server.requests()) {
            if (request.path != "/analytics/" + service || request.status != 200) continue;
            std::optional<Json::Value> batch = appserver::parseJSON(request.body);
            if (!batch) {
                ADD_FAILURE() << "a batch that is not JSON: " << request.body;
                continue;
            }
            for (const Json::Value& event : (*batch)["events"]) events.push_back(event);
        }
        return events;
    }

    AppServer server;
    Ref<KAFContext> context;
    std::terminate_handler previousTerminate = nullptr;
};

TEST_F(KAFAnalyticsManagerTest, OnlyEnabledProvidersHearTheSessionOverTheLifecycle) {
    context = start();
    Ref<KAFAnalyticsManager> manager = context->analyticsManager();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->sessionBegun());
    Ref<NSArray> providers = manager->analyticsProviders();
    ASSERT_EQ(providers->count(), 2u);
    EXPECT_TRUE(as<KAFAnalyticsProvider>(providers->objectAtIndex(0))->enabled());
    EXPECT_FALSE(as<KAFAnalyticsProvider>(providers->objectAtIndex(1))->enabled());

    postFromLifecycle(KAFAppLifecycleApplicationDidEnterBackgroundNotification);
    postFromLifecycle(KAFAppLifecycleApplicationWillEnterForegroundNotification);
    postFromLifecycle(KAFAppLifecycleApplicationWillTerminateNotification);
    // Only the lifecycle component's events count.
    context->notificationCenter()->postNotificationName(KAFAppLifecycleApplicationDidEnterBackgroundNotification, nullptr);
    manager->logLocation(CLLocation::locationWithLatitudeLongitude(52.5, 13.4));
    EXPECT_EQ(recordedCalls, (Calls{"first begin", "first save", "first resume", "first save", "first location"}));
}

TEST_F(KAFAnalyticsManagerTest, TheSessionWaitsForACheckInUnderWayAndNeverMakesTheDeviceLogin) {
    struct Case {
        const char* name;
        bool makeLogin;        // the device login exists when the manager is made
        const char* state;     // its state then
        bool beginsAtOnce;
    };
    for (const Case& c : {Case{"enabled, not made", false, nullptr, true},
                          Case{"checking in", true, "KAFDeviceLoginBegunState", false},
                          Case{"not started yet", true, "KAFDeviceLoginDidInitializeState", false},
                          Case{"already failed", true, "KAFDeviceLoginFailedState", true}}) {
        SCOPED_TRACE(c.name);
        recordedCalls.clear();
        KAFContext::resetSharedContext();
        enable("deviceLogin");
        set("KAF.context.components.deviceLogin.perform", ns(false));
        context = start();
        Ref<KAFDeviceLogin> login = c.makeLogin ? context->deviceLogin() : nullptr;
        if (login) login->setState(ns(c.state));
        Ref<KAFAnalyticsManager> manager = context->analyticsManager();
        EXPECT_EQ(manager->sessionBegun(), c.beginsAtOnce);
        EXPECT_EQ(context->existingComponent(KAFComponentDeviceLogin) != nullptr, c.makeLogin);
        if (login && !c.beginsAtOnce) {
            // Events before the session still reach the providers.
            postFromLifecycle(KAFAppLifecycleApplicationDidEnterBackgroundNotification);
            login->setState(KAFDeviceLoginSucceededState);
            context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, login);
            context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, login);
            EXPECT_TRUE(manager->sessionBegun());
            EXPECT_EQ(recordedCalls, (Calls{"first save", "first begin"}));
        } else {
            EXPECT_EQ(recordedCalls, Calls{"first begin"});
        }
    }
}

TEST_F(KAFAnalyticsManagerTest, ProviderDescriptionsOutsideTheDeclarationsRaise) {
    auto noKey = flurryOptions();
    noKey->removeObjectForKey(ns("KAFFlurryAnalyticsProviderAPIKeyOption"));
    struct Case {
        const char* name;
        Ref<NSDictionary> description;
        const char* exceptionName;
        bool atBegin;  // raised by the session's begin rather than by making the providers
    };
    for (const Case& c :
         {Case{"a class that is no provider", nsdict({{"class", "NSString"}, {"enabled", true}}),
               "NSInternalInconsistencyException", false},
          Case{"no class at all", nsdict({{"enabled", true}}), "NSInternalInconsistencyException", false},
          Case{"an option not declared", nsdict({{"class", "KAFFirebaseAnalyticsProvider"}, {"options", nsdict({{"x", 1}})}}),
               "KInvalidArgumentException", false},
          Case{"an option of the wrong class", flurry([] {
                   auto options = flurryOptions();
                   options->setObjectForKey(ns(5), ns("KAFFlurryAnalyticsProviderAPIKeyOption"));
                   return options;
               }()),
               "KInvalidArgumentException", false},
          Case{"a required option missing", flurry(noKey), "KInvalidArgumentException", true}}) {
        SCOPED_TRACE(c.name);
        KAFContext::resetSharedContext();
        // A check-in under way holds the session back, so the providers are made here.
        enable("deviceLogin");
        set("KAF.context.components.analyticsManager.providers", nsdict({{"only", c.description}}));
        context = start();
        context->deviceLogin()->setState(KAFDeviceLoginBegunState);
        Ref<KAFAnalyticsManager> manager = context->analyticsManager();
        std::string raised;
        try {
            manager->analyticsProviders();
            if (c.atBegin) manager->beginSession();
        } catch (const NSException& e) {
            raised = e.nameText();
            if (raised == "NSInternalInconsistencyException") {
                EXPECT_EQ(e.reasonText(), "class must be a subclass of KAFAnalyticsProvider");
            }
        }
        EXPECT_EQ(raised, c.exceptionName);
    }
}

// Provider descriptions that the server merged and that make no provider (a class that is none, options
// outside the declaration, a required option taken away) are left out with a log line; the shipped ones
// go on. A section that the server cleared makes no provider.
TEST_F(KAFAnalyticsManagerTest, MergedProvidersThatCannotBeMadeAreLeftOut) {
    set("KAF.context.components.analyticsManager.providers", nsdict({{"first", recording("first", true)}, {"flurry", flurry()}}));
    enable("deviceLogin");
    context = start();
    context->deviceLogin()->setState(KAFDeviceLoginBegunState);  // holds the session until the merge
    auto merge = [&](const Ref<NSDictionary>& providers) {
        context->config()->mergeWithConfigInDictionary(nsdict({{"KAF", nsdict({{"context", nsdict({{"components", nsdict({
            {"analyticsManager", nsdict({{"providers", providers}})}})}})}})}}));
    };
    merge(nsdict({{"object", nsdict({{"class", "NSObject"}, {"enabled", true}})},
                  {"undeclared", nsdict({{"class", "KAFFirebaseAnalyticsProvider"}, {"options", nsdict({{"x", 1}})}})},
                  {"flurry", nsdict({{"options", nsdict({})}})},
                  {"second", recording("second", true)}}));
    Ref<KAFAnalyticsManager> manager = context->analyticsManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->analyticsProviders()->count(), 3u);  // first, flurry and second
    manager->beginSession();
    EXPECT_EQ(recordedCalls, (Calls{"first begin", "second begin"}));
    for (const char* name : {"object", "undeclared"}) {
        std::string line = std::string("The analytics provider ") + name + " of the merged configuration cannot be made";
        EXPECT_TRUE(std::any_of(console.begin(), console.end(),
                                [&](const std::string& logged) { return logged.find(line) != std::string::npos; }))
            << line;
    }
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& logged) {
        return logged.find("An analytics provider of the merged configuration cannot begin its session") != std::string::npos;
    }));

    KAFContext::resetSharedContext();
    context = start();
    context->deviceLogin()->setState(KAFDeviceLoginBegunState);
    // A shipped provider's class gives way to any provider class, and to nothing else.
    merge(nsdict({{"first", nsdict({{"class", "KAFFirebaseAnalyticsProvider"}})},
                  {"flurry", nsdict({{"class", "KSingleLayerNoAnimation"}})}}));
    Ref<KAFConfig> config = context->config();
    const Ref<NSString> flurryClass = ns("KAF.context.components.analyticsManager.providers.flurry.class");
    EXPECT_EQ(config->objectForKeyPath(ns("KAF.context.components.analyticsManager.providers.first.class"))->description()->utf8(),
              "KAFFirebaseAnalyticsProvider");
    EXPECT_EQ(config->objectForKeyPath(flurryClass)->description()->utf8(), "KAFFlurryAnalyticsProvider");

    // An empty list takes every provider away, their classes too.
    merge(nsdict({}));
    EXPECT_EQ(context->analyticsManager()->analyticsProviders()->count(), 0u);
    EXPECT_FALSE(config->hasObjectForKeyPath(flurryClass));
}

TEST_F(KAFAnalyticsManagerTest, ListedDefaultCentreNotificationsReachFlurryWithoutSecrets) {
    set("KAF.context.components.analyticsManager.providers", nsdict({{"flurry", flurry()}, {"first", recording("first", true)}}));
    set("KAF.context.components.analyticsManager.logNotifications", nsarray({"KiteDidFly"}));
    context = start();
    Ref<KAFAnalyticsManager> manager = context->analyticsManager();
    ASSERT_TRUE(AppServer::runUntil([] { return Flurry::eventQueue()->events()->count() == 0; }));
    std::vector<Json::Value> started = delivered("flurry");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["name"], "session.start");
    EXPECT_EQ(started[0]["parameters"]["apiKey"], "KITE-KEY");
    EXPECT_EQ(started[0]["parameters"]["crashReporting"], true);

    Ref<NSDictionary> userInfo = nsdict({{"page", "https://ann:hunter2@kite.example/p?q=1"},
                                         {"height", 12},
                                         {"owner", nsdict({{"password", "hunter2"}})}});
    NSNotificationCenter::defaultCenter()->postNotificationName(ns("KiteDidFly"), nsarray({"secret object"}), userInfo);
    context->notificationCenter()->postNotificationName(ns("KiteDidFly"), nullptr, userInfo);
    NSNotificationCenter::defaultCenter()->postNotificationName(ns("KiteDidLand"), nullptr, userInfo);
    EXPECT_EQ(recordedCalls, (Calls{"first begin", "first notification KiteDidFly"}));

    std::vector<Ref<NSDictionary>> logged = eventsNamed(Flurry::eventQueue()->events(), "application.notification");
    ASSERT_EQ(logged.size(), 1u);
    Ref<NSDictionary> parameters = logged[0];
    EXPECT_EQ(parameters->count(), 3u) << parameters->description()->utf8();
    EXPECT_TRUE(parameters->objectForKey("name")->isEqual(ns("KiteDidFly")));
    EXPECT_TRUE(parameters->objectForKey("userInfo.height")->isEqual(ns(12)));
    std::string page = as<NSString>(parameters->objectForKey("userInfo.page"))->utf8();
    EXPECT_EQ(page.find("hunter2"), std::string::npos) << page;
    EXPECT_NE(page.find("kite.example/p?q=1"), std::string::npos) << page;
    // Nor do the log lines show what the notification carries.
    for (const std::string& line : console) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

// A check-in may name the same notifications over and over: each is observed, and so logged, once.
TEST_F(KAFAnalyticsManagerTest, ANameListedManyTimesIsObservedOnce) {
    const std::vector<Ref<NSString>> lifecycle = {UIApplicationDidEnterBackgroundNotification,
                                                  UIApplicationWillEnterForegroundNotification,
                                                  UIApplicationDidBecomeActiveNotification,
                                                  UIApplicationWillResignActiveNotification};
    auto names = NSMutableArray::array();
    for (int i = 0; i < 1400; ++i) {
        for (const Ref<NSString>& name : lifecycle) names->addObject(name);
    }
    set("KAF.context.components.analyticsManager.logNotifications", names);
    context = start();
    context->analyticsManager();
    const size_t observers = NSNotificationCenter::defaultCenter()->observerCount();
    for (const Ref<NSString>& name : lifecycle) NSNotificationCenter::defaultCenter()->postNotificationName(name, nullptr);
    EXPECT_EQ(recordedCalls, (Calls{"first begin", "first notification UIApplicationDidEnterBackgroundNotification",
                                    "first notification UIApplicationWillEnterForegroundNotification",
                                    "first notification UIApplicationDidBecomeActiveNotification",
                                    "first notification UIApplicationWillResignActiveNotification"}));
    EXPECT_LT(observers, 100u);
}

TEST_F(KAFAnalyticsManagerTest, FirebaseIsConfiguredOnlyWhenItsClientIsPresent) {
    set("KAF.context.components.analyticsManager.providers",
        nsdict({{"firebase", nsdict({{"class", "KAFFirebaseAnalyticsProvider"}, {"enabled", true}})},
                {"flurry", flurry()}}));
    Class client = NSClassFromString("FIRApp");
    NSClassSetRegistered(client, false);
    NSClassSetRegistered(NSClassFromString("Flurry"), false);
    context = start();
    Ref<KAFAnalyticsManager> manager = context->analyticsManager();
    NSClassSetRegistered(client, true);
    NSClassSetRegistered(Flurry::classObject(), true);
    EXPECT_FALSE(FIRApp::eventQueue());
    EXPECT_FALSE(Flurry::eventQueue());

    auto provider = as<KAFFirebaseAnalyticsProvider>(manager->analyticsProviders()->objectAtIndex(0));
    EXPECT_TRUE(provider->available());
    provider->beginSession();
    ASSERT_TRUE(AppServer::runUntil([] { return FIRApp::eventQueue()->events()->count() == 0; }));
    ASSERT_EQ(delivered("firebase").size(), 1u);
    EXPECT_EQ(delivered("firebase")[0]["name"], "app.configure");
}

TEST_F(KAFAnalyticsManagerTest, TheTerminateHandlerFollowsItsSwitch) {
    for (bool on : {false, true}) {
        KAFContext::resetSharedContext();
        std::set_terminate(previousTerminate);
        set("KAF.context.components.analyticsManager.logUncaughtExceptions", ns(on));
        context = start();
        context->analyticsManager();
        EXPECT_EQ(std::get_terminate() != previousTerminate, on);
    }
}

using KAFAnalyticsManagerDeathTest = KAFAnalyticsManagerTest;

TEST_F(KAFAnalyticsManagerDeathTest, AnUncaughtExceptionIsReportedOnceAndSentWithTheNextSession) {
    // The child is a fork of this process, so that it writes its report into this test's home.
    GTEST_FLAG_SET(death_test_style, "fast");
    set("KAF.context.components.analyticsManager.providers", nsdict({{"flurry", flurry()}, {"first", recording("first", true)}}));
    set("KAF.context.components.analyticsManager.logUncaughtExceptions", ns(true));
    context = start();
    context->analyticsManager();
    ASSERT_TRUE(AppServer::runUntil([] { return Flurry::eventQueue()->events()->count() == 0; }));
    std::string kept = Flurry::eventQueue()->filePath();

    EXPECT_DEATH(std::thread([] { throw KInvalidArgumentException("KiteException", "the string snapped"); }).join(), "");

    // The child wrote its report before it ended: one error, however the exception travelled.
    Ref<NSData> keptData = NSData::dataWithContentsOfFile(ns(kept));
    ASSERT_TRUE(keptData);
    auto events = NSMutableArray::array();
    for (const std::string& event : AnalyticsJournalFromBytes(keptData->view()).events) {
        events->addObject(NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(event.data(), event.size())));
    }
    std::vector<Ref<NSDictionary>> errors = eventsNamed(events, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0]->objectForKey("errorID")->isEqual(ns("application.uncaughtException")));
    EXPECT_TRUE(errors[0]->objectForKey("message")->isEqual(ns("crash")));
    EXPECT_TRUE(errors[0]->objectForKey("exceptionName")->isEqual(ns("KiteException")));
    EXPECT_TRUE(errors[0]->objectForKey("exceptionReason")->isEqual(ns("the string snapped")));

    // The next session sends it.
    Flurry::resetSession();
    KAFContext::resetSharedContext();
    context = start();
    context->analyticsManager();
    ASSERT_TRUE(AppServer::runUntil([] { return Flurry::eventQueue()->events()->count() == 0; }));
    std::vector<Json::Value> sent = delivered("flurry");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["name"], "error");
    EXPECT_EQ(sent[2]["name"], "session.start");
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
