// Reading and loading the configuration through KAFConfig, against the libraries underneath.
//
// The file is application-sized (about 500 keys, 6 levels deep) and uses inheritance and references
// elsewhere, with both switched on. Reads:
//   - a plain value (no inheritance or reference on its path), cached, against a std::unordered_map
//     lookup of the same path in the same program (goal: at most 1.5 times);
//   - a dictionary that inherits through "$_defaultsKeyPath" (printed, no goal).
// Loading: the file read and parsed into the configuration's mutable tree, against libplist's bare
// parse of the same file (goal: at most 1.25 times). Printed too: a method-call log line that the level
// filters out, the cost that every framework method pays.

#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"
#include "support/ConfigurationTree.h"
#include "support/RatioReporter.h"

namespace {

struct Fixture : ConfigurationTree {
    std::string folder;
    std::string file;
    Ref<KAFConfig> config;

    Fixture() : ConfigurationTree("App.tree") {
        char pattern[] = "/tmp/kestrel-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        ApplicationHome::setPath(folder + "/home");

        // Inheritance and references elsewhere in the file.
        auto screens = NSMutableDictionary::dictionary();
        screens->setObjectForKey(nsdict({{"title", "Screen"}, {"colour", "0xFF0000FF"}, {"duration", 0.5},
                                         {"insets", nsdict({{"top", 10}, {"bottom", 10}})}}),
                                 "defaults");
        for (int i = 0; i < 10; ++i) {
            screens->setObjectForKey(nsdict({{"$_defaultsKeyPath", ".defaults"},
                                             {"title", "Screen ${App.name} " + std::to_string(i)},
                                             {"insets", nsdict({{"top", i}})}}),
                                     "screen" + std::to_string(i));
        }
        auto components = NSMutableDictionary::dictionary();
        for (size_t i = 0; i < KAFComponentCount; ++i) {
            components->setObjectForKey(nsdict({{"enabled", false}, {"dependencies", nsarray({})}}),
                                        KAFContext::componentNameAtIndex(static_cast<KAFComponentIndex>(i)));
        }
        components->setObjectForKey(
            nsdict({{"enabled", true}, {"useDefaultsReferences", true}, {"useInternalReferences", true},
                    {"returnNilObjects", false}}),
            "config");
        // The log writes level 4 and below: method calls (level 5) are filtered out.
        components->setObjectForKey(
            nsdict({{"enabled", true}, {"dependencies", nsarray({})}, {"logLevel", 4},
                    {"objectClasses", nsdict({{"enabled", nsarray({"NSObject"})}})},
                    {"clients", nsdict({{"NSLog", nsdict({{"enabled", true}})},
                                        {"asl", nsdict({{"enabled", false}})}})}}),
            "log");
        auto contents = nsdict({{"KAF", nsdict({{"application", nsdict({{"identifier", "$${CFBundleIdentifier}"}})},
                                            {"context", nsdict({{"components", components},
                                                                {"preloadComponents", nsdict({{"enabled", false}})}})}})},
                            {"App", nsdict({{"name", "Kite"}, {"tree", root}, {"screens", screens}})}});

        std::filesystem::create_directories(folder + "/bundle");
        file = folder + "/bundle/configuration.plist";
        NSPropertyListSerialization::writePropertyListToFile(contents, ns(file), NSPropertyListXMLFormat_v1_0, true);
        NSPropertyListSerialization::writePropertyListToFile(nsdict({{"CFBundleIdentifier", "org.kestrel.bench"}}),
                                                             ns(folder + "/bundle/Info.plist"),
                                                             NSPropertyListXMLFormat_v1_0, true);
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(folder + "/bundle")));
        config = KAFContext::sharedContext()->config();
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ConfigCachedPlainRead(benchmark::State& state) {
    Fixture& f = fixture();
    readEveryPath(state, f, [&](const Ref<NSString>& path) { return f.config->objectForKeyPath(path); });
}
BENCHMARK(BM_ConfigCachedPlainRead);

void BM_UnorderedMapRead(benchmark::State& state) { readEveryPathFromMap(state, fixture()); }
BENCHMARK(BM_UnorderedMapRead);

void BM_ConfigDefaultsRead(benchmark::State& state) {
    Fixture& f = fixture();
    Ref<NSString> path = ns("App.screens.screen3");
    for (auto _ : state) benchmark::DoNotOptimize(f.config->objectForKeyPath(path));
}
BENCHMARK(BM_ConfigDefaultsRead);

void BM_ConfigLoad(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.config->fileDictionary());
}
BENCHMARK(BM_ConfigLoad);

void BM_FilteredMethodCallLog(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) KAFLogMethodCall(f.config.get(), "objectForKeyPath:");
}
BENCHMARK(BM_FilteredMethodCallLog);

void BM_LibplistParse(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::ifstream in(f.file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string data = bytes.str();
        plist_t root = nullptr;
        plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}
BENCHMARK(BM_LibplistParse);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_ConfigCachedPlainRead", "BM_UnorderedMapRead", 1.5},
                       RatioGoal{"BM_ConfigLoad", "BM_LibplistParse", 1.25})
