// The configuration that the configuration benchmarks read and load: the contents of ConfigBenchContents.cpp
// written as a property list into a bundle of its own, and the framework's context made from it.

#include "ConfigBenchPrivate.h"

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ConfigBenchContents.h"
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

    Ref<NSDictionary> contents = configurationContents(root);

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
