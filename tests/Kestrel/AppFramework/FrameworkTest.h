#pragma once
// A test of the framework: the framework's test environment (virtual clock, a fresh home, every shared
// platform object new, no shared context), a bundle folder whose Info.plist and configuration.plist the
// test fills before start() makes the shared context, and the console's lines and the system log's
// messages recorded.

#include <filesystem>
#include <string>
#include <vector>

#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/System/SystemLog.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

class RecordingSystemLog : public SystemLogSink {
public:
    void write(const SystemLogRecord& record) override { records.push_back(record); }
    std::vector<SystemLogRecord> records;
};

class FrameworkTest : public EnvironmentTest<FrameworkTestEnvironment> {
protected:
    void SetUp() override {
        // The output keeps the lines until the environment restores it, after the context is released.
        NSLogSetOutput([lines = consoleLines](const std::string& text) { lines->push_back(text); });
        SystemLogSetSink(systemLog);
        bundlePath = home.root() + "/bundle";
        std::filesystem::create_directories(bundlePath);
        info = nsdict({{"CFBundleName", "Kite"}, {"CFBundleIdentifier", "org.kestrel.test"}, {"CFBundleVersion", "2.5"}});
        configuration = baseConfiguration();
    }

    // An animation description that lets its duration pass on the layer it is given.
    static Ref<NSDictionary> waiting(double seconds) {
        return nsdict({{"class", "KSingleLayerNoAnimation"}, {"options", nsdict({{"KAnimationDurationOption", seconds}})}});
    }
    // The view component's interfaces: the basic launch interface (shown and hidden in 0.5 s, a
    // "Loading" text) and the basic main interface (shown in 0.25 s) with the controller class.
    static Ref<NSDictionary> launchAndMainUI(const char* mainControllerClass) {
        return nsdict({{"skipLaunch", false},
                       {"launch", nsdict({{"class", "KAFViewUILaunchBasic"},
                                          {"showAnimation", waiting(0.5)},
                                          {"hideAnimation", waiting(0.5)},
                                          {"viewController",
                                           nsdict({{"centerImageView", nsdict({{"image", "none.png"}})},
                                                   {"informationLabel", nsdict({{"text", "Loading"}})}})}})},
                       {"main", nsdict({{"class", "KAFViewUIMainBasic"},
                                        {"showAnimation", waiting(0.25)},
                                        {"viewController", nsdict({{"class", mainControllerClass}})}})}});
    }

    // Every component off, without dependencies; the configuration's three flags off; no preload; the
    // log (once switched on) writes every line of every object to the console only.
    static Ref<NSMutableDictionary> baseConfiguration() {
        auto components = NSMutableDictionary::dictionary();
        for (size_t i = 0; i < KAFComponentCount; ++i) {
            components->setObjectForKey(nsdict({{"enabled", false}, {"dependencies", nsarray({})}}),
                                        KAFContext::componentNameAtIndex(static_cast<KAFComponentIndex>(i)));
        }
        auto configuration = nsdict({{"KAF", nsdict({{"application", nsdict({{"identifier", "org.kestrel.test"}})},
                                                     {"context", nsdict({{"components", components},
                                                                         {"preloadComponents",
                                                                          nsdict({{"enabled", false}})}})}})}});
        auto accessor = KDictionaryFastAccessor::accessorWithDictionary(configuration);
        for (const char* flag : {"useDefaultsReferences", "useInternalReferences", "returnNilObjects"}) {
            accessor->setObjectForKeyPath(ns(false), ns(std::string("KAF.context.components.config.") + flag));
        }
        accessor->setObjectForKeyPath(ns(7), ns("KAF.context.components.log.logLevel"));
        accessor->setObjectForKeyPath(nsarray({"NSObject"}), ns("KAF.context.components.log.objectClasses.enabled"));
        accessor->setObjectForKeyPath(ns(true), ns("KAF.context.components.log.clients.NSLog.enabled"));
        accessor->setObjectForKeyPath(ns(false), ns("KAF.context.components.log.clients.asl.enabled"));
        accessor->setObjectForKeyPath(ns(false), ns("KAF.context.components.log.clients.asl.logFile.enabled"));
        return configuration;
    }

    // Sets a value of the configuration that start() writes.
    void set(const std::string& keyPath, const Id& value) {
        KDictionaryFastAccessor::accessorWithDictionary(configuration)->setObjectForKeyPath(value, ns(keyPath));
    }
    void enable(const std::string& component, bool enabled = true) {
        set("KAF.context.components." + component + ".enabled", ns(enabled));
    }

    // Writes the bundle and makes it the main bundle (without making the context).
    void writeBundle() {
        if (info) NSPropertyListSerialization::writePropertyListToFile(info, ns(bundlePath + "/Info.plist"),
                                                                       NSPropertyListXMLFormat_v1_0, true);
        if (configuration) {
            NSPropertyListSerialization::writePropertyListToFile(
                configuration, ns(bundlePath + "/configuration.plist"), NSPropertyListXMLFormat_v1_0, true);
        }
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(bundlePath)));
    }

    // Writes the bundle and makes the shared context.
    Ref<KAFContext> start() {
        writeBundle();
        return KAFContext::sharedContext();
    }

    // Records the names of the notifications posted on the centre.
    void record(const Ref<NSNotificationCenter>& center, std::vector<Ref<NSNotification>>& into) {
        center->addObserver(observer_, [&into](const Ref<NSNotification>& n) { into.push_back(n); }, nullptr, nullptr);
    }

    const TemporaryHome& home = environment.home();
    std::string bundlePath;
    Ref<NSMutableDictionary> info;
    Ref<NSMutableDictionary> configuration;
    std::shared_ptr<std::vector<std::string>> consoleLines = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& console = *consoleLines;
    std::shared_ptr<RecordingSystemLog> systemLog = std::make_shared<RecordingSystemLog>();

private:
    Id observer_ = NSMutableDictionary::dictionary();
};
