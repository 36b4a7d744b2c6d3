// libcurl's multi interface used directly, four at a time, with the same transfer options as the
// request queue's client.
#include <curl/curl.h>

#include <map>
#include <string>
#include <vector>

#include "HTTPBenchPrivate.h"

namespace {

// This is the write callback. It appends the chunk to the std::string passed as WRITEDATA and
// returns the full size, which tells libcurl every byte was taken.
size_t collect(char* bytes, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

}  // namespace

void BM_CurlMulti_1000Gets(benchmark::State& state) {
    // One multi handle for the program, as the client has: its connections stay open between rounds.
    static CURLM* multi = curl_multi_init();
    const std::string& url = http_bench::smallAnswerURL();
    // An "Expect:" header with no value stops libcurl from sending its own Expect header. The one
    // list is shared by every transfer and freed after the loop.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (auto _ : state) {
        std::vector<std::string> bodies(http_bench::kRequests);
        std::map<CURL*, int> running;
        int next = 0, done = 0, failed = 0;
        // start creates one transfer for bodies[index] and records it in running. The multi handle
        // drives it from the next perform on.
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
        while (next < http_bench::kConcurrent) start(next++);
        // Four transfers are started first. Each finished one then starts the next, so at most
        // kConcurrent are in flight until all 1,000 are done.
        while (done < http_bench::kRequests) {
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                // Only completed transfers are handled.
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                // A transfer counts as failed on a libcurl error or any status other than 200.
                failed += message->data.result != CURLE_OK || status != 200;
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                running.erase(easy);
                ++done;
                if (next < http_bench::kRequests) start(next++);
            }
            // This waits up to 1000 ms for socket activity before performing again. It is skipped
            // once every request is done.
            if (done < http_bench::kRequests) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        if (failed > 0) {
            state.SkipWithError("a request did not get its answer");
            // This marks the run failed and leaves the loop, so no later round runs.
            break;
        }
    }
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations() * http_bench::kRequests);
}
