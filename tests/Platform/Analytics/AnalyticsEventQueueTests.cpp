#include <gtest/gtest.h>
#include <json/value.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Analytics/FIRApp.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/support/AppServer.h"
#include "tests/support/VirtualTime.h"
#include "tools/app-server/JSONText.h"

namespace {

class AnalyticsTestEnvironment : public TestEnvironment {
public:
    AnalyticsTestEnvironment() { registerAnalyticsClasses(); }
};

class AnalyticsEventQueueTest : public EnvironmentTest<AnalyticsTestEnvironment> {
protected:
    void SetUp() override { AnalyticsEventQueue::setServerURL(server.url("/analytics")); }

    // The server answers the service's batches with an error until up() is called.
    void down(const std::string& service) const { server.writeFile("analytics/" + service + ".settings", R"({"status": 503})"); }
    void up(const std::string& service) const {
        std::filesystem::remove(server.folder() + "/analytics/" + service + ".settings");
        server.writeFile("analytics/" + service + ".POST.json", "{}");
    }

    // The names of the events in the batches the server has answered with the status, in order.
    std::vector<std::string> delivered(int status = 200) const {
        std::vector<std::string> names;
        for (const LoggedRequest& request : server.requests()) {
            if (request.status != status) continue;
            std::optional<Json::Value> batch = appserver::parseJSON(request.body);
            if (!batch) {
                ADD_FAILURE() << "a batch that is not JSON: " << request.body;
                continue;
            }
            for (const Json::Value& event : (*batch)["events"]) names.push_back(event["name"].asString());
        }
        return names;
    }

    static void add(const Ref<AnalyticsEventQueue>& queue, const char* name) {
        queue->addEventWithParameters(ns(name), nsdict({{"n", 1}}));
    }

    size_t answered() const { return server.requests().size(); }

    AppServer server;
};

TEST_F(AnalyticsEventQueueTest, EventsKeptWhileTheServerIsDownGoOutWithTheNextSession) {
    down("flurry");
    auto first = AnalyticsEventQueue::queueForService(ns("flurry"));
    add(first, "a");
    add(first, "b");
    first->send();
    ASSERT_TRUE(AppServer::runUntil([&] { return std::filesystem::exists(first->filePath()); }));
    EXPECT_EQ(delivered(503), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(first->events()->count(), 2u);

    up("flurry");
    auto next = AnalyticsEventQueue::queueForService(ns("flurry"));
    EXPECT_EQ(next->events()->count(), 2u);
    add(next, "c");
    next->send();
    ASSERT_TRUE(AppServer::runUntil([&] { return next->events()->count() == 0; }));
    EXPECT_EQ(delivered(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(std::filesystem::exists(next->filePath()));
}

TEST_F(AnalyticsEventQueueTest, AFullBatchGoesByItselfAndTheServerStoppedKeepsTheRest) {
    up("firebase");
    auto queue = AnalyticsEventQueue::queueForService(ns("firebase"));
    for (NSUInteger i = 0; i < AnalyticsEventQueue::batchSize - 1; ++i) add(queue, "early");
    advance(1);
    EXPECT_EQ(answered(), 0u);
    add(queue, "last");
    ASSERT_TRUE(AppServer::runUntil([&] { return queue->events()->count() == 0; }));
    EXPECT_EQ(delivered().size(), AnalyticsEventQueue::batchSize);

    // No server at all: the connection fails and the event is kept.
    AnalyticsEventQueue::setServerURL(NSURL::URLWithString(ns("http://127.0.0.1:1/analytics")));
    add(queue, "lost?");
    queue->send();
    ASSERT_TRUE(AppServer::runUntil([&] { return std::filesystem::exists(queue->filePath()); }));
    EXPECT_EQ(AnalyticsEventQueue::queueForService(ns("firebase"))->events()->count(), 1u);
}

TEST_F(AnalyticsEventQueueTest, KeptFilesAreReadStrictly) {
    struct Case {
        const char* text;
        int events;  // -1: refused as a whole
    };
    for (const Case& c : {Case{R"([{"name": "a", "time": 1, "parameters": {"k": "v", "n": 2}}])", 1},
                          Case{R"([{"name": "a", "time": 1, "parameters": {"k": [1]}}, 7, null, {"name": 3}])", 0},
                          Case{R"({"name": "a"})", -1}, Case{"[", -1}, Case{"", -1}}) {
        Ref<NSError> error;
        Ref<NSArray> events = AnalyticsEventsFromData(NSData::dataWithBytes(c.text, std::strlen(c.text)), &error);
        if (c.events < 0) {
            EXPECT_FALSE(events) << c.text;
            EXPECT_TRUE(error) << c.text;
        } else {
            ASSERT_TRUE(events) << c.text;
            EXPECT_EQ(events->count(), NSUInteger(c.events)) << c.text;
        }
    }
    // An unreadable kept file leaves an empty queue, and the next keep replaces it.
    auto queue = AnalyticsEventQueue::queueForService(ns("flurry"));
    std::filesystem::create_directories(std::filesystem::path(queue->filePath()).parent_path());
    NSData::dataWithBytes("garbage", 7)->writeToFile(ns(queue->filePath()), true);
    queue = AnalyticsEventQueue::queueForService(ns("flurry"));
    EXPECT_EQ(queue->events()->count(), 0u);
    queue->keep();
    EXPECT_FALSE(std::filesystem::exists(queue->filePath()));
}

TEST_F(AnalyticsEventQueueTest, FlurrySendsOnPauseOnlyWhenSwitchedOn) {
    up("flurry");
    Flurry::startSessionWithOptionsWithSessionBuilder(ns("KEY"), nullptr, FlurrySessionBuilder::builder());
    Ref<AnalyticsEventQueue> queue = Flurry::eventQueue();
    ASSERT_TRUE(AppServer::runUntil([&] { return queue->events()->count() == 0; }));
    Flurry::setSessionReportsOnPauseEnabled(false);
    Flurry::logEventWithParameters(ns("tapped"), nullptr);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidEnterBackgroundNotification, nullptr);
    advance(1);
    EXPECT_EQ(answered(), 1u);
    Flurry::setSessionReportsOnPauseEnabled(true);
    Flurry::setEventLoggingEnabled(false);
    Flurry::logEventWithParameters(ns("ignored"), nullptr);
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidEnterBackgroundNotification, nullptr);
    ASSERT_TRUE(AppServer::runUntil([&] { return queue->events()->count() == 0; }));
    EXPECT_EQ(delivered(), (std::vector<std::string>{"session.start", "tapped"}));

    // What is asked to go while a batch is on its way follows it.
    Flurry::setEventLoggingEnabled(true);
    Flurry::logEventWithParameters(ns("first"), nullptr);
    queue->send();
    Flurry::logEventWithParameters(ns("second"), nullptr);
    queue->send();
    ASSERT_TRUE(AppServer::runUntil([&] { return queue->events()->count() == 0; }));
    EXPECT_EQ(answered(), 4u);
    EXPECT_EQ(delivered(), (std::vector<std::string>{"session.start", "tapped", "first", "second"}));
}

}  // namespace
