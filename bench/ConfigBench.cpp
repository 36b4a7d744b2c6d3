// Reading and loading the configuration through KAFConfig, against the libraries underneath.
//
// The file is application-sized (about 500 keys, 6 levels deep) and uses inheritance and references
// elsewhere, with both switched on. Reads:
//   - a plain value (no inheritance or reference on its path), cached, against a std::unordered_map
//     lookup of the same path in the same program (goal: at most three times);
//   - a dictionary that inherits through "$_defaultsKeyPath" (printed, no goal).
// Loading: the file read and parsed into the configuration's mutable tree, against libplist's bare
// parse of the same file (goal: at most twice).

#include <plist/plist.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Platform/System/ApplicationHome.h"
#include "support/RatioReporter.h"

namespace {

struct Fixture {
    std::string folder;
    std::string file;
    std::vector<std::string> paths;
    std::vector<Ref<NSString>> pathObjects;
    std::unordered_map<std::string, Id> plain;
    Ref<KAFConfig> config;

    Fixture() {
        char pattern[] = "/tmp/kestrel-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        ApplicationHome::setPath(folder + "/home");

        // Six levels under App.tree: 4 * 4 * 2 * 2 * 2 branches of 2 leaves, about 500 keys.
        auto tree = NSMutableDictionary::dictionary();
        std::mt19937 random(7);
        std::function<void(const Ref<NSMutableDictionary>&, const std::string&, int)> fill =
            [&](const Ref<NSMutableDictionary>& node, const std::string& prefix, int depth) {
                int branches = depth < 2 ? 4 : 2;
                for (int i = 0; i < branches; ++i) {
                    std::string key = (depth == 5 ? "value" : "component") + std::to_string(i);
                    std::string path = prefix + "." + key;
                    if (depth == 5) {
                        Id leaf = ns(static_cast<int>(random() % 1000));
                        node->setObjectForKey(leaf, key);
                        paths.push_back(path);
                        plain.emplace(path, leaf);
                    } else {
                        auto child = NSMutableDictionary::dictionary();
                        node->setObjectForKey(child, key);
                        fill(child, path, depth + 1);
                    }
                }
            };
        fill(tree, "App.tree", 0);
        for (const std::string& path : paths) pathObjects.push_back(ns(path));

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
        auto root = nsdict({{"KAF", nsdict({{"application", nsdict({{"identifier", "$${CFBundleIdentifier}"}})},
                                            {"context", nsdict({{"components", components},
                                                                {"preloadComponents", nsdict({{"enabled", false}})}})}})},
                            {"App", nsdict({{"name", "Kite"}, {"tree", tree}, {"screens", screens}})}});

        std::filesystem::create_directories(folder + "/bundle");
        file = folder + "/bundle/configuration.plist";
        NSPropertyListSerialization::writePropertyListToFile(root, ns(file), NSPropertyListXMLFormat_v1_0, true);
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
    for (const auto& path : f.pathObjects) f.config->objectForKeyPath(path);  // warm the cache
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.config->objectForKeyPath(f.pathObjects[i]));
        if (++i == f.pathObjects.size()) i = 0;
    }
    state.counters["paths"] = static_cast<double>(f.paths.size());
}
BENCHMARK(BM_ConfigCachedPlainRead);

void BM_UnorderedMapRead(benchmark::State& state) {
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        auto it = f.plain.find(f.paths[i]);
        Id copy = it->second;  // the configuration hands back an owning reference; so does this
        benchmark::DoNotOptimize(copy);
        if (++i == f.paths.size()) i = 0;
    }
}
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

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_ConfigCachedPlainRead", "BM_UnorderedMapRead", 3.0},
                       RatioGoal{"BM_ConfigLoad", "BM_LibplistParse", 2.0})
