// The HTTP client's bounds against a hostile server: the whole request's deadline, which neither a
// trickled answer nor retries put off, and the body limits, counted after decompression.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/URLFetch.h"
#include "Platform/System/ResourceBudget.h"
#include "tests/Platform/Network/NetworkTest.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/TemporaryHome.h"

namespace {

using HTTPRequestBoundsTest = NetworkTest;

bool saysInAll(const Ref<NSError>& error, const std::string& seconds) {
    return error && error->localizedDescription()->utf8().find("longer than its " + seconds + " in all") !=
                        std::string::npos;
}

TEST_F(HTTPRequestBoundsTest, ATrickledAnswerEndsAtTheDeadlineThoughDataKeepsMoving) {
    server.writeFile("drip.txt", std::string(2000, 'd'));
    server.writeFile("drip.txt.settings", R"({"trickle": 0.01})");
    auto delegate = RecordingConnectionDelegate::delegate();
    auto request = makeRequest("/drip.txt");
    request->setTimeOutSeconds(2);
    request->setMaximumDurationSeconds(5);
    request->setDelegate(delegate);
    request->startAsynchronous();
    // A byte arrives in every second of the run loop's clock: the time-out never passes.
    for (double step : {1.0, 1.0, 1.0, 1.0, 1.5}) {
        SCOPED_TRACE(request->totalBytesRead());
        unsigned long long read = request->totalBytesRead();
        ASSERT_TRUE(
            AppServer::runUntil([&] { return request->totalBytesRead() > read || !request->isExecuting(); }));
        EXPECT_TRUE(request->isExecuting());
        advance(step);
    }
    EXPECT_FALSE(request->isExecuting());
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HTTPRequestTimedOutErrorType);
    EXPECT_TRUE(saysInAll(request->error(), "5 seconds")) << request->error()->localizedDescription()->utf8();
    EXPECT_LT(request->totalBytesRead(), 2000u);
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"started", "headers", "failed"}));
    EXPECT_EQ(HTTPTransferEngine::main().count(), 0u);
}

TEST_F(HTTPRequestBoundsTest, AHeldAnswerEndsAtTheDeadlineWhateverTheRetriesLeft) {
    server.writeFile("silent.settings", R"({"answer": "none"})");
    struct Case {
        double timeOut;
        int retries;
        std::vector<double> steps;  // the clock moves by each, every attempt having reached the server
        int retried;
    };
    const Case cases[] = {
        {0, 0, {4.9, 0.2}, 0},       // no time-out at all
        {2, 5, {2.1, 2.1, 0.9}, 2},  // retries at 2 and 4; the deadline at 5 ends the third attempt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retries);
        size_t logged = server.requests().size();
        auto delegate = RecordingConnectionDelegate::delegate();
        auto request = makeRequest("/silent");
        request->setTimeOutSeconds(c.timeOut);
        request->setNumberOfTimesToRetryOnTimeout(c.retries);
        request->setMaximumDurationSeconds(5);
        request->setDelegate(delegate);
        request->startAsynchronous();
        size_t attempts = 1;
        for (double step : c.steps) {
            ASSERT_TRUE(request->isExecuting());
            ASSERT_TRUE(runUntilLogged(logged + attempts));
            advance(step);
            attempts = static_cast<size_t>(request->retryCount()) + 1;
        }
        EXPECT_FALSE(request->isExecuting());
        EXPECT_EQ(request->retryCount(), c.retried);
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code(), HTTPRequestTimedOutErrorType);
        EXPECT_TRUE(saysInAll(request->error(), "5 seconds"))
            << request->error()->localizedDescription()->utf8();
        EXPECT_EQ(delegate->names(), (std::vector<std::string>{"started", "failed"}));
    }
}

TEST_F(HTTPRequestBoundsTest, ASynchronousRequestHasItsDeadlineOnTheRealClock) {
    server.writeFile("drip.txt", std::string(2000, 'd'));
    server.writeFile("drip.txt.settings", R"({"trickle": 0.01})");
    auto request = makeRequest("/drip.txt");
    request->setMaximumDurationSeconds(0.3);
    request->startSynchronous();
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code(), HTTPRequestTimedOutErrorType);
    EXPECT_TRUE(saysInAll(request->error(), "0.3 seconds"))
        << request->error()->localizedDescription()->utf8();
    EXPECT_LT(request->totalBytesRead(), 2000u);
}

// A small gzip answer that expands to a mebibyte, and a plain one: each passes its limit where it goes,
// and nothing past the limit is kept. Exactly the limit is allowed.
TEST_F(HTTPRequestBoundsTest, TheBodyLimitCountsTheDecompressedBytesOfWhereTheBodyGoes) {
    constexpr unsigned long long kMebibyte = 1 << 20;
    server.writeFile("bomb.json", AppServer::gzip(std::string(1024, '0'), 1024));
    server.writeFile("bomb.settings", R"({"headers": {"Content-Encoding": "gzip"}})");
    server.writeFile("plain.bin", std::string(100000, 'p'));
    std::string folder = environment.home().root() + "/downloads";
    enum Where { Memory, Delegate, File };
    struct Case {
        const char* path;
        Where where;
        unsigned long long limit;
        bool passesLimit;
    };
    const Case cases[] = {
        {"/bomb", Memory, 64 * 1024, true}, {"/bomb", Delegate, 64 * 1024, true},
        {"/bomb", File, 64 * 1024, true},   {"/plain.bin", Memory, 50000, true},
        {"/plain.bin", File, 99999, true},  {"/bomb", Memory, kMebibyte, false},
        {"/bomb", File, kMebibyte, false},  {"/plain.bin", File, 100000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " to " + std::to_string(c.where) + " limit " +
                     std::to_string(c.limit));
        std::filesystem::remove_all(folder);
        Ref<RecordingConnectionDelegate> delegate = c.where == Delegate
                                              ? Ref<RecordingConnectionDelegate>(DataTakingDelegate::delegate())
                                              : RecordingConnectionDelegate::delegate();
        auto request = makeRequest(c.path);
        request->setDelegate(delegate);
        // Each limit is set on the other side too: only the one of where the body goes counts.
        request->setMaximumResponseDataSize(c.where == File ? 1 : c.limit);
        request->setMaximumDownloadFileSize(c.where == File ? c.limit : 1);
        if (c.where == File) {
            request->setDownloadDestinationPath(ns(folder + "/body"));
            request->setAllowResumeForFileDownloads(true);  // a body past its limit is not kept to resume
        }
        ASSERT_TRUE(runToEnd(request));
        if (c.passesLimit) {
            ASSERT_TRUE(request->error());
            EXPECT_EQ(request->error()->code(), HTTPResponseTooLargeErrorType);
            EXPECT_NE(
                request->error()->localizedDescription()->utf8().find(std::to_string(c.limit) + " bytes"),
                std::string::npos);
            EXPECT_EQ(delegate->names().back(), "failed");
            EXPECT_LE(request->totalBytesRead(), c.limit);
            EXPECT_LE(request->responseData()->length(), c.limit);
            EXPECT_FALSE(std::filesystem::exists(folder + "/body"));
            EXPECT_FALSE(std::filesystem::exists(folder + "/body.download"));
        } else {
            EXPECT_FALSE(request->error());
            EXPECT_EQ(delegate->names().back(), "finished");
            EXPECT_EQ(request->totalBytesRead(), c.limit);
            if (c.where == File) EXPECT_EQ(std::filesystem::file_size(folder + "/body"), c.limit);
            if (c.where == Memory) EXPECT_EQ(request->responseData()->length(), c.limit);
        }
    }
    // The compressed answer went out as the server's file holds it: small on the wire, gzip to the client.
    auto compressed = makeRequest("/bomb");
    compressed->setMaximumResponseDataSize(kMebibyte);
    ASSERT_TRUE(runToEnd(compressed));
    EXPECT_TRUE(compressed->isResponseCompressed());
    EXPECT_EQ(compressed->responseHeaders()->headerNamed("Content-Encoding")->utf8(), "gzip");
    EXPECT_LT(std::stoull(compressed->responseHeaders()->headerNamed("Content-Length")->utf8()),
              kMebibyte / 100);
}

// Every body held in memory is charged, as it grows, to one budget of the process: a request whose body
// does not fit in what the bodies that others hold leave fails, saying so, and a body gives its charge
// back when its request goes. A body file read whole to be sent is charged too.
TEST_F(HTTPRequestBoundsTest, BodiesHeldInMemoryShareOneBudget) {
    ResourceBudget& bodies = HTTPRequest::responseDataMemoryBudget();
    struct LimitRestored {
        ~LimitRestored() { HTTPRequest::responseDataMemoryBudget().setLimit(0); }
    } restored;
    auto says = [](const Ref<HTTPRequest>& request, const std::string& text) {
        return request->error() &&
               request->error()->localizedDescription()->utf8().find(text) != std::string::npos;
    };
    server.writeFile("body.bin", std::string(300000, 'b'));
    const size_t before = bodies.inUse();
    bodies.setLimit(before + 500000);
    auto first = makeRequest("/body.bin");
    ASSERT_TRUE(runToEnd(first));
    EXPECT_FALSE(first->error());
    EXPECT_EQ(first->responseData()->length(), 300000u);
    EXPECT_GE(bodies.inUse(), before + 300000);

    auto second = makeRequest("/body.bin");
    ASSERT_TRUE(runToEnd(second));
    ASSERT_TRUE(second->error());
    EXPECT_EQ(second->error()->code(), HTTPResponseTooLargeErrorType);
    // The first body's room took what was left near the end (as a buffer grows, at most twice what it
    // holds), so the second fails on its head or its body, whichever comes to the end.
    EXPECT_TRUE(says(second, "does not fit in what is left of the bodies held in memory"))
        << second->error()->localizedDescription()->utf8();
    EXPECT_LE(bodies.inUse(), before + 500000);
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(bodies.inUse(), before);

    auto third = makeRequest("/body.bin");
    ASSERT_TRUE(runToEnd(third));
    EXPECT_FALSE(third->error());
    third = nullptr;

    const std::string file = environment.home().root() + "/post.bin";
    std::ofstream(file) << std::string(600000, 'f');
    auto post = makeRequest("/body.bin");
    post->setPostBodyFilePath(ns(file));
    ASSERT_TRUE(runToEnd(post));
    ASSERT_TRUE(post->error());
    EXPECT_EQ(post->error()->code(), HTTPFileManagementErrorType);
    EXPECT_TRUE(says(post, "the body file does not fit in what is left of the bodies held in memory"))
        << post->error()->localizedDescription()->utf8();
    post = nullptr;
    EXPECT_EQ(bodies.inUse(), before);
}

// The head of an answer: its fields are bounded in number, and what they take, while they are read and
// once they are the request's, is charged to the bodies held in memory as a body is. Past the bound, or
// past what is left of the budget, the request fails as too large, with a log line that says why.
TEST_F(HTTPRequestBoundsTest, AnAnswersHeadIsBoundedInFieldsAndChargedAsABodyIs) {
    auto console = std::make_shared<std::vector<std::string>>();
    NSLogSetOutput([console](const std::string& text) { console->push_back(text); });
    ResourceBudget& bodies = HTTPRequest::responseDataMemoryBudget();
    struct LimitRestored {
        ~LimitRestored() { HTTPRequest::responseDataMemoryBudget().setLimit(0); }
    } restored;
    // Settings that add count fields, each value of the length, to the answer.
    auto manyFields = [](size_t count, size_t valueLength) {
        std::string fields;
        for (size_t i = 0; i < count; ++i) {
            fields += (i ? ", \"X-Field-" : "\"X-Field-") + std::to_string(i) + "\": \"" + std::string(valueLength, 'v') + "\"";
        }
        return R"({"headers": {)" + fields + "}}";
    };
    auto failedSaying = [&](const Ref<HTTPRequest>& request, const std::string& reason) {
        if (!request->error() || request->error()->code() != HTTPResponseTooLargeErrorType) return false;
        const std::string logged = "The request for " + server.urlText(request->url()->path()->utf8()) + " failed: " + reason;
        return request->error()->localizedDescription()->utf8().starts_with("The response is too large: " + reason) &&
               std::any_of(console->begin(), console->end(), [&](const std::string& line) { return line.starts_with(logged); });
    };
    server.writeFile("plain.txt", "body");
    server.writeFile("past.txt", "body");
    server.writeFile("past.txt.settings", manyFields(kHTTPMaximumHeaderFields + 1, 1));
    // Within the bound with the server's own fields (its date, length, type and connection).
    const size_t within = kHTTPMaximumHeaderFields - 16;
    server.writeFile("within.txt", "body");
    server.writeFile("within.txt.settings", manyFields(within, 200));

    auto past = makeRequest("/past.txt");
    ASSERT_TRUE(runToEnd(past));
    EXPECT_TRUE(failedSaying(past, "its head has more than " + std::to_string(kHTTPMaximumHeaderFields) + " fields"))
        << (past->error() ? past->error()->localizedDescription()->utf8() : "no error");

    // The connection is open before what the process holds is measured.
    ASSERT_TRUE(runToEnd(makeRequest("/plain.txt")));
    const size_t heldBefore = AllocatedBytes();
    const size_t chargedBefore = bodies.inUse();
    auto kept = makeRequest("/within.txt");
    ASSERT_TRUE(runToEnd(kept));
    ASSERT_FALSE(kept->error()) << kept->error()->localizedDescription()->utf8();
    EXPECT_EQ(kept->responseHeaders()->headerNamed("x-field-7")->utf8(), std::string(200, 'v'));
    const long long held = static_cast<long long>(AllocatedBytes()) - static_cast<long long>(heldBefore);
    const long long charged = static_cast<long long>(bodies.inUse()) - static_cast<long long>(chargedBefore);
    EXPECT_GT(held, static_cast<long long>(within * 200));
    EXPECT_LE(held, charged + (16 << 10)) << "held " << held << " bytes, charged " << charged;
    kept = nullptr;
    EXPECT_EQ(bodies.inUse(), chargedBefore);

    bodies.setLimit(chargedBefore + (64 << 10));
    auto refused = makeRequest("/within.txt");
    ASSERT_TRUE(runToEnd(refused));
    EXPECT_TRUE(failedSaying(refused, "its head does not fit in what is left of the bodies held in memory"))
        << (refused->error() ? refused->error()->localizedDescription()->utf8() : "no error");
    refused = nullptr;
    EXPECT_EQ(bodies.inUse(), chargedBefore);
}

// The synchronous fetch's requests keep the client's default limit of a body in memory.
TEST_F(HTTPRequestBoundsTest, TheURLFetchKeepsTheDefaultLimit) {
    auto defaults = makeRequest("/");
    server.writeFile("bomb.json",
                     AppServer::gzip(std::string(1024, '0'), defaults->maximumResponseDataSize() / 1024 + 1));
    server.writeFile("bomb.settings", R"({"headers": {"Content-Encoding": "gzip"}})");
    Ref<NSError> error;
    EXPECT_FALSE(fetchURLSynchronously(server.url("/bomb"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain()->utf8(), "NSURLErrorDomain");
    EXPECT_EQ(error->code(), NSURLErrorDataLengthExceedsMaximum);
}

}  // namespace
