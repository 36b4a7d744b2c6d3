// The benchmarks' local server: cpp-httplib on an ephemeral port of 127.0.0.1, one small JSON answer.
#include <httplib.h>

#include <string>
#include <thread>

#include "HTTPBenchPrivate.h"

namespace http_bench {
namespace {

// A small JSON answer on 127.0.0.1, served by a thread of this program.
class LocalServer {
public:
    LocalServer() {
        server_.set_keep_alive_max_count(1000000);
        server_.set_tcp_nodelay(true);
        server_.Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"ok": true, "n": 1})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound, the socket already listens: connections wait in its backlog until the thread accepts them.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/small"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace

const std::string& smallAnswerURL() {
    static LocalServer* local = new LocalServer();
    static const std::string url = local->url();
    return url;
}

}  // namespace http_bench
