// The HTTP client against libcurl, the library underneath, in one program: 1,000 small GET requests
// through the request queue (four at a time, its default) against a server on 127.0.0.1, beside the
// same 1,000 requests through libcurl's multi interface used directly, four at a time, with the same
// transfer options. Both run on the real clock, so their figure is wall time: requests per second.
// Goal: the queue makes at least 0.8 of the requests per second that libcurl makes directly.

#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "support/RatioReporter.h"

namespace {

constexpr int kRequests = 1000;
constexpr int kConcurrent = 4;
constexpr double kGoal = 0.8;  // at least this share of libcurl's requests per second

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

const LocalServer& server() {
    static LocalServer* local = new LocalServer();
    return *local;
}

void BM_HTTPRequestQueue_1000Gets(benchmark::State& state) {
    Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(server().url()));
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    Ref<NSDate> distantFuture = NSDate::distantFuture();
    for (auto _ : state) {
        auto queue = HTTPRequestQueue::queue();
        std::vector<Ref<HTTPRequest>> requests;
        requests.reserve(kRequests);
        for (int i = 0; i < kRequests; ++i) {
            requests.push_back(HTTPRequest::requestWithURL(url));
            queue->addOperation(requests.back());
        }
        queue->go();
        while (queue->requestsCount() > 0) loop->runModeBeforeDate(NSDefaultRunLoopMode, distantFuture);
        for (const Ref<HTTPRequest>& request : requests) {
            if (request->responseStatusCode() != 200 || request->responseData()->length() == 0) {
                state.SkipWithError("a request did not get its answer");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}

size_t collect(char* bytes, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

void BM_CurlMulti_1000Gets(benchmark::State& state) {
    // One multi handle for the program, as the client has: its connections stay open between rounds.
    static CURLM* multi = curl_multi_init();
    const std::string url = server().url();
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (auto _ : state) {
        std::vector<std::string> bodies(kRequests);
        std::map<CURL*, int> running;
        int next = 0, done = 0, failed = 0;
        auto start = [&](int index) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[index]);
            running[easy] = index;
            curl_multi_add_handle(multi, easy);
        };
        while (next < kConcurrent) start(next++);
        while (done < kRequests) {
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                failed += message->data.result != CURLE_OK || status != 200;
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                running.erase(easy);
                ++done;
                if (next < kRequests) start(next++);
            }
            if (done < kRequests) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        if (failed > 0) {
            state.SkipWithError("a request did not get its answer");
            break;
        }
    }
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_HTTPRequestQueue_1000Gets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlMulti_1000Gets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The smallest wall time per iteration of each benchmark among its repetitions.
class WallTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto [it, added] = seconds_.emplace(run.benchmark_name(), seconds);
            if (!added) it->second = std::min(it->second, seconds);
        }
    }
    double minimumSeconds(const std::string& name) const {
        auto it = seconds_.find(name);
        return it == seconds_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    initializeBenchmarks(&argc, argv);
    WallTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.minimumSeconds("BM_HTTPRequestQueue_1000Gets/real_time");
    double reference = reporter.minimumSeconds("BM_CurlMulti_1000Gets/real_time");
    if (ours > 0 && reference > 0) {
        double oursPerSecond = kRequests / ours, referencePerSecond = kRequests / reference;
        double ratio = oursPerSecond / referencePerSecond;
        std::printf("\nRequests per second (smallest wall time among the repetitions, %d small GETs on 127.0.0.1):\n",
                    kRequests);
        std::printf("  request queue          %10.0f\n  libcurl multi directly %10.0f\n", oursPerSecond,
                    referencePerSecond);
        std::printf("  ratio %.3f (goal: at least %.1f): %s\n", ratio, kGoal, ratio >= kGoal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
