// What the HTTP benchmarks share between the request queue's side (HTTPBench.cpp), libcurl's side
// (HTTPBenchReference.cpp) and the server both ask (HTTPBenchServer.cpp).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace http_bench {

constexpr int kRequests = 1000;
constexpr int kConcurrent = 4;

// The small JSON answer's address on 127.0.0.1; the server starts on first use, served by a thread of
// this program, and lives as long as the program.
const std::string& smallAnswerURL();

}  // namespace http_bench

void BM_CurlMulti_1000Gets(benchmark::State& state);
