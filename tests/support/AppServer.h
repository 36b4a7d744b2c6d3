#pragma once
// The stand-in application server (tools/app-server) for a test: started on an ephemeral port of
// 127.0.0.1 with an empty folder of answers that the test fills (the folder format is in
// tools/app-server/README.md), and stopped when the fixture ends. The server logs every request before
// it answers, so once a request has its answer, requests() shows it.
//
// Requests run on the main run loop; under the virtual clock the loop moves time instead of waiting for
// sockets, so a test waits for answers with runUntil(), which blocks on the client's sockets in real time
// and never moves the virtual clock.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSObject.h"

class TemporaryFolder;

// One request as the server logged it (the log's fields are in tools/app-server/README.md).
struct LoggedRequest {
    std::string method;
    std::string path;
    std::string target;  // the path with its query, as sent
    std::map<std::string, std::string> headers;
    size_t bodyLength = 0;
    std::string body;  // its first 64 KiB
    int status = 0;
    std::string answer;  // "normal", "garbage", "none" or "refused"
};

class AppServer {
public:
    AppServer();
    ~AppServer();
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    int port() const { return port_; }
    // The folder of answers.
    const std::string& folder() const;
    // "http://127.0.0.1:<port>" followed by the path (which begins with "/").
    std::string urlText(std::string_view path) const;
    Ref<NSURL> url(std::string_view path) const;
    // Writes a file of the folder, its folders made as needed.
    void writeFile(const std::string& relativePath, std::string_view contents) const;
    // The file in which the server logs every request.
    const std::string& logPath() const { return logPath_; }
    // The requests logged so far, oldest first.
    std::vector<LoggedRequest> requests() const;

    // The gzip bytes of the text repeated the number of times, made without holding the whole text: with
    // the settings {"headers": {"Content-Encoding": "gzip"}} a small answer that expands to as much as
    // a test needs.
    static std::string gzip(std::string_view text, size_t times = 1);
    // The same of several texts one after the other, each repeated its number of times.
    static std::string gzip(std::initializer_list<std::pair<std::string_view, size_t>> pieces);

    // Runs the main run loop until the condition holds; false when it does not within the real time.
    static bool runUntil(const std::function<bool()>& condition, double limitSeconds = 20);

private:
    void stop();

    std::unique_ptr<TemporaryFolder> root_;
    std::string folder_;
    std::string logPath_;
    int pid_ = -1;
    int port_ = 0;
};
