// Replays the inputs that once failed a fuzzer (fuzz/regressions/<harness>/) through the same harness
// bodies that the fuzzers run: an input that fails again stops this test's process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "Platform/System/BuildPath.h"
#include "fuzz/FuzzHarnesses.h"

namespace {

// Root of the per-harness regression folders; each subfolder is named after one harness and holds
// the inputs replayed for it.
const std::filesystem::path kRegressions = KESTREL_BUILD_PATH(KESTREL_FUZZ_REGRESSIONS);

// Collects the registered harness names in registry order; they become the suite's parameters, so
// each harness gets a test even when it has no folder of inputs.
std::vector<std::string> harnessNames() {
    std::vector<std::string> names;
    for (const FuzzHarness& harness : fuzzHarnesses()) names.emplace_back(harness.name);
    return names;
}

class FuzzRegressions : public ::testing::TestWithParam<std::string> {
protected:
    // Runs fuzzSetUp once for the whole suite, before the first harness replays any input.
    static void SetUpTestSuite() { fuzzSetUp(); }
};

TEST_P(FuzzRegressions, KeptInputsPassTheHarness) {
    const FuzzHarness* harness = fuzzHarnessNamed(GetParam());
    ASSERT_NE(harness, nullptr);
    std::vector<std::filesystem::path> inputs;
    // With the error_code overload, a harness without a folder yields no entries instead of
    // throwing, and its test passes with nothing to replay.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(kRegressions / GetParam(), ignored)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    // directory_iterator's order is unspecified, so sorting gives a fixed replay order across
    // runs.
    std::sort(inputs.begin(), inputs.end());
    for (const auto& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Names the input file in any failure reported below.
        SCOPED_TRACE(path.string());
        EXPECT_EQ(harness->run(bytes.data(), bytes.size()), 0);
    }
}

// The harness name becomes the test's name suffix, so it must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzRegressions, ::testing::ValuesIn(harnessNames()),
                         [](const auto& info) { return info.param; });

TEST(FuzzRegressionFolders, EachNamesAHarness) {
    // No error_code here: a missing root folder throws and fails the test, and any entry, file or
    // folder, whose name matches no harness fails too.
    for (const auto& entry : std::filesystem::directory_iterator(kRegressions)) {
        EXPECT_NE(fuzzHarnessNamed(entry.path().filename().string()), nullptr) << entry.path();
    }
}

}  // namespace
