// The contents of the configuration that the configuration benchmarks read: the tree of
// ConfigurationTree.h, dictionaries that inherit and refer elsewhere, and the framework's components
// with only the configuration and the log enabled.

#include "ConfigBenchContents.h"

#include <string>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"

namespace config_bench {

Ref<NSDictionary> configurationContents(const Ref<NSMutableDictionary>& tree) {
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
    return nsdict({{"KAF", nsdict({{"application", nsdict({{"identifier", "$${CFBundleIdentifier}"}})},
                               {"context", nsdict({{"components", components},
                                                   {"preloadComponents", nsdict({{"enabled", false}})}})}})},
                  {"App", nsdict({{"name", "Kite"}, {"tree", tree}, {"screens", screens}})}});
}

}  // namespace config_bench
