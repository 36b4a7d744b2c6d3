#include "Platform/Network/HTTPTransferEngine.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Network/HTTPRequest.h"

HTTPTransferEngine& HTTPTransferEngine::main() {
    // Never destroyed: transfers and run-loop sources may refer to it while the process exits.
    static HTTPTransferEngine* engine = new HTTPTransferEngine();
    return *engine;
}

HTTPTransferEngine::HTTPTransferEngine() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    makeMulti();
}

void HTTPTransferEngine::makeMulti() {
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HTTPTransferEngine::socketCallback);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HTTPTransferEngine::timerCallback);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

void HTTPTransferEngine::add(const Ref<HTTPRequest>& request) {
    if (inside_) {
        pending_.push_back({request, true});
        return;
    }
    void* easy = request->easyHandle();
    if (!easy || transfers_.count(easy)) return;
    transfers_[easy] = {request, nextSerial_++};
    curl_multi_add_handle(multi_, easy);
}

void HTTPTransferEngine::end(HTTPRequest& request) {
    if (inside_) {
        pending_.push_back({request.self<HTTPRequest>(), false});
        return;
    }
    void* easy = request.easyHandle();
    auto it = transfers_.find(easy);
    if (!easy || it == transfers_.end()) return;
    Ref<HTTPRequest> kept = it->second.request;
    transfers_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    kept->transferDidEnd(CURLE_ABORTED_BY_CALLBACK);
}

void HTTPTransferEngine::socketAction(int socket, int events) {
    int running = 0;
    ++handling_;
    ++inside_;
    curl_multi_socket_action(multi_, socket, events, &running);
    --inside_;
    drain();
    --handling_;
    // libcurl asked to be called at once while the engine was at work (transfers that delegates started
    // meanwhile): now, rather than on the loop's next turn.
    while (handling_ == 0 && timeoutNow_) {
        timeoutNow_ = false;
        socketAction(CURL_SOCKET_TIMEOUT, 0);
    }
}

void HTTPTransferEngine::drain() {
    if (inside_) return;
    // The messages do not outlive removing their handles: collect them first. A transfer that a
    // delegate ends meanwhile is told once, by whichever comes first (its serial tells them apart).
    struct Done {
        void* easy;
        uint64_t serial;
        CURLcode result;
    };
    std::vector<Done> done;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(message->easy_handle);
        if (it != transfers_.end()) done.push_back({message->easy_handle, it->second.serial, message->data.result});
    }
    std::vector<Pending> pending;
    pending.swap(pending_);
    for (const Done& d : done) {
        auto it = transfers_.find(d.easy);
        if (it == transfers_.end() || it->second.serial != d.serial) continue;
        Ref<HTTPRequest> request = it->second.request;
        transfers_.erase(it);
        curl_multi_remove_handle(multi_, d.easy);
        request->transferDidEnd(d.result);
    }
    for (const Pending& p : pending) {
        if (p.add) {
            add(p.request);
        } else {
            end(*p.request);
        }
    }
}

int HTTPTransferEngine::socketCallback(void*, int socket, int what, void* engine, void*) {
    static_cast<HTTPTransferEngine*>(engine)->watchSocket(socket, what);
    return 0;
}

void HTTPTransferEngine::watchSocket(int socket, int what) {
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    auto it = sockets_.find(socket);
    if (it != sockets_.end()) {
        loop->removeFileDescriptorSource(it->second);
        sockets_.erase(it);
        socketEvents_.erase(socket);
    }
    if (what == CURL_POLL_REMOVE) return;
    short events = 0;
    if (what & CURL_POLL_IN) events |= POLLIN;
    if (what & CURL_POLL_OUT) events |= POLLOUT;
    socketEvents_[socket] = events;
    sockets_[socket] = loop->addFileDescriptorSource(socket, events, [this, socket](short revents) {
        int flags = 0;
        if (revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
        if (revents & POLLOUT) flags |= CURL_CSELECT_OUT;
        if (revents & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
        socketAction(socket, flags);
    });
}

int HTTPTransferEngine::timerCallback(void*, long milliseconds, void* engine) {
    static_cast<HTTPTransferEngine*>(engine)->scheduleTimer(milliseconds);
    return 0;
}

void HTTPTransferEngine::scheduleTimer(long milliseconds) {
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
    timerArmed_ = milliseconds >= 0;
    if (!timerArmed_) return;
    timerDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (milliseconds == 0) {
        // libcurl wants to be called at once, but not from inside its own call: when the engine's work
        // is done, or soon, on the loop, when a caller outside the engine started a transfer.
        if (handling_ > 0) {
            timeoutNow_ = true;
        } else {
            NSRunLoop::mainRunLoop()->performBlock([this] { socketAction(CURL_SOCKET_TIMEOUT, 0); });
        }
        return;
    }
    timer_ = NSTimer::scheduledTimerWithTimeInterval(milliseconds / 1000.0, false, [this](const Ref<NSTimer>&) {
        timer_ = nullptr;
        socketAction(CURL_SOCKET_TIMEOUT, 0);
    });
}

bool HTTPTransferEngine::waitForActivity(double maximumSeconds) {
    std::vector<pollfd> fds;
    fds.reserve(socketEvents_.size());
    for (const auto& [socket, events] : socketEvents_) fds.push_back({socket, events, 0});
    auto now = std::chrono::steady_clock::now();
    double wait = std::max(0.0, maximumSeconds);
    if (timerArmed_) wait = std::min(wait, std::chrono::duration<double>(timerDue_ - now).count());
    int timeout = static_cast<int>(std::clamp(wait * 1000, 0.0, 3.6e6));
    int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready > 0) return true;
    if (timerArmed_ && std::chrono::steady_clock::now() >= timerDue_) {
        // The run loop's timer runs on the virtual clock in tests; libcurl's deadline is a real one.
        timerArmed_ = false;
        socketAction(CURL_SOCKET_TIMEOUT, 0);
        return true;
    }
    return false;
}

void HTTPTransferEngine::reset() {
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    std::map<void*, Running> transfers;
    transfers.swap(transfers_);
    for (auto& [easy, running] : transfers) curl_multi_remove_handle(multi_, easy);
    // A new multi handle: the connections the old one kept open are closed.
    curl_multi_cleanup(multi_);
    makeMulti();
    for (auto& [socket, token] : sockets_) loop->removeFileDescriptorSource(token);
    sockets_.clear();
    socketEvents_.clear();
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    timerArmed_ = false;
    timeoutNow_ = false;
    pending_.clear();
    for (auto& [easy, running] : transfers) running.request->transferDidEnd(-1);
}
