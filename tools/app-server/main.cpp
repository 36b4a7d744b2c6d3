// The stand-in application server: answers HTTP requests on 127.0.0.1 from a folder of answer files
// (README.md beside this file) and logs every request as one JSON line.
//
//   app-server --folder DIR [--host 127.0.0.1] [--port 8080] [--log FILE]
//
// With --port 0 the system chooses a free port. The first line on standard output is
// "Listening on http://HOST:PORT"; the request log goes to FILE, or after that line when none is given.
// SIGINT and SIGTERM stop it.

#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <json/value.h>

#include "AnswerFolder.h"
#include "JSONText.h"

namespace {

constexpr size_t kLoggedBodyLimit = 64 * 1024;
constexpr double kLongestSilence = 600;  // seconds an "answer": "none" request is held

// Whether the folder's handler answered the request that this thread serves; requests that the library
// refuses itself (too large, malformed) are logged after their answer instead.
thread_local bool answeredHere = false;

std::mutex waitMutex;
std::condition_variable waitCondition;
bool stopping = false;

// Waits the seconds, or less when the server stops.
void waitFor(double seconds) {
    std::unique_lock lock(waitMutex);
    waitCondition.wait_for(lock, std::chrono::duration<double>(seconds), [] { return stopping; });
}

bool isSecretField(const std::string& name) {
    return strcasecmp(name.c_str(), "Authorization") == 0 || strcasecmp(name.c_str(), "Proxy-Authorization") == 0;
}

class RequestLog {
public:
    explicit RequestLog(std::ostream& out) : out_(out) {}

    // One line per request, written before the answer goes out, so that whoever got an answer finds
    // its request in the log.
    void write(const httplib::Request& request, int status, const std::string& kind) {
        Json::Value headers(Json::objectValue);
        for (const auto& [name, value] : request.headers) {
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
            headers[appserver::validUTF8(name)] = isSecretField(name) ? std::string("***") : appserver::validUTF8(value);
        }
        Json::Value line(Json::objectValue);
        line["time"] = timestamp();
        line["method"] = appserver::validUTF8(request.method);
        line["path"] = appserver::validUTF8(request.path);
        line["target"] = appserver::validUTF8(request.target);
        line["headers"] = headers;
        line["bodyLength"] = static_cast<Json::UInt64>(request.body.size());
        line["body"] = appserver::validUTF8(std::string_view(request.body).substr(0, kLoggedBodyLimit));
        line["status"] = status;
        line["answer"] = kind;
        std::lock_guard lock(mutex_);
        out_ << appserver::compactJSON(line) << '\n';
        out_.flush();
    }

private:
    static std::string timestamp() {
        auto now = std::chrono::system_clock::now();
        std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
        return text;
    }

    std::ostream& out_;
    std::mutex mutex_;
};

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s --folder DIR [--host 127.0.0.1] [--port 8080] [--log FILE]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, host = "127.0.0.1", logPath;
    int port = 8080;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) return usage(argv[0]);
        std::string value = argv[++i];
        if (option == "--folder") {
            folder = value;
        } else if (option == "--host") {
            host = value;
        } else if (option == "--port") {
            port = std::atoi(value.c_str());
        } else if (option == "--log") {
            logPath = value;
        } else {
            return usage(argv[0]);
        }
    }
    if (folder.empty() || port < 0 || port > 65535) return usage(argv[0]);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

    // The log holds every request's query, the devices' identifiers among them: it is the user's alone, as
    // the program's own files are. A new log is made 0600 under the umask; one already there is closed too.
    ::umask(::umask(077) | 077);
    std::ofstream logFile;
    if (!logPath.empty()) {
        logFile.open(logPath, std::ios::app);
        if (!logFile || ::chmod(logPath.c_str(), 0600) != 0) {
            std::fprintf(stderr, "app-server: cannot write the log %s\n", logPath.c_str());
            return 1;
        }
    }
    RequestLog log(logPath.empty() ? std::cout : logFile);
    appserver::AnswerFolder answers(folder);

    // The signals are taken by a thread of their own, which stops the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    // "none" answers hold a thread each until the server stops.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_keep_alive_max_count(100000);
    server.set_tcp_nodelay(true);
    server.set_keep_alive_timeout(60);
    server.set_payload_max_length(64 * 1024 * 1024);

    auto handle = [&](const httplib::Request& request, httplib::Response& response) {
        appserver::Answer answer = answers.answer(request.method, request.path, request.get_header_value("Authorization"));
        answeredHere = true;
        log.write(request, answer.none ? 0 : answer.status, answer.none ? "none" : answer.garbage ? "garbage" : "normal");
        if (answer.delay > 0) waitFor(answer.delay);
        if (answer.none) {
            waitFor(kLongestSilence);
            response.status = 503;
            return;
        }
        // The library serves the range that a request asks for; its status says so.
        response.status = answer.status == 200 && !request.ranges.empty() ? 206 : answer.status;
        std::string contentType = answer.contentType;
        bool ownEncoding = false;
        for (const auto& [name, value] : answer.headers) {
            if (strcasecmp(name.c_str(), "Content-Type") == 0) {
                contentType = value;
            } else {
                ownEncoding = ownEncoding || strcasecmp(name.c_str(), "Content-Encoding") == 0;
                response.set_header(name, value);
            }
        }
        if (!answer.body.empty() && (answer.trickle > 0 || ownEncoding)) {
            // Through a content provider, which the library sends as it is (never compressed again): a body
            // whose file is already encoded, and a trickled one, a byte at a time.
            auto body = std::make_shared<std::string>(std::move(answer.body));
            double pause = answer.trickle;
            response.set_content_provider(
                body->size(), contentType,
                [body, pause](size_t offset, size_t length, httplib::DataSink& sink) {
                    size_t count = pause > 0 ? 1 : length;
                    if (!sink.write(body->data() + offset, count)) return false;
                    if (count < length) waitFor(pause);
                    return true;
                });
        } else if (!answer.body.empty() || !contentType.empty()) {
            response.set_content(answer.body, contentType);
        }
    };
    server.set_logger([&](const httplib::Request& request, const httplib::Response& response) {
        if (!answeredHere) log.write(request, response.status, "refused");
        answeredHere = false;
    });
    const std::string everything = ".*";
    server.Get(everything, handle);
    server.Post(everything, handle);
    server.Put(everything, handle);
    server.Patch(everything, handle);
    server.Delete(everything, handle);
    server.Options(everything, handle);

    if (port == 0) {
        port = server.bind_to_any_port(host);
    } else if (!server.bind_to_port(host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "app-server: cannot listen on %s\n", host.c_str());
        return 1;
    }
    std::printf("Listening on http://%s:%d\n", host.c_str(), port);
    std::fflush(stdout);

    bool listening = true;
    std::thread signalThread([&] {
        int received = 0;
        sigwait(&signals, &received);
        std::unique_lock lock(waitMutex);
        stopping = true;
        waitCondition.notify_all();
        lock.unlock();
        server.stop();
        // Connections that clients keep open hold their threads until they close; do not wait for
        // them long. The log is written line by line, so nothing is lost.
        lock.lock();
        if (!waitCondition.wait_for(lock, std::chrono::seconds(1), [&] { return !listening; })) std::_Exit(0);
    });
    bool listened = server.listen_after_bind();
    {
        std::lock_guard lock(waitMutex);
        listening = false;
    }
    waitCondition.notify_all();
    // Stopped otherwise than by a signal: let the signal thread end too.
    if (!stopping) pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    return listened || stopping ? 0 : 1;
}
