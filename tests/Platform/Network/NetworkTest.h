#pragma once
// Tests of the HTTP client: a fixture with the stand-in application server on the test's environment
// (which installs the client as the URL fetch's network handler and drops every transfer and the
// session's credentials at the end), and a delegate that records what it hears.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "tests/support/AppServer.h"
#include "tests/support/VirtualTime.h"

// Records the events of requests and queues, in order: "started", "headers", "data", "finished",
// "failed" for a request's delegate; "queue.started", "queue.headers", "queue.finished", "queue.failed",
// "queue.done" for a queue's; "progress" for a progress delegate.
class RecordingConnectionDelegate : public NSObject {
    K_CLASS(RecordingConnectionDelegate, NSObject)

    struct Event {
        std::string name;
        Id subject;   // the request (the queue for "queue.done")
        Id argument;  // the headers, the data, the progress
    };

    static Ref<RecordingConnectionDelegate> delegate();
    std::vector<std::string> names() const;
    size_t count(std::string_view name) const;
    std::vector<Event> events;

protected:
    RecordingConnectionDelegate() = default;
};

// Takes the body through "request:didReceiveData:".
class DataTakingDelegate : public RecordingConnectionDelegate {
    K_CLASS(DataTakingDelegate, RecordingConnectionDelegate)
    static Ref<DataTakingDelegate> delegate();

protected:
    DataTakingDelegate() = default;
};

class NetworkTest : public VirtualTimeTest {
protected:
    // The connections to the server close before it stops.
    void TearDown() override { HTTPTransferEngine::main().reset(); }

    // Starts the request and runs the loop until it has ended.
    static bool runToEnd(const Ref<HTTPRequest>& request) {
        request->startAsynchronous();
        return AppServer::runUntil([&] { return !request->isExecuting(); });
    }
    // Runs the loop until the server has logged so many requests.
    bool runUntilLogged(size_t count) {
        return AppServer::runUntil([&] { return server.requests().size() >= count; });
    }
    Ref<HTTPRequest> makeRequest(std::string_view path) { return HTTPRequest::requestWithURL(server.url(path)); }

    AppServer server;
};
