// The HTTP client's requests against the stand-in application server on 127.0.0.1.
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Platform/Foundation/URLFetch.h"
#include "tests/Platform/Network/NetworkTest.h"
#include "tests/support/TemporaryHome.h"

namespace {

std::string bytesOfFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string textOf(const Ref<NSData>& data) { return data ? std::string(data->view()) : ""; }

// A port of 127.0.0.1 on which nothing listens.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

using HTTPRequestTest = NetworkTest;

TEST_F(HTTPRequestTest, EachMethodSendsItsBodyAndHeadersAndHearsTheAnswer) {
    server.writeFile("echo.json", R"({"ok": true})");
    struct Case {
        const char* method;
        const char* body;
        const char* sentAs;
    };
    const Case cases[] = {{"GET", "", "GET"},         {"POST", "a=1&b=2", "POST"}, {"PUT", "{\"x\": 1}", "PUT"},
                          {"DELETE", "", "DELETE"},   {"PATCH", "p", "PATCH"},     {"GET", "body", "POST"},
                          {"PUT", "", "PUT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " with body '" + c.body + "'");
        size_t logged = server.requests().size();
        auto delegate = RecordingConnectionDelegate::delegate();
        auto request = makeRequest("/echo");
        request->setRequestMethod(ns(c.method));
        request->addRequestHeader(ns("X-Trace"), ns("case"));
        request->appendPostData(ns(c.body)->dataUsingEncoding(NSUTF8StringEncoding));
        request->setDelegate(delegate);
        ASSERT_TRUE(runToEnd(request));

        EXPECT_EQ(delegate->names(), (std::vector<std::string>{"started", "headers", "finished"}));
        EXPECT_EQ(request->responseStatusCode(), 200);
        EXPECT_EQ(request->responseString()->utf8(), R"({"ok": true})");
        EXPECT_EQ(request->responseHeaders()->headerNamed("content-type")->utf8(), "application/json");
        EXPECT_FALSE(request->error());
        auto log = server.requests();
        ASSERT_EQ(log.size(), logged + 1);
        EXPECT_EQ(log.back().method, c.sentAs);
        EXPECT_EQ(log.back().body, c.body);
        EXPECT_EQ(log.back().headers["X-Trace"], "case");
        EXPECT_EQ(log.back().answer, "normal");
        EXPECT_FALSE(log.back().headers.contains("Expect"));
    }
}

TEST_F(HTTPRequestTest, EveryAnswerFinishesWithItsStatusAndFailuresGiveErrors) {
    server.writeFile("ok.json", "{}");
    server.writeFile("broken.settings", R"({"status": 500})");
    server.writeFile("busy.json", R"({"error": "busy"})");
    server.writeFile("busy.settings", R"({"status": 503, "headers": {"Retry-After": "5"}})");
    server.writeFile("typo.settings", R"({"statsu": 500})");
    struct Case {
        std::string url;
        int status;
        NSInteger error;  // 0: finished
    };
    const Case cases[] = {
        {server.urlText("/ok"), 200, 0},
        {server.urlText("/missing"), 404, 0},
        {server.urlText("/broken"), 500, 0},
        {server.urlText("/busy"), 503, 0},
        {server.urlText("/typo"), 500, 0},  // the server says what is wrong with its folder
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/x", 0, HTTPConnectionFailureErrorType},
        {"ftp://127.0.0.1/x", 0, HTTPUnableToCreateRequestErrorType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto delegate = RecordingConnectionDelegate::delegate();
        auto request = HTTPRequest::requestWithURL(NSURL::URLWithString(ns(c.url)));
        request->setDelegate(delegate);
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(request->responseStatusCode(), c.status);
        EXPECT_TRUE(request->isFinished());
        if (c.error == 0) {
            EXPECT_FALSE(request->error());
            EXPECT_EQ(delegate->names().back(), "finished");
        } else {
            ASSERT_TRUE(request->error());
            EXPECT_EQ(request->error()->domain()->utf8(), "HTTPRequestErrorDomain");
            EXPECT_EQ(request->error()->code(), c.error);
            EXPECT_EQ(delegate->names().back(), "failed");
            EXPECT_EQ(delegate->count("finished"), 0u);
        }
    }
    EXPECT_NE(server.requests().back().status, 0);
}

TEST_F(HTTPRequestTest, BasicAuthenticationWithTheRequestsOrTheURLsCredentials) {
    server.writeFile("private.json", R"({"secret": "data"})");
    server.writeFile("private.settings", R"({"username": "ann", "password": "pa:ss"})");
    struct Case {
        const char* user;
        const char* password;
        bool inURL;
        int status;
    };
    const Case cases[] = {{nullptr, nullptr, false, 401},
                          {"ann", "wrong", false, 401},
                          {"ann", "pa:ss", false, 200},
                          {"ann", "pa%3Ass", true, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user ? c.user : "-") + " " + (c.password ? c.password : "-"));
        HTTPRequest::clearSession();
        std::string url = server.urlText("/private");
        if (c.inURL) url.insert(7, std::string(c.user) + ":" + c.password + "@");
        auto request = HTTPRequest::requestWithURL(NSURL::URLWithString(ns(url)));
        if (c.user && !c.inURL) {
            request->setUsername(ns(c.user));
            request->setPassword(ns(c.password));
        }
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(request->responseStatusCode(), c.status);
        EXPECT_EQ(request->url()->absoluteString()->utf8(), server.urlText("/private"));
        if (c.status == 401) {
            EXPECT_EQ(request->responseHeaders()->headerNamed("WWW-Authenticate")->utf8(), "Basic realm=\"app-server\"");
        }
    }
    // The last credentials worked: the session gives them to the next request to that host.
    auto again = makeRequest("/private");
    ASSERT_TRUE(runToEnd(again));
    EXPECT_EQ(again->responseStatusCode(), 200);
    auto without = makeRequest("/private");
    without->setUseSessionPersistence(false);
    ASSERT_TRUE(runToEnd(without));
    EXPECT_EQ(without->responseStatusCode(), 401);
    // The server's log masks the field as the client's descriptions do.
    for (const auto& entry : server.requests()) {
        if (entry.headers.contains("Authorization")) {
            EXPECT_EQ(entry.headers.at("Authorization"), "***");
        }
    }
}

TEST_F(HTTPRequestTest, DescriptionsOfRequestsMaskCredentials) {
    auto request = HTTPRequest::requestWithURL(NSURL::URLWithString(ns("https://app:s3cret@example.com/api/x?y=1")));
    request->addRequestHeader(ns("Authorization"), ns("Bearer t0ken"));
    request->addRequestHeader(ns("Proxy-Authorization"), ns("Basic cHJveHk6cHc="));
    request->addRequestHeader(ns("X-Plain"), ns("visible"));
    request->addRequestHeader(ns("cookie"), ns("session=c00kie"));
    auto answer =
        HTTPHeaders::headersWithFields({{"Set-Cookie", "session=m0nster; Path=/"}, {"X-Other", "shown"}});
    std::string description = request->description()->utf8();
    std::string headers = request->requestHeaders()->description()->utf8();
    std::string nested =
        nsdict({{"Request", request->requestHeaders()}, {"Response", answer}})->description()->utf8();
    std::string formatted =
        NSString::stringWithFormat("%@ %@ %@", request, request->requestHeaders(), answer)->utf8();
    for (const std::string& text : {description, headers, nested, formatted}) {
        SCOPED_TRACE(text);
        for (const char* secret : {"s3cret", "t0ken", "cHJveHk6cHc", "c00kie", "m0nster"}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        }
    }
    EXPECT_NE(nested.find("shown"), std::string::npos);
    EXPECT_NE(headers.find("visible"), std::string::npos);
    EXPECT_NE(description.find("https://example.com/api/x?y=1"), std::string::npos);
    EXPECT_EQ(request->username()->utf8(), "app");
    EXPECT_EQ(request->password()->utf8(), "s3cret");
    // The field keeps its value for sending.
    EXPECT_EQ(request->requestHeaders()->headerNamed("authorization")->utf8(), "Bearer t0ken");
    EXPECT_EQ(HTTPMaskedURLText(NSURL::URLWithString(ns("http://u:p@h/x")))->utf8(), "http://***:***@h/x");
    EXPECT_EQ(HTTPMaskedURLText(NSURL::URLWithString(ns("http://u@h/x@y")))->utf8(), "http://***@h/x@y");
    EXPECT_EQ(HTTPMaskedURLText(nullptr)->utf8(), "(null)");
}

TEST_F(HTTPRequestTest, RedirectionsAreFollowedUnlessSwitchedOff) {
    server.writeFile("target.json", R"({"arrived": true})");
    server.writeFile("moved.settings", R"({"status": 302, "headers": {"Location": "/target"}})");
    server.writeFile("loop.settings", R"({"status": 302, "headers": {"Location": "/loop"}})");
    struct Case {
        const char* path;
        const char* method;
        bool follow;
        bool rfc2616;
        int status;
        const char* arrivedAs;  // the method the target saw; "" when not reached
        NSInteger error;
    };
    const Case cases[] = {
        {"/moved", "GET", true, false, 200, "GET", 0},
        {"/moved", "GET", false, false, 302, "", 0},
        {"/moved", "POST", true, false, 200, "GET", 0},
        {"/moved", "POST", true, true, 200, "POST", 0},
        {"/loop", "GET", true, false, 0, "", HTTPTooMuchRedirectionErrorType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path + (c.follow ? " following" : "") + (c.rfc2616 ? " rfc" : ""));
        size_t logged = server.requests().size();
        auto request = makeRequest(c.path);
        request->setRequestMethod(ns(c.method));
        if (std::string(c.method) == "POST") request->appendPostData(ns("a=1")->dataUsingEncoding(NSUTF8StringEncoding));
        request->setShouldRedirect(c.follow);
        request->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(request->responseStatusCode(), c.status);
        EXPECT_EQ(request->error() ? request->error()->code() : 0, c.error);
        auto log = server.requests();
        std::string arrivedAs;
        for (size_t i = logged; i < log.size(); ++i) {
            if (log[i].path == "/target") arrivedAs = log[i].method;
        }
        EXPECT_EQ(arrivedAs, c.arrivedAs);
        if (c.status == 200) {
            EXPECT_EQ(request->responseString()->utf8(), R"({"arrived": true})");
        }
        if (c.status == 302) {
            EXPECT_EQ(request->responseHeaders()->headerNamed("Location")->utf8(), "/target");
        }
    }
}

TEST_F(HTTPRequestTest, TimeOutCountsOnTheRunLoopsClockAndRetries) {
    server.writeFile("silent.settings", R"({"answer": "none"})");
    for (int retries : {0, 2}) {
        SCOPED_TRACE(retries);
        size_t logged = server.requests().size();
        auto delegate = RecordingConnectionDelegate::delegate();
        auto request = makeRequest("/silent");
        request->setTimeOutSeconds(5);
        request->setNumberOfTimesToRetryOnTimeout(retries);
        request->setDelegate(delegate);
        request->startAsynchronous();
        for (int attempt = 0; attempt <= retries; ++attempt) {
            ASSERT_TRUE(runUntilLogged(logged + attempt + 1));
            advance(4.8);  // each attempt starts 0.1 s after the previous one's time-out
            EXPECT_TRUE(request->isExecuting());
            advance(0.2);
        }
        EXPECT_FALSE(request->isExecuting());
        ASSERT_TRUE(request->error());
        EXPECT_EQ(request->error()->code(), HTTPRequestTimedOutErrorType);
        EXPECT_EQ(request->retryCount(), retries);
        EXPECT_EQ(delegate->names(), (std::vector<std::string>{"started", "failed"}));
        EXPECT_EQ(server.requests().size(), logged + retries + 1);
    }
}

TEST_F(HTTPRequestTest, SlowAnswersArriveAndGarbageIsGivenAsItCame) {
    server.writeFile("slow.json", R"({"slow": true})");
    server.writeFile("slow.settings", R"({"delay": 0.2})");
    server.writeFile("junk.json", R"({"fine": true})");
    server.writeFile("junk.settings", R"({"answer": "garbage"})");
    auto slow = makeRequest("/slow");
    slow->setTimeOutSeconds(1);  // on the virtual clock, which does not move while the server waits
    ASSERT_TRUE(runToEnd(slow));
    EXPECT_EQ(slow->responseString()->utf8(), R"({"slow": true})");

    auto junk = makeRequest("/junk");
    ASSERT_TRUE(runToEnd(junk));
    EXPECT_EQ(junk->responseStatusCode(), 200);
    EXPECT_FALSE(junk->error());
    EXPECT_EQ(server.requests().back().answer, "garbage");
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(junk->responseData(), NSJSONReadingOptions(0), nullptr));
}

TEST_F(HTTPRequestTest, CancelEndsARunningRequestAsFailedUnlessTheDelegatesAreCleared) {
    server.writeFile("silent.settings", R"({"answer": "none"})");
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        size_t logged = server.requests().size();
        auto delegate = RecordingConnectionDelegate::delegate();
        auto request = makeRequest("/silent");
        request->setDelegate(delegate);
        request->startAsynchronous();
        ASSERT_TRUE(runUntilLogged(logged + 1));
        if (clear) {
            request->clearDelegatesAndCancel();
        } else {
            request->cancel();
        }
        advance(0);
        EXPECT_FALSE(request->isExecuting());
        EXPECT_TRUE(request->isCancelled());
        EXPECT_EQ(request->error()->code(), HTTPRequestCancelledErrorType);
        EXPECT_EQ(delegate->names(), (clear ? std::vector<std::string>{"started"}
                                            : std::vector<std::string>{"started", "failed"}));
        EXPECT_EQ(HTTPTransferEngine::main().count(), 0u);
    }
}

TEST_F(HTTPRequestTest, DownloadsToAFileResumeAndLeaveItAloneOnErrors) {
    std::string content;
    for (int i = 0; i < 100000; ++i) content += static_cast<char>('a' + (i * 7) % 26);
    server.writeFile("files/big.bin", content);
    std::string folder = environment.home().root() + "/downloads";
    Ref<NSString> destination = ns(folder + "/big.bin");

    auto whole = makeRequest("/files/big.bin");
    whole->setDownloadDestinationPath(destination);
    ASSERT_TRUE(runToEnd(whole));
    EXPECT_EQ(bytesOfFile(destination->utf8()), content);
    EXPECT_EQ(whole->responseData()->length(), 0u);
    EXPECT_FALSE(std::filesystem::exists(whole->temporaryFileDownloadPath()->utf8()));
    EXPECT_EQ(whole->totalBytesRead(), content.size());

    // An interrupted download kept its first part in the temporary file: only the rest is asked for.
    std::filesystem::remove(destination->utf8());
    Ref<NSString> partial = ns(folder + "/partial");
    std::ofstream(partial->utf8(), std::ios::binary) << content.substr(0, 30000);
    auto resumed = makeRequest("/files/big.bin");
    resumed->setDownloadDestinationPath(destination);
    resumed->setTemporaryFileDownloadPath(partial);
    resumed->setAllowResumeForFileDownloads(true);
    ASSERT_TRUE(runToEnd(resumed));
    EXPECT_EQ(resumed->responseStatusCode(), 206);
    EXPECT_EQ(server.requests().back().headers["Range"], "bytes=30000-");
    EXPECT_EQ(bytesOfFile(destination->utf8()), content);
    EXPECT_EQ(resumed->totalBytesRead(), content.size());
    EXPECT_EQ(resumed->contentLength(), content.size());

    // Without resuming, the temporary file is written anew.
    std::ofstream(partial->utf8(), std::ios::binary) << "stale";
    auto fresh = makeRequest("/files/big.bin");
    fresh->setDownloadDestinationPath(destination);
    fresh->setTemporaryFileDownloadPath(partial);
    ASSERT_TRUE(runToEnd(fresh));
    EXPECT_FALSE(server.requests().back().headers.contains("Range"));
    EXPECT_EQ(bytesOfFile(destination->utf8()), content);

    // An error page does not replace the file; its body is the data.
    auto missing = makeRequest("/files/gone.bin");
    missing->setDownloadDestinationPath(destination);
    ASSERT_TRUE(runToEnd(missing));
    EXPECT_EQ(missing->responseStatusCode(), 404);
    EXPECT_EQ(bytesOfFile(destination->utf8()), content);
    EXPECT_NE(textOf(missing->responseData()).find("no answer"), std::string::npos);

    // A destination that cannot be written fails the request.
    auto unwritable = makeRequest("/files/big.bin");
    unwritable->setDownloadDestinationPath(ns("/proc/no-such-place/big.bin"));
    ASSERT_TRUE(runToEnd(unwritable));
    ASSERT_TRUE(unwritable->error());
    EXPECT_EQ(unwritable->error()->code(), HTTPFileManagementErrorType);

    // A link left at the temporary file's name is not followed: the file it names stays as it is.
    const std::string elsewhere = environment.home().root() + "/elsewhere.txt";
    std::ofstream(elsewhere) << "kept";
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "resumed" : "anew");
        std::filesystem::remove(partial->utf8());
        std::filesystem::create_symlink(elsewhere, partial->utf8());
        auto linked = makeRequest("/files/big.bin");
        linked->setDownloadDestinationPath(destination);
        linked->setTemporaryFileDownloadPath(partial);
        linked->setAllowResumeForFileDownloads(resume);
        ASSERT_TRUE(runToEnd(linked));
        ASSERT_TRUE(linked->error());
        EXPECT_EQ(linked->error()->code(), HTTPFileManagementErrorType);
        EXPECT_EQ(bytesOfFile(elsewhere), "kept");
        EXPECT_EQ(bytesOfFile(destination->utf8()), content);
    }
}

TEST_F(HTTPRequestTest, ADelegateThatTakesTheDataGetsTheWholeBody) {
    std::string content(50000, 'z');
    server.writeFile("stream.txt", content);
    auto delegate = DataTakingDelegate::delegate();
    auto request = makeRequest("/stream.txt");
    request->setDelegate(delegate);
    ASSERT_TRUE(runToEnd(request));
    std::string received;
    for (const auto& event : delegate->events) {
        if (event.name == "data") received += textOf(as<NSData>(event.argument));
    }
    EXPECT_EQ(received, content);
    EXPECT_EQ(request->responseData()->length(), 0u);
    EXPECT_EQ(delegate->names().front(), "started");
    EXPECT_EQ(delegate->names()[1], "headers");
    EXPECT_EQ(delegate->names().back(), "finished");
}

TEST_F(HTTPRequestTest, CompressedAnswersAndBodies) {
    std::string json = R"({"words": ")" + std::string(2000, 'w') + R"("})";
    server.writeFile("words.json", json);
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow);
        auto request = makeRequest("/words");
        request->setAllowCompressedResponse(allow);
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(request->isResponseCompressed(), allow);
        EXPECT_EQ(request->responseString()->utf8(), json);
    }
    auto upload = makeRequest("/words");
    upload->setRequestMethod(ns("PUT"));
    upload->appendPostData(ns(json)->dataUsingEncoding(NSUTF8StringEncoding));
    upload->setShouldCompressRequestBody(true);
    ASSERT_TRUE(runToEnd(upload));
    auto logged = server.requests().back();
    EXPECT_EQ(logged.headers["Content-Encoding"], "gzip");
    EXPECT_EQ(logged.body, json);  // the server reads gzip bodies
    EXPECT_LT(upload->postLength(), json.size());
}

TEST_F(HTTPRequestTest, ABodyFileIsSentWholeOrStreamed) {
    server.writeFile("upload.json", "{}");
    std::string path = environment.home().root() + "/body.txt";
    std::string content(70000, 'b');
    std::ofstream(path, std::ios::binary) << content;
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream);
        auto request = makeRequest("/upload");
        request->setPostBodyFilePath(ns(path));
        request->setShouldStreamPostDataFromDisk(stream);
        request->addRequestHeader(ns("Content-Type"), ns("text/plain"));
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(request->responseStatusCode(), 200);
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().back().method, "POST");
        EXPECT_EQ(server.requests().back().bodyLength, content.size());
        EXPECT_EQ(request->totalBytesSent(), content.size());
    }
    // A missing file, and a named pipe without a writer, which would hold a streamed request for ever.
    std::string pipe = environment.home().root() + "/body.pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& unreadable : {environment.home().root() + "/none.txt", pipe}) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(unreadable + (stream ? ", streamed" : ""));
            auto refused = makeRequest("/upload");
            refused->setPostBodyFilePath(ns(unreadable));
            refused->setShouldStreamPostDataFromDisk(stream);
            ASSERT_TRUE(runToEnd(refused));
            ASSERT_TRUE(refused->error());
            EXPECT_EQ(refused->error()->code(), HTTPFileManagementErrorType);
        }
    }
}

TEST_F(HTTPRequestTest, SynchronousStartAndTheURLFetch) {
    server.writeFile("answer.json", R"({"n": 42})");
    auto delegate = RecordingConnectionDelegate::delegate();
    auto request = makeRequest("/answer");
    request->setDelegate(delegate);
    request->startSynchronous();
    EXPECT_FALSE(request->isExecuting());
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseString()->utf8(), R"({"n": 42})");
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"started", "headers", "finished"}));

    auto refused = HTTPRequest::requestWithURL(NSURL::URLWithString(ns("http://127.0.0.1:" + std::to_string(closedPort()))));
    refused->startSynchronous();
    EXPECT_EQ(refused->error()->code(), HTTPConnectionFailureErrorType);

    Ref<NSError> error;
    EXPECT_EQ(textOf(fetchURLSynchronously(server.url("/answer"), &error)), R"({"n": 42})");
    EXPECT_FALSE(fetchURLSynchronously(server.url("/nothing"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain()->utf8(), "NSURLErrorDomain");
    EXPECT_EQ(error->code(), NSURLErrorBadServerResponse);
}

TEST_F(HTTPRequestTest, PathsLeavingTheServersFolderAreRefused) {
    server.writeFile("../outside.json", R"({"secret": 1})");
    server.writeFile("inside.json", "{}");
    for (const char* path : {"/%2e%2e/outside", "/inside/..%2F..%2Foutside", "/%2e/inside"}) {
        SCOPED_TRACE(path);
        auto request = makeRequest(path);
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(request->responseStatusCode(), 404);
        EXPECT_EQ(request->responseString()->utf8().find("secret"), std::string::npos);
    }
}

}  // namespace
