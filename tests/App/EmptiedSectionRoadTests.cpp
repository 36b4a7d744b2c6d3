// The program's main road after the server emptied a section of the configuration. An empty dictionary
// in the check-in answer's configuration takes the whole section away: every setting below it is missing,
// and each reader takes its default (a switch off, a component not made, no animation, advert or sound,
// an empty text or list), or, where the program cannot go on without a value, the shipped one. Whatever
// the server empties, the launch and the road complete.
//
// The table holds sections of each kind of reader; the sweep over every section that the configuration
// ships runs by hand (it takes minutes): KESTREL_EMPTIED_SECTIONS_SWEEP=1 app_tests
// --gtest_filter='EmptiedSectionSweepTest.*'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/App/AppRoad.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/AppServer.h"

namespace {

// What one road with the section at the key path emptied came to: the step that failed ("" when the
// road ran through) and the console's lines.
struct EmptiedRoad {
    std::string failed;
    std::vector<std::string> console;

    bool logged(const std::string& text) const {
        return std::any_of(console.begin(), console.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
};

// The check-in answer of the release answers whose configuration empties the section at the key path.
std::string checkInEmptying(const std::string& keyPath) {
    auto config = NSMutableDictionary::dictionary();
    KDictionaryFastAccessor::accessorWithDictionary(config)->setObjectForKeyPath(NSDictionary::dictionary(), ns(keyPath));
    auto answer = nsdict({{"application", nsdict({{"version", nsdict({{"minimum", "1.0"}, {"maximum", "99.0"}})},
                                                  {"config", config}})}});
    Ref<NSData> data = NSJSONSerialization::dataWithJSONObject(answer);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

// Launches the program against the release answers with the section at the key path emptied, and runs
// the road once.
EmptiedRoad roadWithSectionEmptied(const std::string& keyPath) {
    FrameworkTestEnvironment environment;
    auto console = std::make_shared<std::vector<std::string>>();
    AppServer server;
    AppRoad::useReleaseAnswers(server, [console](const std::string& text) { console->push_back(text); });
    server.writeFile("device/login.json", checkInEmptying(keyPath));

    EmptiedRoad road;
    Ref<UIWindow> window = AppRoad::launch();
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    Ref<KAFDeviceLogin> login = context ? context->deviceLogin() : nullptr;
    if (!login || !login->state()->isEqualToString(KAFDeviceLoginSucceededState)) {
        road.failed = "the check-in";
    } else if (!window) {
        road.failed = "the launch";
    } else {
        road.failed = AppRoad::run(window);
    }
    road.console = *console;
    return road;
}

// Sections of every kind of reader: the log (whose level the program cannot go without), the main
// interface (nor its controller's class), a component's switch (adverts), a component that others depend on
// (files), the application's model, a screen's sound and its recorder, and everything the framework ships.
struct EmptiedSection {
    const char* keyPath;
    // What the console must show.
    std::vector<const char*> logged;
};

void PrintTo(const EmptiedSection& section, std::ostream* out) { *out << section.keyPath; }

class EmptiedSectionRoadTest : public ::testing::TestWithParam<EmptiedSection> {};

TEST_P(EmptiedSectionRoadTest, TheLaunchAndTheRoadComplete) {
    const EmptiedSection& section = GetParam();
    EmptiedRoad road = roadWithSectionEmptied(section.keyPath);
    EXPECT_EQ(road.failed, "");
    for (const char* text : section.logged) EXPECT_TRUE(road.logged(text)) << "the console shows no \"" << text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Sections, EmptiedSectionRoadTest,
    ::testing::Values(
        EmptiedSection{"KAF.context.components.log",
                       {"the merged configuration took away the setting at KAF.context.components.log.logLevel, which "
                        "the program cannot go without; the shipped value is read"}},
        EmptiedSection{"KAF.context.components.view.UI.main",
                       {"the merged configuration took away the setting at KAF.context.components.view.UI.main."
                        "viewController.class, which the program cannot go without; the shipped value is read"}},
        EmptiedSection{"KAF.context.components.advertManager",
                       {"the merged configuration took away the setting at KAF.context.components.advertManager.enabled; "
                        "it reads as nothing"}},
        EmptiedSection{"KAF.context.components.fileManager",
                       {"The component audioManager cannot be made from the merged configuration; it is left off"}},
        EmptiedSection{"App.model.result",
                       {"the merged configuration took away the setting at App.model.result.mood; it reads as nothing"}},
        EmptiedSection{"App.view.mainUI.vexlo",
                       {"the merged configuration took away the setting at App.view.mainUI.vexlo.scanSound; it reads as "
                        "nothing"}},
        EmptiedSection{"App.view.mainUI.voiceRecord", {"The recorder cannot start: on to the result"}},
        EmptiedSection{"KAF",
                       {"the merged configuration took away the setting at KAF.application.version; it reads as nothing"}}),
    [](const ::testing::TestParamInfo<EmptiedSection>& info) {
        std::string name = info.param.keyPath;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// The key paths of the dictionaries of the value, through dictionaries (an array is replaced whole).
void collectSections(const Id& value, const std::string& keyPath, std::vector<std::string>& sections) {
    auto dictionary = as<NSDictionary>(value);
    if (!dictionary) return;
    if (!keyPath.empty()) sections.push_back(keyPath);
    for (const auto& [key, entry] : *dictionary) {
        std::string name = key->description()->utf8();
        collectSections(entry, keyPath.empty() ? name : keyPath + "." + name, sections);
    }
}

TEST(EmptiedSectionSweepTest, EverySectionTheConfigurationShips) {
    if (!std::getenv("KESTREL_EMPTIED_SECTIONS_SWEEP")) {
        GTEST_SKIP() << "the sweep over every shipped section takes minutes; set KESTREL_EMPTIED_SECTIONS_SWEEP=1 to run it";
    }
    std::vector<std::string> sections;
    collectSections(NSDictionary::dictionaryWithContentsOfFile(ns(AppRoad::resources() + "/configuration.plist")), "",
                    sections);
    std::sort(sections.begin(), sections.end());
    ASSERT_FALSE(sections.empty());
    size_t failures = 0;
    for (const std::string& keyPath : sections) {
        std::string failed;
        try {
            failed = roadWithSectionEmptied(keyPath).failed;
        } catch (const std::exception& exception) {
            failed = std::string("raised: ") + exception.what();
        }
        if (!failed.empty()) ++failures;
        EXPECT_EQ(failed, "") << keyPath;
    }
    std::printf("%zu sections emptied, %zu roads failed\n", sections.size(), failures);
}

}  // namespace
