#include <gtest/gtest.h>
#include <json/value.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Analytics/AnalyticsClasses.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Analytics/FIRApp.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/support/AppServer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"
#include "tools/app-server/JSONText.h"

namespace {

// Puts the analytics events' budgets back to their defaults when it goes.
struct BudgetLimits {
    ~BudgetLimits() {
        AnalyticsEventQueue::memoryBudget().setLimit(0);
        AnalyticsEventQueue::diskBudget().setLimit(0);
    }
};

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
    // The journal: events, and the count of the oldest that went.
    const std::string a = R"({"name": "a", "time": 1, "parameters": {"k": "v", "n": 2}})";
    const std::string b = R"({"name": "b", "time": 2, "parameters": {}})";
    const std::string c = R"({"name": "c", "time": 3, "parameters": {}})";
    struct Line {
        std::string text;
        std::vector<std::string> names;
        size_t unreadable;
    };
    for (const Line& l : {Line{a + "\n" + b + "\n", {"a", "b"}, 0},
                          Line{a + "\n" + b + "\n{\"removed\":1}\n" + c + "\n", {"b", "c"}, 0},
                          Line{a + "\n{\"removed\": 1e30}\n" + c + "\n", {"c"}, 0},
                          // A line that a write cut, garbage, and what is not an event are left out alone.
                          Line{a + "\n" + b.substr(0, 20), {"a"}, 1},
                          Line{a + "\n\x01garbage\n[1]\n{\"removed\": -1}\n{\"removed\": 0.5}\n" + c + "\n", {"a", "c"}, 4},
                          Line{R"({"name": "a", "time": 1, "parameters": {"k": [1]}})" "\n", {}, 1},
                          Line{"", {}, 0}}) {
        SCOPED_TRACE(l.text);
        AnalyticsJournalContents contents = AnalyticsJournalFromBytes(l.text);
        std::vector<std::string> names;
        for (const std::string& event : contents.events) {
            names.push_back(appserver::parseJSON(event).value()["name"].asString());
        }
        EXPECT_EQ(names, l.names);
        EXPECT_EQ(contents.unreadableLines, l.unreadable);
    }
    // The file of earlier versions: one JSON array.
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
}

// What a crash or a full disk leaves in the kept file's place: the next queue neither blocks nor ends,
// keeps every event that can still be read, and leaves a file that reads back to what it holds.
TEST_F(AnalyticsEventQueueTest, ADamagedKeptFileIsMadeAnewAndNothingElseIsLost) {
    std::vector<std::string> console;
    NSLogSetOutput([&](const std::string& text) { console.push_back(text); });
    const std::string a = R"({"name": "a", "time": 1, "parameters": {}})" "\n";
    const std::string b = R"({"name": "b", "time": 2, "parameters": {}})" "\n";
    auto write = [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
        std::vector<std::string> names;  // kept
        const char* logged;
    };
    const std::string unreadableLine = "hold lines that cannot be read (1)";
    const std::string linked = environment.home().root() + "/events-elsewhere";
    const Case cases[] = {
        {"garbage", [&](const std::string& path) { write(path, "\x89PNG\r\n\x1a\n"); }, {}, "(no event in it); it is set aside"},
        {"cut in half", [&](const std::string& path) { write(path, a + b.substr(0, b.size() / 2)); }, {"a"},
         unreadableLine.c_str()},
        {"garbage between events", [&](const std::string& path) { write(path, a + "}{\n" + b); }, {"a", "b"},
         unreadableLine.c_str()},
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, {},
         "not a regular file"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }, {},
         "not a regular file"},
        {"longer than the disk budget",
         [&](const std::string& path) {
             std::string text;
             while (text.size() <= AnalyticsEventQueue::diskBudget().limit()) text += a;
             write(path, text);
         },
         {}, "longer than its bound"},
        // Not followed: the events of the file it leads to are not read, and that file stays as it is.
        {"a link to a file of events",
         [&](const std::string& path) {
             write(linked, a);
             std::filesystem::create_symlink(linked, path);
         },
         {}, "(it is a symbolic link); it is set aside"},
    };
    // Another service's file is no business of the damaged one.
    auto other = AnalyticsEventQueue::queueForService(ns("firebase"));
    AnalyticsEventQueue::setServerURL(nullptr);
    add(other, "other");
    other->keep();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.clear();
        auto probe = AnalyticsEventQueue::queueForService(ns("flurry"));
        const std::string path = probe->filePath();
        probe = nullptr;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        c.damage(path);
        auto queue = AnalyticsEventQueue::queueForService(ns("flurry"));
        std::vector<std::string> names;
        Ref<NSArray> events = queue->events();
        for (const Id& event : *events) {
            names.push_back(as<NSString>(as<NSDictionary>(event)->objectForKey("name"))->utf8());
        }
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const std::string& line) {
            return line.find(c.logged) != std::string::npos;
        })) << "no line says \"" << c.logged << "\"";
        // Kept again: a regular file that reads back to the same events, or none at all.
        add(queue, "new");
        queue->keep();
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_EQ(AnalyticsEventQueue::queueForService(ns("flurry"))->eventCount(), c.names.size() + 1);
        std::filesystem::remove_all(path);
    }
    std::ifstream linkedFile(linked, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(linkedFile), std::istreambuf_iterator<char>()), a);
    EXPECT_EQ(AnalyticsEventQueue::queueForService(ns("firebase"))->eventCount(), 1u);
}

TEST_F(AnalyticsEventQueueTest, TheFileOfEarlierVersionsIsReadOnceIntoTheJournal) {
    AnalyticsEventQueue::setServerURL(nullptr);
    auto probe = AnalyticsEventQueue::queueForService(ns("flurry"));
    std::filesystem::create_directories(std::filesystem::path(probe->earlierFilePath()).parent_path());
    std::ofstream(probe->earlierFilePath())
        << R"([{"name": "a", "time": 1, "parameters": {}}, {"name": "b", "time": 2, "parameters": {"n": 1}}])";
    probe = nullptr;
    auto queue = AnalyticsEventQueue::queueForService(ns("flurry"));
    EXPECT_EQ(queue->eventCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(queue->earlierFilePath()));
    EXPECT_TRUE(std::filesystem::exists(queue->filePath()));
    add(queue, "c");
    queue->keep();
    EXPECT_EQ(AnalyticsEventQueue::queueForService(ns("flurry"))->eventCount(), 3u);
}

// Keeping costs what changed: an event added is a line appended to the same file, the oldest that went a
// line of their count; the file is written anew only once what went outweighs what is kept, or, where the
// disk's budget bounds the events, once the room that the last writing left is used up.
TEST_F(AnalyticsEventQueueTest, KeepingAppendsWhatChangedAndCompactsSeldom) {
    AnalyticsEventQueue::setServerURL(nullptr);
    const std::string padding(1000, 'p');
    // About 100 events fit in the budget that bounds them.
    const size_t hundred = 100 * (padding.size() + 100);
    struct Case {
        const char* service;
        size_t memory, disk;          // the limits (0: the default)
        int appendsForEachRewrite;    // at least
    };
    for (const Case& c : {Case{"firebase", 0, hundred, 3}, Case{"flurry", hundred, 0, 5}}) {
        SCOPED_TRACE(c.service);
        BudgetLimits limits;
        AnalyticsEventQueue::memoryBudget().setLimit(c.memory);
        AnalyticsEventQueue::diskBudget().setLimit(c.disk);
        auto queue = AnalyticsEventQueue::queueForService(ns(c.service));
        auto addLarge = [&](int count) {
            for (int i = 0; i < count; ++i) queue->addEventWithParameters(ns("large"), nsdict({{"padding", padding}}));
        };
        addLarge(100);
        queue->keep();
        const std::string path = queue->filePath();
        auto identity = [&] {
            struct stat status {};
            EXPECT_EQ(::stat(path.c_str(), &status), 0);
            return std::pair(status.st_ino, static_cast<size_t>(status.st_size));
        };
        auto readBack = [&] {
            std::ifstream file(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            return AnalyticsJournalFromBytes(text);
        };
        const size_t held = queue->eventCount();
        ASSERT_GT(held, 50u);
        auto [inode, length] = identity();
        int appends = 0, rewrites = 0;
        for (int step = 0; step < 30; ++step) {
            addLarge(5);  // the 5 oldest go, from memory or once the file is full
            queue->keep();
            auto [nextInode, nextLength] = identity();
            if (nextInode == inode) {
                ++appends;
                EXPECT_GT(nextLength, length);
                EXPECT_LT(nextLength - length, 6 * (padding.size() + 100));  // 5 lines and a count
            } else {
                ++rewrites;
                EXPECT_LE(nextLength, held * (padding.size() + 100));  // only what is kept
            }
            inode = nextInode;
            length = nextLength;
            AnalyticsJournalContents contents = readBack();
            ASSERT_EQ(contents.events.size(), queue->eventCount());
            EXPECT_EQ(contents.unreadableLines, 0u);
        }
        EXPECT_GE(rewrites, 1);
        EXPECT_GE(appends, c.appendsForEachRewrite * rewrites);
        // The queue goes, and with it what it charged, once the sends it asked for have run.
        queue = nullptr;
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }
}

TEST_F(AnalyticsEventQueueTest, TheKeptEventsStayWithinTheirBudgets) {
    std::vector<std::string> console;
    NSLogSetOutput([&](const std::string& text) { console.push_back(text); });
    AnalyticsEventQueue::setServerURL(nullptr);
    struct Case {
        const char* name;
        size_t memory, disk;  // the limits
        const char* budget;   // named by the log line
    };
    for (const Case& c : {Case{"memory", 16 << 10, 0, "the analytics events' memory"},
                          Case{"disk", 0, 8 << 10, "the analytics events' disk"}}) {
        SCOPED_TRACE(c.name);
        BudgetLimits limits;
        console.clear();
        AnalyticsEventQueue::memoryBudget().setLimit(c.memory);
        AnalyticsEventQueue::diskBudget().setLimit(c.disk);
        // Two services share the budgets.
        auto firebase = AnalyticsEventQueue::queueForService(ns("firebase"));
        auto flurry = AnalyticsEventQueue::queueForService(ns("flurry"));
        for (int i = 0; i < 2000; ++i) {
            std::string name = "e" + std::to_string(i);
            add(i % 2 ? flurry : firebase, name.c_str());
            if (i % 20 == 19) {
                flurry->keep();
                firebase->keep();
            }
        }
        EXPECT_LE(AnalyticsEventQueue::memoryBudget().inUse(), AnalyticsEventQueue::memoryBudget().limit());
        EXPECT_LE(AnalyticsEventQueue::diskBudget().inUse(), AnalyticsEventQueue::diskBudget().limit());
        auto length = [](const std::string& path) {
            return std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
        };
        const uintmax_t onDisk = length(flurry->filePath()) + length(firebase->filePath());
        EXPECT_LE(onDisk, AnalyticsEventQueue::diskBudget().limit());
        // The newest are kept, the oldest dropped, with one line for the run of drops of each queue.
        Ref<NSArray> kept = flurry->events();
        ASSERT_GT(kept->count(), 10u);
        ASSERT_LT(kept->count(), 1000u);
        EXPECT_TRUE(as<NSDictionary>(kept->lastObject())->objectForKey("name")->isEqual(ns("e1999")));
        // The queue goes once the sends it asked for have run.
        flurry = nullptr;
        NSRunLoop::mainRunLoop()->runUntilIdle();
        EXPECT_EQ(AnalyticsEventQueue::queueForService(ns("flurry"))->eventCount(), kept->count());
        long lines = std::count_if(console.begin(), console.end(), [&](const std::string& line) {
            return line.find(std::string("reached the bound of ") + c.budget) != std::string::npos;
        });
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 2);  // a line for each queue
    }
}

// A write that fails (here past the size of file that the process may write, as on a disk that is filling)
// leaves the kept file as it was and is logged; the events stay queued and are kept once writing works.
TEST_F(AnalyticsEventQueueTest, AFailedWriteLeavesTheKeptFileWhole) {
    std::vector<std::string> console;
    NSLogSetOutput([&](const std::string& text) { console.push_back(text); });
    AnalyticsEventQueue::setServerURL(nullptr);
    auto queue = AnalyticsEventQueue::queueForService(ns("flurry"));
    for (int i = 0; i < 5; ++i) add(queue, "before");
    queue->keep();
    const std::string path = queue->filePath();
    auto fileText = [&] {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    for (bool anew : {false, true}) {
        SCOPED_TRACE(anew ? "written anew" : "appended");
        console.clear();
        // A file that is not as the queue left it is written anew.
        if (anew) std::ofstream(path, std::ios::app) << "\n";
        const std::string before = fileText();
        {
            FileSizeLimit limit(before.size() + 16);
            add(queue, "after");
            queue->keep();
        }
        EXPECT_EQ(fileText(), before);
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& line) {
            return line.find("could not be kept") != std::string::npos;
        }));
        queue->keep();
        AnalyticsJournalContents contents = AnalyticsJournalFromBytes(fileText());
        EXPECT_EQ(contents.events.size(), queue->eventCount());
        EXPECT_EQ(contents.unreadableLines, 0u);
    }
    EXPECT_EQ(queue->eventCount(), 7u);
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

// A journal whose name another file took (another name of another user's file, as planted in a home left
// open to others, of the length the queue expects) is not appended to: the events go to a new journal of
// the user's alone, and the other file keeps what it held.
TEST_F(AnalyticsEventQueueTest, AJournalThatIsAnotherNameOfAnotherFileIsNotAppendedTo) {
    NSLogSetOutput([](const std::string&) {});
    AnalyticsEventQueue::setServerURL(nullptr);
    auto queue = AnalyticsEventQueue::queueForService(ns("flurry"));
    add(queue, "first");
    queue->keep();
    const std::string path = queue->filePath();
    const std::string other = ApplicationHome::documentsPath() + "/theirs.jsonl";
    std::filesystem::copy_file(path, other);
    if (::geteuid() == 0) ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    std::filesystem::remove(path);
    std::filesystem::create_hard_link(other, path);
    const uintmax_t theirs = std::filesystem::file_size(other);

    add(queue, "second");
    queue->keep();

    EXPECT_EQ(std::filesystem::file_size(other), theirs);
    struct stat entry {};
    ASSERT_EQ(::lstat(path.c_str(), &entry), 0);
    EXPECT_EQ(entry.st_nlink, 1u);
    EXPECT_EQ(entry.st_uid, ::geteuid());
    std::ifstream file(path, std::ios::binary);
    AnalyticsJournalContents contents =
        AnalyticsJournalFromBytes(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    EXPECT_EQ(contents.events.size(), 2u);
}
