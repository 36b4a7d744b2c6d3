// The configuration that the configuration benchmarks read and load: written as a property list into a
// bundle of its own, with the tree of ConfigurationTree.h, inheritance and references.

#include "ConfigBenchPrivate.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"

namespace config_bench {

Fixture::Fixture() : ConfigurationTree("App.tree") {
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

Fixture::~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

Fixture& fixture() {
    static Fixture f;
    return f;
}

}  // namespace config_bench
