// The request queue: concurrency, its delegate's selectors set by name, starting and suspending,
// cancelling the others on a failure, and progress.
#include "tests/Platform/Network/NetworkTest.h"

namespace {

class HTTPRequestQueueTest : public NetworkTest {
protected:
    // A queue whose delegate selectors are set through the method table, as configuration sets them.
    Ref<HTTPRequestQueue> makeQueue(const Ref<RecordingConnectionDelegate>& delegate) {
        auto queue = HTTPRequestQueue::queue();
        queue->setDelegate(delegate);
        const std::pair<const char*, const char*> selectors[] = {
            {"setRequestDidStartSelector:", "queueRequestStarted:"},
            {"setRequestDidReceiveResponseHeadersSelector:", "queueRequest:receivedHeaders:"},
            {"setRequestDidFinishSelector:", "queueRequestFinished:"},
            {"setRequestDidFailSelector:", "queueRequestFailed:"},
            {"setQueueDidFinishSelector:", "queueFinished:"},
        };
        for (const auto& [setter, selector] : selectors) {
            EXPECT_TRUE(queue->respondsToSelector(setter)) << setter;
            queue->performSelector(setter, NSValue::valueWithSelector(SEL(selector)));
        }
        return queue;
    }
    static size_t running(const std::vector<Ref<HTTPRequest>>& requests) {
        size_t count = 0;
        for (const auto& request : requests) count += request->isExecuting();
        return count;
    }
};

TEST_F(HTTPRequestQueueTest, RunsAtMostItsLimitOnceStartedAndTellsEveryEvent) {
    server.writeFile("slow.json", "{}");
    server.writeFile("slow.settings", R"({"delay": 0.05})");
    auto delegate = RecordingConnectionDelegate::delegate();
    auto queue = makeQueue(delegate);
    queue->setMaxConcurrentOperationCount(2);
    std::vector<Ref<HTTPRequest>> requests;
    for (int i = 0; i < 5; ++i) {
        requests.push_back(makeRequest("/slow?n=" + std::to_string(i)));
        queue->addOperation(requests.back());
    }
    advance(1);
    EXPECT_EQ(running(requests), 0u) << "nothing runs before go";
    EXPECT_EQ(queue->requestsCount(), 5u);

    queue->go();
    size_t most = 0;
    ASSERT_TRUE(AppServer::runUntil([&] {
        most = std::max(most, running(requests));
        return queue->requestsCount() == 0;
    }));
    EXPECT_EQ(most, 2u);
    EXPECT_EQ(delegate->count("queue.started"), 5u);
    EXPECT_EQ(delegate->count("queue.headers"), 5u);
    EXPECT_EQ(delegate->count("queue.finished"), 5u);
    EXPECT_EQ(delegate->count("queue.done"), 1u);
    EXPECT_EQ(delegate->names().back(), "queue.done");
    EXPECT_EQ(delegate->events.back().subject, queue);
    // They were started in the order they were added.
    auto log = server.requests();
    ASSERT_EQ(log.size(), 5u);
    for (const auto& event : delegate->events) {
        if (event.name == "queue.headers") {
            EXPECT_TRUE(as<HTTPHeaders>(event.argument));
        }
    }
    std::vector<std::string> started;
    for (const auto& event : delegate->events) {
        if (event.name == "queue.started") started.push_back(as<HTTPRequest>(event.subject)->url()->query()->utf8());
    }
    EXPECT_EQ(started, (std::vector<std::string>{"n=0", "n=1", "n=2", "n=3", "n=4"}));

    // Suspended, it starts nothing more; resumed, it goes on.
    queue->setSuspended(true);
    auto later = makeRequest("/slow");
    queue->addOperation(later);
    advance(1);
    EXPECT_FALSE(later->isExecuting());
    queue->setSuspended(false);
    EXPECT_TRUE(later->isExecuting());
    ASSERT_TRUE(AppServer::runUntil([&] { return later->isFinished(); }));
    EXPECT_EQ(delegate->count("queue.done"), 2u);
}

TEST_F(HTTPRequestQueueTest, AFailureCancelsTheOthersUnlessSwitchedOff) {
    server.writeFile("silent.settings", R"({"answer": "none"})");
    server.writeFile("ok.json", "{}");
    for (bool cancelOthers : {true, false}) {
        SCOPED_TRACE(cancelOthers);
        size_t logged = server.requests().size();
        auto delegate = RecordingConnectionDelegate::delegate();
        auto queue = makeQueue(delegate);
        queue->setShouldCancelAllRequestsOnFailure(cancelOthers);
        queue->setMaxConcurrentOperationCount(2);
        auto silent = makeRequest("/silent");
        silent->setTimeOutSeconds(10);
        auto failing = makeRequest("/ok");
        failing->setTimeOutSeconds(2);  // fails first, by its time-out
        auto waiting = makeRequest("/ok");
        auto waitingDelegate = RecordingConnectionDelegate::delegate();
        waiting->setDelegate(waitingDelegate);
        failing->setURL(server.url("/silent"));
        for (const auto& request : {silent, failing, waiting}) queue->addOperation(request);
        queue->go();
        ASSERT_TRUE(runUntilLogged(logged + 2));
        advance(2.5);
        if (cancelOthers) {
            EXPECT_EQ(failing->error()->code(), HTTPRequestTimedOutErrorType);
            EXPECT_EQ(silent->error()->code(), HTTPRequestCancelledErrorType);
            EXPECT_EQ(waiting->error()->code(), HTTPRequestCancelledErrorType);
            EXPECT_EQ(waitingDelegate->names(), std::vector<std::string>{"failed"});
            EXPECT_EQ(delegate->count("queue.failed"), 3u);
            EXPECT_EQ(delegate->count("queue.done"), 1u);
            EXPECT_EQ(queue->requestsCount(), 0u);
        } else {
            EXPECT_EQ(failing->error()->code(), HTTPRequestTimedOutErrorType);
            ASSERT_TRUE(AppServer::runUntil([&] { return waiting->isFinished(); }));
            EXPECT_FALSE(waiting->error());
            EXPECT_TRUE(silent->isExecuting());
            EXPECT_EQ(delegate->count("queue.done"), 0u);
            queue->cancelAllOperations();
            EXPECT_EQ(silent->error()->code(), HTTPRequestCancelledErrorType);
            EXPECT_EQ(delegate->count("queue.done"), 1u);
        }
    }
}

TEST_F(HTTPRequestQueueTest, ProgressByRequestsOrByBytes) {
    server.writeFile("a.bin", std::string(30000, 'a'));
    server.writeFile("b.bin", std::string(10000, 'b'));
    for (bool accurate : {false, true}) {
        SCOPED_TRACE(accurate);
        auto progress = RecordingConnectionDelegate::delegate();
        auto queue = HTTPRequestQueue::queue();
        queue->setDownloadProgressDelegate(progress);
        queue->setShowAccurateProgress(accurate);
        queue->setMaxConcurrentOperationCount(1);
        queue->addOperation(makeRequest("/a.bin"));
        queue->addOperation(makeRequest("/b.bin"));
        queue->go();
        ASSERT_TRUE(AppServer::runUntil([&] { return queue->requestsCount() == 0; }));
        std::vector<double> values;
        for (const auto& event : progress->events) values.push_back(as<NSNumber>(event.argument)->doubleValue());
        ASSERT_FALSE(values.empty());
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(values.back(), 1.0);
        if (accurate) {
            EXPECT_GT(values.size(), 2u);  // along the bytes
        } else {
            EXPECT_EQ(values, (std::vector<double>{0.5, 1.0}));
        }
    }
}

}  // namespace
