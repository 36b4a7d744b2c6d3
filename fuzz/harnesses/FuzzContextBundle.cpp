/*
 * Writes a bundle folder under the fuzz folder, once per harness name, holding an Info.plist and a
 * configuration.plist, and makes it the main bundle on every call. The configuration switches
 * every KAF component off with no dependencies and switches config on with references off and nil
 * for missing objects. The caller's settings then replace any component's entry whole. The written
 * path is kept in a static map keyed by name, so later calls with the same name reuse the first
 * call's bundle and ignore their own settings.
 */
#include "fuzz/harnesses/FuzzContextBundle.h"

#include <filesystem>
#include <map>
#include <string>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Platform/Foundation/Foundation.h"
#include "fuzz/FuzzHarnesses.h"

void fuzzUseContextBundle(const char* name, const Ref<NSDictionary>& settings) {
    // An empty path marks a name not yet written; operator[] inserts it empty on first use.
    static std::map<std::string, std::string> written;
    std::string& path = written[name];
    if (path.empty()) {
        const std::string bundle = fuzzFolder() + "/" + name;
        std::filesystem::create_directories(bundle);
        auto off = nsdict({{"enabled", false}, {"dependencies", nsarray({})}});
        auto components = NSMutableDictionary::dictionary();
        for (size_t i = 0; i < KAFComponentCount; ++i) {
            components->setObjectForKey(off,
                                        KAFContext::componentNameAtIndex(static_cast<KAFComponentIndex>(i)));
        }
        components->setObjectForKey(nsdict({{"enabled", true},
                                            {"dependencies", nsarray({})},
                                            {"useDefaultsReferences", false},
                                            {"useInternalReferences", false},
                                            {"returnNilObjects", true}}),
                                    "config");
        for (const auto& [component, value] : *settings) components->setObjectForKey(value, component);
        auto configuration = nsdict(
            {{"KAF",
              nsdict({{"application", nsdict({{"identifier", "org.kestrel.fuzz"}, {"version", "1.2"}})},
                      {"context", nsdict({{"components", components},
                                          {"preloadComponents", nsdict({{"enabled", false}})}})}})}});
        bool done =
            NSPropertyListSerialization::writePropertyListToFile(
                nsdict({{"CFBundleIdentifier", "org.kestrel.fuzz"}}), ns(bundle + "/Info.plist"),
                NSPropertyListXMLFormat_v1_0, true) &&
            NSPropertyListSerialization::writePropertyListToFile(
                configuration, ns(bundle + "/configuration.plist"), NSPropertyListXMLFormat_v1_0, true);
        if (!done) fuzzFailure(name, "the bundle cannot be written");
        path = bundle;
    }
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(path)));
}
