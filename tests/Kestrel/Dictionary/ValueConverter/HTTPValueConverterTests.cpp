/*
 * Checks the dictionary value converters that build HTTP requests, request queues and download
 * caches from descriptions, which are mostly dictionaries of entries. The three helpers pass a
 * value and a value-type name to the shared convert template, which returns the built object or
 * nil. Every test runs on virtual time, and the fixture resets the main transfer engine after each
 * test. Settings are read back through accessors. One test sends a converted request to a local
 * AppServer so the converted settings can be seen on the wire.
 */
#include <gtest/gtest.h>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "tests/Kestrel/Dictionary/ValueConverter/ConvertedValue.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

using kdictionary_converter_tests::convert;

// Gives nil when the value cannot become a request, as the cases at the end of the second test
// show, so callers check the result before they use it.
Ref<HTTPRequest> request(const Id& value) { return convert<HTTPRequest>(value, KDictionaryValueTypeHTTPRequest); }
Ref<HTTPRequestQueue> queue(const Id& value) {
    return convert<HTTPRequestQueue>(value, KDictionaryValueTypeHTTPRequestQueue);
}
Ref<HTTPDownloadCache> cache(const Id& value) {
    return convert<HTTPDownloadCache>(value, KDictionaryValueTypeHTTPDownloadCache);
}

class HTTPConverters : public VirtualTimeTest {
protected:
    // Resetting the shared engine after every test keeps the requests and queues of one test, such
    // as the queue that goImmediately starts, out of the next.
    void TearDown() override { HTTPTransferEngine::main().reset(); }
};

// Entries arrive in mixed forms. Text is read as a number or a boolean ("3128", "4096", "YES").
// The headers come as JSON text, and the number 2 in them becomes the header text "2". Some
// entries come in a type the converter ignores or clamps.
TEST_F(HTTPConverters, ARequestTakesTheSettingsOfItsDescription) {
    auto userInfo = nsdict({{"purpose", "check-in"}});
    Ref<HTTPRequest> r = request(nsdict({{"URL", "http://127.0.0.1:9/device/login"},
                                         {"requestHeaders", "{\"X-Kind\": \"test\", \"X-Count\": 2}"},
                                         {"postData", NSData::dataWithBytes("a=1", 3)},
                                         {"username", "user"},
                                         {"password", "secret"},
                                         {"proxyHost", "proxy.example"},
                                         {"proxyPort", "3128"},
                                         {"proxyType", "SOCKS"},
                                         {"useSessionPersistence", false},
                                         {"didFinishSelector", "loginFinished:"},
                                         {"didFailSelector", 7},
                                         {"timeOutSeconds", 20},
                                         {"requestMethod", "PUT"},
                                         {"defaultResponseEncoding", 4},
                                         {"userInfo", userInfo},
                                         {"useHTTPVersionOne", "YES"},
                                         {"shouldRedirect", false},
                                         {"numberOfTimesToRetryOnTimeout", 2},
                                         {"persistentConnectionTimeoutSeconds", 30.5},
                                         {"downloadCache", "sharedCache"},
                                         {"cachePolicy", 8},
                                         {"secondsToCache", 60},
                                         {"maximumDurationSeconds", 30},
                                         {"maximumResponseDataSize", "4096"},
                                         {"maximumDownloadFileSize", -5}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->url()->absoluteString()->utf8(), "http://127.0.0.1:9/device/login");
    EXPECT_EQ(r->requestHeaders()->headerNamed("X-Kind")->utf8(), "test");
    EXPECT_EQ(r->requestHeaders()->headerNamed("X-Count")->utf8(), "2");
    EXPECT_EQ(r->postBody()->length(), 3u);
    EXPECT_EQ(r->username()->utf8(), "user");
    EXPECT_EQ(r->password()->utf8(), "secret");
    EXPECT_EQ(r->proxyHost()->utf8(), "proxy.example");
    // The port came as the text "3128" and reads back as a number.
    EXPECT_EQ(r->proxyPort(), 3128);
    EXPECT_EQ(r->proxyType()->utf8(), "SOCKS");
    EXPECT_FALSE(r->useSessionPersistence());
    EXPECT_EQ(r->didFinishSelector(), SEL("loginFinished:"));
    EXPECT_EQ(r->didFailSelector(), SEL("requestFailed:")) << "a selector entry that is not text is ignored";
    EXPECT_EQ(r->timeOutSeconds(), 20);
    EXPECT_EQ(r->requestMethod()->utf8(), "PUT");
    EXPECT_EQ(r->defaultResponseEncoding(), NSStringEncoding(4));
    EXPECT_TRUE(r->userInfo()->isEqual(userInfo));
    EXPECT_TRUE(r->useHTTPVersionOne());
    EXPECT_FALSE(r->shouldRedirect());
    EXPECT_EQ(r->numberOfTimesToRetryOnTimeout(), 2);
    EXPECT_EQ(r->persistentConnectionTimeoutSeconds(), 30.5);
    // The text "sharedCache" selects the existing shared cache instead of building a new one.
    EXPECT_EQ(r->downloadCache(), HTTPDownloadCache::sharedCache());
    EXPECT_EQ(r->cachePolicy(), 8);
    EXPECT_EQ(r->secondsToCache(), 60);
    EXPECT_EQ(r->maximumDurationSeconds(), 30);
    // The size came as the text "4096".
    EXPECT_EQ(r->maximumResponseDataSize(), 4096u);
    EXPECT_EQ(r->maximumDownloadFileSize(), 0u) << "a negative size reads as 0";
    EXPECT_FALSE(r->isExecuting()) << "the converter never starts the request";
}

// Only a URL is given. Each setting is therefore compared with a request made directly from the
// same URL, except the method, which is GET, and the download cache, which stays nil.
TEST_F(HTTPConverters, ARequestWithOnlyItsURLHasTheClientsDefaults) {
    Ref<HTTPRequest> plain = HTTPRequest::requestWithURL(NSURL::URLWithString(ns("http://127.0.0.1/")));
    Ref<HTTPRequest> r = request(nsdict({{"URL", "http://127.0.0.1/"}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->timeOutSeconds(), plain->timeOutSeconds());
    EXPECT_EQ(r->maximumDurationSeconds(), plain->maximumDurationSeconds());
    EXPECT_EQ(r->maximumResponseDataSize(), plain->maximumResponseDataSize());
    EXPECT_EQ(r->maximumDownloadFileSize(), plain->maximumDownloadFileSize());
    EXPECT_EQ(r->requestMethod()->utf8(), "GET");
    EXPECT_EQ(r->didFinishSelector(), plain->didFinishSelector());
    EXPECT_FALSE(r->downloadCache());

    // A URL that starts with ~/ becomes a file URL under the test's home folder.
    Ref<HTTPRequest> inDocuments = request(nsdict({{"URL", "~/Documents/answer.json"}}));
    ASSERT_TRUE(inDocuments);
    EXPECT_TRUE(inDocuments->url()->isFileURL());
    EXPECT_EQ(inDocuments->url()->path()->utf8(), environment.home().home() + "/Documents/answer.json");

    // A request that is passed in comes back as the same object.
    EXPECT_EQ(request(r), r);
    // nil, a bare URL string, a number and an array are each refused; the message names the
    // failing case, or nil.
    for (const Id& other : {Id(), Id(ns("http://127.0.0.1/")), Id(ns(3)), Id(nsarray({"URL"}))}) {
        EXPECT_FALSE(request(other)) << (other ? other->description()->utf8() : "nil");
    }
}

// Here requestHeaders is a dictionary rather than JSON text, and the server's log shows that the
// method, the headers and the body all arrive as described.
TEST_F(HTTPConverters, AConfiguredRequestSendsWhatItsDescriptionSays) {
    AppServer server;
    // The file name holds the path and method that the server answers with this body.
    server.writeFile("device/login.POST.json", R"({"ok": true})");
    Ref<HTTPRequest> r = request(nsdict({{"URL", server.urlText("/device/login?x=1")},
                                         {"requestMethod", "POST"},
                                         {"requestHeaders", nsdict({{"X-Kind", "test"}})},
                                         {"postData", NSData::dataWithBytes("a=1", 3)}}));
    ASSERT_TRUE(r);
    r->startAsynchronous();
    // runUntil returns false if the request is still executing when it gives up, which stops the
    // test before the response is read.
    ASSERT_TRUE(AppServer::runUntil([&] { return !r->isExecuting(); }));
    EXPECT_EQ(r->responseStatusCode(), 200);
    EXPECT_EQ(r->responseString()->utf8(), R"({"ok": true})");
    std::vector<LoggedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The query string stays part of the request target.
    EXPECT_EQ(requests[0].target, "/device/login?x=1");
    EXPECT_EQ(requests[0].headers["X-Kind"], "test");
    EXPECT_EQ(requests[0].body, "a=1");
}

// A queue takes the operation queue entries (count, name, suspension) together with its own
// delegate, selectors and flags. The userInfo given as JSON text is parsed into a dictionary, and
// goImmediately leaves the queue started.
TEST_F(HTTPConverters, AQueueTakesItsOperationQueueSettingsAndItsOwnEntries) {
    Id delegate = NSMutableDictionary::dictionary();
    Ref<HTTPRequestQueue> q = queue(nsdict({{"maxConcurrentOperationCount", 1},
                                            {"name", "server"},
                                            {"delegate", delegate},
                                            {"requestDidStartSelector", "started:"},
                                            {"requestDidReceiveResponseHeadersSelector", "headers:"},
                                            {"requestDidFinishSelector", "finished:"},
                                            {"requestDidFailSelector", "failed:"},
                                            {"queueDidFinishSelector", 3},
                                            {"shouldCancelAllRequestsOnFailure", false},
                                            {"showAccurateProgress", true},
                                            {"userInfo", "{\"a\": 1}"},
                                            {"goImmediately", true}}));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->maxConcurrentOperationCount(), 1);
    EXPECT_FALSE(q->isSuspended());
    EXPECT_EQ(q->name()->utf8(), "server");
    EXPECT_EQ(q->delegate(), delegate);
    EXPECT_EQ(q->requestDidStartSelector(), SEL("started:"));
    EXPECT_EQ(q->requestDidReceiveResponseHeadersSelector(), SEL("headers:"));
    EXPECT_EQ(q->requestDidFinishSelector(), SEL("finished:"));
    EXPECT_EQ(q->requestDidFailSelector(), SEL("failed:"));
    EXPECT_FALSE(q->queueDidFinishSelector()) << "a selector entry that is not text is ignored";
    EXPECT_FALSE(q->shouldCancelAllRequestsOnFailure());
    EXPECT_TRUE(q->showAccurateProgress());
    EXPECT_TRUE(q->userInfo()->isEqual(nsdict({{"a", 1}})));
    EXPECT_TRUE(q->isStarted());

    // A suspended description gives a suspended queue that is not started.
    Ref<HTTPRequestQueue> suspended = queue(nsdict({{"suspended", true}}));
    EXPECT_TRUE(suspended->isSuspended());
    EXPECT_FALSE(suspended->isStarted());
    // The text "mainQueue" takes its operation queue settings from the main queue, whose count is
    // 1.
    EXPECT_EQ(queue(ns("mainQueue"))->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(queue(q), q);
    // A value that gives no operation queue keeps the queue's defaults, so that it runs its requests.
    Ref<HTTPRequestQueue> defaults = HTTPRequestQueue::queue();
    // Unlike the request converter, nil, zero and an unknown queue name each still give a queue.
    for (const Id& other : {Id(), Id(ns(0)), Id(ns("elsewhere"))}) {
        Ref<HTTPRequestQueue> made = queue(other);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->maxConcurrentOperationCount(), defaults->maxConcurrentOperationCount());
    }
}

// The text "sharedCache" gives the shared cache. Other text or a number gives nil, and a
// dictionary builds a new cache.
TEST_F(HTTPConverters, ACacheIsTheSharedOneOrANewOneStoringWhereItsDescriptionSays) {
    EXPECT_EQ(cache(ns("sharedCache")), HTTPDownloadCache::sharedCache());
    EXPECT_FALSE(cache(ns("otherCache")));
    EXPECT_FALSE(cache(ns(1)));

    Ref<HTTPDownloadCache> relative = cache(nsdict({{"storagePath", "answers"},
                                                    {"defaultCachePolicy", 16},
                                                    {"shouldRespectCacheControlHeaders", false}}));
    ASSERT_TRUE(relative);
    EXPECT_NE(relative, HTTPDownloadCache::sharedCache());
    // A relative storagePath is placed inside the temporary directory.
    EXPECT_EQ(relative->storagePath()->utf8(), NSTemporaryDirectory()->stringByAppendingPathComponent("answers")->utf8());
    EXPECT_EQ(relative->defaultCachePolicy(), 16);
    EXPECT_FALSE(relative->shouldRespectCacheControlHeaders());

    std::string absolute = environment.home().home() + "/Library/Caches/answers";
    // An absolute path is kept as given.
    EXPECT_EQ(cache(nsdict({{"storagePath", absolute}}))->storagePath()->utf8(), absolute);
    // An empty description stores where the shared cache stores.
    EXPECT_EQ(cache(nsdict({}))->storagePath()->utf8(), HTTPDownloadCache::sharedCache()->storagePath()->utf8());
    // A relative path never climbs out of the temporary directory.
    EXPECT_FALSE(cache(nsdict({{"storagePath", "../Documents"}})));
    // Once its .. steps are resolved, "a/../../b" becomes "../b", one level above the temporary
    // directory, so it is refused like "../Documents".
    EXPECT_FALSE(cache(nsdict({{"storagePath", "a/../../b"}})));
}

}  // namespace
