/*
 * Starts the answer server as a child process whose stdout goes into a pipe, and learns its port
 * from the first line it prints. The child is killed and reaped on destruction or on a failed
 * start. The answers folder and the request log sit inside a fresh TemporaryFolder. requests()
 * rereads the whole log on each call, gzip streams repeated pieces through zlib, and runUntil
 * alternates the run loop with real-time waits on sockets.
 */
#include "tests/support/AppServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include <json/value.h>
#include <zlib.h>

#include "tools/app-server/JSONText.h"

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/System/BuildPath.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// The first line the server writes: "Listening on http://127.0.0.1:<port>".
int readPort(int fd) {
    std::string line;
    // A single 30-second deadline covers every read, and poll gets only the milliseconds left, so
    // a server that never prints gives port 0 instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) return 0;
        char buffer[256];
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A count of 0 is EOF: the server closed its stdout or exited before a whole line came.
        if (count <= 0) return 0;
        line.append(buffer, static_cast<size_t>(count));
    }
    size_t colon = line.rfind(':');
    return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

}  // namespace

AppServer::AppServer() : root_(std::make_unique<TemporaryFolder>()) {
    folder_ = root_->path() + "/answers";
    logPath_ = root_->path() + "/requests.log";
    std::filesystem::create_directories(folder_);
    int pipeFds[2];
    // The pipe is made before the fork so that the child's stdout and the parent's read end are
    // the two ends of the same pipe.
    if (::pipe(pipeFds) != 0) throw std::runtime_error("app-server: no pipe");
    // The server the build made, or the one that KESTREL_APP_SERVER in the environment names.
    const std::string program = KESTREL_BUILD_PATH(KESTREL_APP_SERVER);
    // Port 0 lets the server choose a free port, which it reports in its first line.
    std::vector<std::string> arguments = {program, "--folder", folder_, "--host", "127.0.0.1",
                                          "--port", "0",     "--log",  logPath_};
    std::vector<char*> argv;
    // argv points into the strings of arguments, so those strings must live until execv runs. Both
    // are built before the fork.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The server goes with the test's process, also when that one dies without stopping it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between the fork and the prctl, no death signal would ever come, so
        // the child quits.
        if (::getppid() != parent) ::_exit(1);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid_ < 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("app-server: cannot start " + program);
    }
    // The parent has closed its write end, so the pipe reaches EOF when the child dies or execv
    // fails with exit 127. readPort then returns 0 at once.
    port_ = readPort(pipeFds[0]);
    ::close(pipeFds[0]);
    if (port_ <= 0) {
        // The child is killed and reaped before the throw, because a constructor that throws never
        // reaches its destructor.
        stop();
        throw std::runtime_error("app-server: " + program + " did not say its port");
    }
}

AppServer::~AppServer() { stop(); }

void AppServer::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Resetting pid_ makes a later stop, such as the destructor's, do nothing.
        pid_ = -1;
    }
}

const std::string& AppServer::folder() const { return folder_; }

std::string AppServer::urlText(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

Ref<NSURL> AppServer::url(std::string_view path) const {
    return NSURL::URLWithString(NSString::stringWithUTF8String(urlText(path)));
}

void AppServer::writeFile(const std::string& relativePath, std::string_view contents) const {
    std::filesystem::path path = std::filesystem::path(folder_) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::vector<LoggedRequest> AppServer::requests() const {
    std::vector<LoggedRequest> requests;
    std::ifstream log(logPath_);
    std::string line;
    while (std::getline(log, line)) {
        std::optional<Json::Value> fields = appserver::parseJSON(line);
        // Each log line is one JSON object; lines that don't parse or aren't objects are skipped.
        if (!fields || !fields->isObject()) continue;
        LoggedRequest& request = requests.emplace_back();
        request.method = (*fields)["method"].asString();
        request.path = (*fields)["path"].asString();
        request.target = (*fields)["target"].asString();
        const Json::Value& headers = (*fields)["headers"];
        for (const std::string& name : headers.getMemberNames()) request.headers[name] = headers[name].asString();
        request.bodyLength = static_cast<size_t>((*fields)["bodyLength"].asUInt64());
        request.body = (*fields)["body"].asString();
        request.status = (*fields)["status"].asInt();
        request.answer = (*fields)["answer"].asString();
    }
    return requests;
}

std::string AppServer::gzip(std::string_view text, size_t times) { return gzip({{text, times}}); }

std::string AppServer::gzip(std::initializer_list<std::pair<std::string_view, size_t>> pieces) {
    z_stream stream{};
    // A windowBits of 15+16 makes deflate write a gzip header and trailer instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip: no compressor");
    }
    std::string output;
    char buffer[65536];
    auto pass = [&](std::string_view input, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<uInt>(input.size());
        // The output is drained 64 KiB at a time. A full buffer means more output may be pending,
        // so the loop goes on until deflate leaves room.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            output.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    };
    for (const auto& [text, times] : pieces) {
        // Each repetition is fed separately, so only one copy of the text is ever held. For
        // example, a 1 MiB text repeated 1000 times expands to about 1 GB from a small output.
        for (size_t i = 0; i < times; ++i) pass(text, Z_NO_FLUSH);
    }
    // Z_FINISH with no input flushes what remains and writes the gzip trailer.
    pass({}, Z_FINISH);
    deflateEnd(&stream);
    return output;
}

bool AppServer::runUntil(const std::function<bool()>& condition, double limitSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    for (;;) {
        loop->runUntilIdle();
        if (condition()) return true;
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        // Waiting at most 0.5 s means the condition and the deadline are checked again at least
        // twice a second, even with no traffic.
        HTTPTransferEngine::main().waitForActivity(std::min(left, 0.5));
    }
}
