#pragma once
// The asynchronous transfers of the HTTP client: one libcurl multi handle driven by the main run loop.
// Each socket libcurl watches is a file-descriptor source of the loop, and libcurl's own timer is a timer
// of the loop; requests hear of their transfers' progress and end from there, on the main thread.
//
// Requests use it through HTTPRequest; two calls serve the tests. Under the virtual clock the run loop
// does not wait for sockets (it moves time instead), so a test waits for the server's answers with
// waitForActivity(), which blocks until a socket is ready (or libcurl's timer is due, which it then
// serves), and lets the loop handle them. reset() drops every transfer without telling anyone, so that
// no test's requests outlive it.

#include <chrono>
#include <map>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Network/NetworkFwd.h"

// Calls the target's method for the selector, when its class has one, with the arguments the selector
// takes: the first alone, or the first and the second.
void HTTPCallDelegate(const Id& target, const SEL& selector, const Id& first, const Id& second);

class HTTPTransferEngine {
public:
    // The engine of the main thread.
    static HTTPTransferEngine& main();

    // Blocks the calling thread until a socket of the running transfers is ready or libcurl's timer is
    // due, at most the given real time; answers whether there is something for the run loop to do.
    bool waitForActivity(double maximumSeconds);
    // Drops every transfer, closes the connections kept open and forgets the sockets and the timer;
    // nobody is told.
    void reset();
    // The number of transfers running.
    size_t count() const { return transfers_.size(); }

private:
    friend class HTTPRequest;
    HTTPTransferEngine();
    ~HTTPTransferEngine() = delete;

    // Starts the request's prepared transfer (after libcurl's call returns, when made from inside one).
    void add(const Ref<HTTPRequest>& request);
    // Ends the request's transfer: it leaves libcurl and the request hears transferDidEnd.
    void end(HTTPRequest& request);

    void makeMulti();
    void socketAction(int socket, int events);
    // Handles what libcurl finished and what was asked for while inside it.
    void drain();
    void scheduleTimer(long milliseconds);
    void watchSocket(int socket, int what);

    static int socketCallback(void* easy, int socket, int what, void* engine, void* socketData);
    static int timerCallback(void* multi, long milliseconds, void* engine);

    struct Running {
        Ref<HTTPRequest> request;
        uint64_t serial;
    };
    struct Pending {
        Ref<HTTPRequest> request;
        bool add;  // else end
    };

    void* multi_;
    std::map<void*, Running> transfers_;  // by libcurl's easy handle
    uint64_t nextSerial_ = 1;
    std::map<int, int> sockets_;          // socket to run-loop source token
    std::map<int, short> socketEvents_;   // socket to poll(2) events
    Ref<NSTimer> timer_;
    bool timerArmed_ = false;
    std::chrono::steady_clock::time_point timerDue_;
    int inside_ = 0;    // depth of calls into libcurl
    int handling_ = 0;  // depth of socket actions, with the callbacks they lead to
    bool timeoutNow_ = false;
    std::vector<Pending> pending_;
};
