// The HTTP client against libcurl, the library underneath, in one program: 1,000 small GET requests
// through the request queue (four at a time, its default) against a server on 127.0.0.1, beside the
// same 1,000 requests through libcurl's multi interface used directly, four at a time, with the same
// transfer options. Both run on the real clock, so their figure is wall time: requests per second.
// Goal: the queue makes at least 0.8 of the requests per second that libcurl makes directly.

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "HTTPBenchPrivate.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/Network/HTTPRequestQueue.h"
#include "support/RatioReporter.h"

namespace {

using http_bench::kRequests;
constexpr double kGoal = 0.8;  // at least this share of libcurl's requests per second

void BM_HTTPRequestQueue_1000Gets(benchmark::State& state) {
    Ref<NSURL> url = NSURL::URLWithString(NSString::stringWithUTF8String(http_bench::smallAnswerURL()));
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
