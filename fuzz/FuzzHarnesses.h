#pragma once
// The bodies of the libFuzzer harnesses. Each takes one input, runs it through a reader of outside
// input and checks what must hold for any input: no crash, an error where there is no result, and the
// round trips where a writer exists. A check that fails stops the process with a message (fuzzFailure),
// so that libFuzzer keeps the input and the replay test fails.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct FuzzHarness {
    const char* name;  // the fuzzer's name less "fuzz_", and the folder of its inputs in fuzz/regressions
    int (*run)(const uint8_t* data, size_t size);
};

// Every harness, in the order of their fuzzers.
std::span<const FuzzHarness> fuzzHarnesses();
const FuzzHarness* fuzzHarnessNamed(std::string_view name);

// Registers the classes, gives the process a home of its own (removed at exit) and silences the
// console. Called once, before the first input.
void fuzzSetUp();

// A folder of the process's own for the files that harnesses write.
const std::string& fuzzFolder();

// Stops the process with the harness's name and what did not hold.
[[noreturn]] void fuzzFailure(const char* harness, const std::string& what);

#define FUZZ_CHECK(condition, harness, what)                   \
    do {                                                       \
        if (!(condition)) fuzzFailure((harness), (what));      \
    } while (0)

int fuzzPropertyList(const uint8_t* data, size_t size);
int fuzzJSON(const uint8_t* data, size_t size);
int fuzzEncryptedFile(const uint8_t* data, size_t size);
int fuzzEncryptedFileManifest(const uint8_t* data, size_t size);
int fuzzQueryString(const uint8_t* data, size_t size);
int fuzzURL(const uint8_t* data, size_t size);
int fuzzValueConverter(const uint8_t* data, size_t size);
int fuzzTypedValue(const uint8_t* data, size_t size);
int fuzzConfigReferences(const uint8_t* data, size_t size);
int fuzzCryptorStreaming(const uint8_t* data, size_t size);
int fuzzNATPMPAnswer(const uint8_t* data, size_t size);
int fuzzNetlinkRoute(const uint8_t* data, size_t size);
int fuzzHTTPResponseHead(const uint8_t* data, size_t size);
int fuzzHTTPCacheEntry(const uint8_t* data, size_t size);
int fuzzAppServerSettings(const uint8_t* data, size_t size);
int fuzzImageData(const uint8_t* data, size_t size);
int fuzzDataModel(const uint8_t* data, size_t size);
int fuzzObjectStore(const uint8_t* data, size_t size);
int fuzzModelImport(const uint8_t* data, size_t size);
int fuzzAddressBookStore(const uint8_t* data, size_t size);
int fuzzPersonImport(const uint8_t* data, size_t size);
int fuzzPersonImage(const uint8_t* data, size_t size);
int fuzzCameraFile(const uint8_t* data, size_t size);
int fuzzMovieFile(const uint8_t* data, size_t size);
int fuzzSoundFile(const uint8_t* data, size_t size);
int fuzzRecorderSettings(const uint8_t* data, size_t size);
int fuzzKeychainFile(const uint8_t* data, size_t size);
int fuzzCheckInAnswer(const uint8_t* data, size_t size);
int fuzzLaunchAnswer(const uint8_t* data, size_t size);
int fuzzStoreAnswer(const uint8_t* data, size_t size);
int fuzzTerminalScript(const uint8_t* data, size_t size);
int fuzzVideoProbe(const uint8_t* data, size_t size);
int fuzzAnalyticsEvents(const uint8_t* data, size_t size);
int fuzzAdvertPlan(const uint8_t* data, size_t size);
int fuzzBezierPath(const uint8_t* data, size_t size);
int fuzzSpanClip(const uint8_t* data, size_t size);
// Whether the reason is that of a path description naming no constructor or building step of the path.
bool fuzzIsBezierPathDescriptionError(const std::string& reason);
int fuzzGPXTrack(const uint8_t* data, size_t size);
int fuzzPushPayload(const uint8_t* data, size_t size);
int fuzzLocalNotificationsFile(const uint8_t* data, size_t size);
int fuzzNetService(const uint8_t* data, size_t size);
int fuzzHTMLPage(const uint8_t* data, size_t size);
int fuzzAdNetworkCreative(const uint8_t* data, size_t size);
int fuzzAdvertWaterfall(const uint8_t* data, size_t size);
int fuzzStoreLink(const uint8_t* data, size_t size);
int fuzzUIScript(const uint8_t* data, size_t size);
int fuzzDrawnAdvertSettings(const uint8_t* data, size_t size);
int fuzzKeptFile(const uint8_t* data, size_t size);
