/*
 * Exercises the application context's components through the shared framework fixture. Each test
 * builds a configuration with the fixture's helpers, starts the context, and then checks which
 * components the accessors make, when they raise, and what the console recorded. Several tests
 * merge a second configuration after start. A component that cannot be made from the merged values
 * is left off with one log line, while a fault already in the shipped configuration still raises.
 * Table-driven tests reset the shared context, console and configuration before each case so that
 * no case sees state left by the one before.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/AudioManager/KAFAudioManager.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/TimerManager/KAFTimerManager.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

// Adds nothing to the log; it exists only so a test can make it the log's active class and see
// log() return an instance of it.
class TestLogSubclass : public KAFLog {
    K_CLASS(TestLogSubclass, KAFLog)

protected:
    // Protected, so the test never builds one itself; the instance checked in ActiveClasses comes
    // from the context.
    TestLogSubclass() = default;
};
K_DEFINE_CLASS(TestLogSubclass)

// A timer manager that counts its initialisations and its instances alive, and whose initialisation
// raises when its section's "raiseOnInitialize" reads YES.
class CountingTimerManager : public KAFTimerManager {
    K_CLASS(CountingTimerManager, KAFTimerManager)

public:
    // Reset to zero before each case of the table test, then compared with the count that case
    // expects.
    static inline int initialisations = 0;
    // Rises in the constructor and falls in the destructor, so a value of zero after a case means
    // no instance is still held anywhere.
    static inline int alive = 0;

    // The count rises before the base initialisation and before the possible raise, so an
    // initialisation that raises is still counted once.
    void initWithContext(const Ref<KAFContext>& context) override {
        ++initialisations;
        KAFTimerManager::initWithContext(context);
        const Ref<NSString> raiseKeyPath = ns("KAF.context.components.timerManager.raiseOnInitialize");
        Ref<KAFConfig> config = context->config();
        // Presence is checked before the BOOL read, so a section without the key never raises.
        if (config->hasObjectForKeyPath(raiseKeyPath) && config->BOOLForKeyPath(raiseKeyPath)) {
            KLogicException::exceptionWithReason(ns("The timer manager cannot start"), nullptr).raise();
        }
    }
    ~CountingTimerManager() override { --alive; }

protected:
    CountingTimerManager() { ++alive; }
};
K_DEFINE_CLASS(CountingTimerManager)

class TestContext : public KAFContext {
    K_CONTEXT_CLASS(TestContext, KAFContext)

protected:
    TestContext() = default;
};
K_DEFINE_CLASS(TestContext)

using KAFContextTest = FrameworkTest;

// The log ships disabled, so log() answers nil, and asking again changes nothing. After the merge
// switches it on, the same accessor makes it, returns that instance on later calls and binds it to
// this context.
TEST_F(KAFContextTest, ADisabledComponentIsNilUntilItsSwitchReadsYes) {
    Ref<KAFContext> context = start();
    EXPECT_EQ(context->log(), nullptr);
    EXPECT_EQ(context->log(), nullptr);
    // The merge happens after start, which shows that the switch is read when the accessor runs,
    // not when the context starts.
    context->config()->mergeWithConfigInDictionary(nsdict(
        {{"KAF", nsdict({{"context", nsdict({{"components", nsdict({{"log", nsdict({{"enabled", true}})}})}})}})}}));
    Ref<KAFLog> log = context->log();
    ASSERT_TRUE(log);
    EXPECT_EQ(context->log(), log);
    EXPECT_EQ(log->context(), context);
}

// The configuration component is made even though its own switch reads NO.
TEST_F(KAFContextTest, TheConfigurationIsMadeWithoutItsSwitch) {
    set("KAF.context.components.config.enabled", ns(false));
    EXPECT_TRUE(start()->config());
}

// The file manager is off in the base configuration, so the timer manager's declared dependency
// fails. The raise names both components, and no timer manager is left behind.
TEST_F(KAFContextTest, ADependencyThatIsOffRaisesAndMakesNothing) {
    enable("timerManager");
    set("KAF.context.components.timerManager.dependencies", nsarray({"fileManager"}));
    Ref<KAFContext> context = start();
    try {
        context->timerManager();
        FAIL();
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reasonText(), "Component timerManager requires component fileManager to be enabled");
    }
    EXPECT_EQ(context->existingComponent(KAFComponentTimerManager), nullptr);
    // Written directly rather than merged, so the dependency fault is no longer one the merge
    // caused.
    context->config()->setObjectForKeyPath(ns(true), ns("KAF.context.components.fileManager.enabled"));
    EXPECT_TRUE(context->timerManager());
    // Only the dependency's switch is checked: the timer manager is made, yet the file manager
    // itself still is not.
    EXPECT_EQ(context->existingComponent(KAFComponentFileManager), nullptr);
}

// A component that cannot be made from what the server merged is left off with a log line, once; the
// launch goes on. The server switched it on where it ships off, without what it needs, or switched off a
// component that it depends on by emptying that component's settings.
TEST_F(KAFContextTest, AComponentThatTheMergeLeftWithoutWhatItNeedsIsLeftOff) {
    // In the first case the merge switches on a component that ships off and gives it a dependency
    // that is off. In the second, both components ship on, and the merge replaces the file
    // manager's section with an empty one, removing its enabled switch.
    const struct {
        const char* name;
        bool shippedOn;
        Ref<NSDictionary> remoteComponents;
    } cases[] = {
        {"switched on", false,
         nsdict({{"timerManager", nsdict({{"enabled", true}, {"dependencies", nsarray({"fileManager"})}})}})},
        {"a dependency emptied", true, nsdict({{"fileManager", nsdict({})}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shared context, console and configuration are reset so each case starts from the
        // base configuration.
        KAFContext::resetSharedContext();
        console.clear();
        configuration = baseConfiguration();
        if (c.shippedOn) {
            enable("timerManager");
            enable("fileManager");
            set("KAF.context.components.timerManager.dependencies", nsarray({"fileManager"}));
        }
        Ref<KAFContext> context = start();
        context->config()->mergeWithConfigInDictionary(
            nsdict({{"KAF", nsdict({{"context", nsdict({{"components", c.remoteComponents}})}})}}));
        EXPECT_EQ(context->timerManager(), nullptr);
        // Asked twice, while the count below expects exactly one matching line, so the second call
        // neither retries nor logs again.
        EXPECT_EQ(context->timerManager(), nullptr);
        EXPECT_EQ(std::count_if(console.begin(), console.end(), [](const std::string& line) {
                      return line.find("The component timerManager cannot be made from the merged configuration; it "
                                       "is left off") != std::string::npos;
                  }),
                  1);
    }
}

// Only what a merged value caused leaves a component off: its switches read from the shipped configuration
// tell. A fault of the shipped configuration raises as ever, whatever harmless key the merge changed beside
// it; the merged sections stay in place, and nothing is made.
TEST_F(KAFContextTest, OnlyAFaultThatTheMergeBroughtLeavesAComponentOff) {
    // A harmless key the merge writes, read back afterwards to show that the merged sections are
    // kept whichever way the case ends.
    const Ref<NSString> remoteKeyPath = ns("KAF.context.components.timerManager.note");
    // In the first case the shipped dependency is already off, and the merge adds only a note, so
    // the fault is the shipped one. In the second, nothing ships in the dependencies, and the
    // merged dependency brings the fault.
    const struct {
        const char* name;
        Ref<NSArray> shippedDependencies;
        Ref<NSDictionary> remoteTimerManager;
        bool raises;
    } cases[] = {
        {"a harmless key beside a shipped fault", nsarray({"fileManager"}), nsdict({{"note", "harmless"}}), true},
        {"a merged dependency on a component that is off", nsarray({}),
         nsdict({{"note", "harmless"}, {"dependencies", nsarray({"fileManager"})}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAFContext::resetSharedContext();
        console.clear();
        configuration = baseConfiguration();
        enable("timerManager");
        set("KAF.context.components.timerManager.dependencies", c.shippedDependencies);
        Ref<KAFContext> context = start();
        context->config()->mergeWithConfigInDictionary(nsdict(
            {{"KAF", nsdict({{"context", nsdict({{"components", nsdict({{"timerManager", c.remoteTimerManager}})}})}})}}));
        // A shipped fault raises with no log line; a merged fault yields nil with exactly one log
        // line.
        if (c.raises) {
            try {
                context->timerManager();
                ADD_FAILURE() << "no exception";
            } catch (const KLogicException& e) {
                EXPECT_EQ(e.reasonText(), "Component timerManager requires component fileManager to be enabled");
            }
        } else {
            EXPECT_EQ(context->timerManager(), nullptr);
        }
        EXPECT_EQ(std::count_if(console.begin(), console.end(), [](const std::string& line) {
                      return line.find("The component timerManager cannot be made from the merged configuration; it "
                                       "is left off") != std::string::npos;
                  }),
                  c.raises ? 0 : 1);
        EXPECT_TRUE(context->config()->objectForKeyPath(remoteKeyPath)->isEqual(ns("harmless")));
        // Nil in the first case, whose merge brings no dependencies; the expected value then falls
        // back to the shipped array.
        Id mergedDependencies = c.remoteTimerManager->objectForKey("dependencies");
        EXPECT_TRUE(context->config()->objectForKeyPath(ns("KAF.context.components.timerManager.dependencies"))
                        ->isEqual(mergedDependencies ? mergedDependencies : c.shippedDependencies));
        // In both cases the file manager is never made as a side effect.
        EXPECT_EQ(context->existingComponent(KAFComponentFileManager), nullptr);
    }
}

// Whose fault it is that a component cannot be made is told without making it: a component that the
// merge left off was never initialised and did nothing (the audio session stays as it was). One whose own
// initialisation raised was initialised that once: left off where the merge changed its sections, raised
// where it did not.
TEST_F(KAFContextTest, AComponentLeftOffIsNeverMadeToTellWhoseFaultItIs) {
    // The initialisations field counts calls on the counting timer manager only, so the audio
    // manager case expects zero. A merged raiseOnInitialize leaves the component off after one
    // initialisation. A shipped one raises, because the merge touched only an unrelated section.
    const struct {
        const char* name;
        KAFComponentIndex component;
        bool shippedRaiseOnInitialize;
        Ref<NSDictionary> remoteComponents;
        int initialisations;  // of the counting timer manager
        bool raises;
    } cases[] = {
        {"a dependency emptied", KAFComponentTimerManager, false, nsdict({{"fileManager", nsdict({})}}), 0, false},
        {"the audio session's, a dependency emptied", KAFComponentAudioManager, false,
         nsdict({{"fileManager", nsdict({})}}), 0, false},
        {"the initialisation raises from a merged setting", KAFComponentTimerManager, false,
         nsdict({{"timerManager", nsdict({{"raiseOnInitialize", true}})}}), 1, false},
        {"the initialisation raises from the shipped settings", KAFComponentTimerManager, true,
         nsdict({{"userDefaultsManager", nsdict({{"note", "harmless"}})}}), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAFContext::resetSharedContext();
        // The audio session singleton is reset too, so its activity and category reflect only this
        // case.
        AVAudioSession::resetSharedInstance();
        CountingTimerManager::initialisations = 0;
        console.clear();
        configuration = baseConfiguration();
        // The component's configuration name drives its switch key, its dependency key and the
        // expected log line.
        const std::string name = KAFContext::componentNameAtIndex(c.component)->utf8();
        enable(name);
        enable("fileManager");
        set("KAF.context.components." + name + ".dependencies", nsarray({"fileManager"}));
        set("KAF.context.components.timerManager.raiseOnInitialize", ns(c.shippedRaiseOnInitialize));
        set("KAF.context.components.audioManager.session.setActiveOnInitialize", ns(true));
        set("KAF.context.components.audioManager.session.category", AVAudioSessionCategoryPlayAndRecord);
        set("KAF.context.components.audioManager.session.overrideAudioRouteToSpeaker", ns(false));
        Ref<KAFContext> context = start();
        // Swapped in after start and before any access, so every timer manager made in this case
        // is a counting one.
        context->setActiveClassForComponent(CountingTimerManager::classObject(), ns("timerManager"));
        const Ref<AVAudioSession> session = AVAudioSession::sharedInstance();
        // Captured before the merge so any category change made during the failed access would
        // show.
        const Ref<NSString> category = session->category();
        context->config()->mergeWithConfigInDictionary(
            nsdict({{"KAF", nsdict({{"context", nsdict({{"components", c.remoteComponents}})}})}}));
        if (c.raises) {
            EXPECT_THROW(context->component(c.component), KLogicException);
        } else {
            EXPECT_EQ(context->component(c.component), nullptr);
            EXPECT_EQ(context->component(c.component), nullptr);
        }
        EXPECT_EQ(CountingTimerManager::initialisations, c.initialisations);
        // Even where the initialisation ran, the instance was not kept.
        EXPECT_EQ(CountingTimerManager::alive, 0);
        EXPECT_FALSE(session->isActive());
        EXPECT_TRUE(session->category()->isEqual(category));
        EXPECT_EQ(context->existingComponent(KAFComponentFileManager), nullptr);
        EXPECT_EQ(std::count_if(console.begin(), console.end(), [&](const std::string& line) {
                      return line.find("The component " + name + " cannot be made from the merged configuration; it "
                                                                 "is left off") != std::string::npos;
                  }),
                  c.raises ? 0 : 1);
    }
}

// The log is enabled so log() can make an instance of the replaced class.
TEST_F(KAFContextTest, ActiveClasses) {
    enable("log");
    Ref<KAFContext> context = start();
    // A class outside the component's family, or a name outside the table, changes nothing.
    EXPECT_THROW(context->setActiveClassForComponent(KAFConfig::classObject(), ns("log")), KInvalidArgumentException);
    EXPECT_THROW(context->setActiveClassForComponent(KAFLog::classObject(), ns("noSuchComponent")),
                 KInvalidArgumentException);
    // The rejected calls left the default class in place.
    EXPECT_EQ(context->activeClassForComponent(ns("log")), KAFLog::classObject());

    context->setActiveClassForComponent(TestLogSubclass::classObject(), ns("log"));
    EXPECT_TRUE(context->log()->isMemberOfClass(TestLogSubclass::classObject()));

    // For an unknown name the reason text is expected to carry the key path under
    // _componentClasses.active that failed; the stream prints the text if it does not.
    try {
        context->activeClassForComponent(ns("noSuchComponent"));
        FAIL();
    } catch (const KInvalidArgumentException& e) {
        EXPECT_NE(e.reasonText().find("_componentClasses.active.noSuchComponent"), std::string::npos) << e.reasonText();
    }
}

// The component is switched on, yet nil comes back rather than a raise because its class is
// absent.
TEST_F(KAFContextTest, AComponentWhoseClassIsNotInTheProgramIsNotMade) {
    enable("advertManager");
    EXPECT_EQ(start()->component(KAFComponentAdvertManager), nullptr);
}

TEST_F(KAFContextTest, AllThreeConfigurationFlagsMustBePresent) {
    // Despite the variable's name, this is the configuration component's own section, holding its
    // flags.
    auto components = as<NSMutableDictionary>(objectForKeyPath(configuration, ns("KAF.context.components.config")));
    components->removeObjectForKey("returnNilObjects");
    // Removing just one of the flags makes start raise.
    EXPECT_THROW(start(), KInvalidArgumentException);
}

// The log is switched on at a high level with an NSLog client so that the report of the unknown
// name reaches the console.
TEST_F(KAFContextTest, PreloadAtInitMakesTheYesEntriesAndReportsUnknownNames) {
    enable("appLifecycle");
    enable("fileManager");
    enable("timerManager");
    enable("log");
    set("KAF.context.components.log.logLevel", ns(7));
    set("KAF.context.components.log.objectClasses.enabled", nsarray({"NSObject"}));
    set("KAF.context.components.log.clients.NSLog.enabled", ns(true));
    set("KAF.context.components.log.clients.asl.enabled", ns(false));
    set("KAF.context.preloadComponents", nsdict({{"enabled", true},
                                                 {"occasions", nsdict({{"init", true}, {"deviceLoginDidEnd", false}})},
                                                 {"components", nsdict({{"appLifecycle", true},
                                                                        {"timerManager", false},
                                                                        {"fileManager", "YES"},
                                                                        {"notAnAccessor", true},
                                                                        {"backgroundSerialDispatchQueue", true}})}}));
    Ref<KAFContext> context = start();
    // The string "YES" is accepted like a true value, while a false entry is skipped even though
    // its component is enabled.
    EXPECT_TRUE(context->existingComponent(KAFComponentAppLifecycle));
    EXPECT_TRUE(context->existingComponent(KAFComponentFileManager));
    EXPECT_FALSE(context->existingComponent(KAFComponentTimerManager));
    EXPECT_EQ(context->backgroundSerialDispatchQueue()->label(), "org.kestrel.test.background.serial");
    EXPECT_EQ(context->backgroundConcurrentDispatchQueue()->label(), "org.kestrel.test.background.concurrent");
    bool reported = false;
    // The whole console is scanned because the report's position among other log lines is not
    // fixed.
    for (const auto& line : console) reported = reported || line.find("notAnAccessor") != std::string::npos;
    EXPECT_TRUE(reported);
}

// The file manager's initialisation asks for the shared context while the context is still being
// built; the checks show it gets that same context.
TEST_F(KAFContextTest, APreloadedComponentThatAsksForTheSharedContextGetsTheOneBeingMade) {
    // The file manager logs its creation through the log functions, which ask for the shared context.
    enable("fileManager");
    enable("log");
    set("KAF.context.components.log.logLevel", ns(7));
    set("KAF.context.components.log.objectClasses.enabled", nsarray({"KAFFileManager"}));
    set("KAF.context.components.log.clients.NSLog.enabled", ns(true));
    set("KAF.context.components.log.clients.asl.enabled", ns(false));
    set("KAF.context.preloadComponents", nsdict({{"enabled", true},
                                                 {"occasions", nsdict({{"init", true}, {"deviceLoginDidEnd", false}})},
                                                 {"components", nsdict({{"fileManager", true}})}}));
    Ref<KAFContext> context = start();
    ASSERT_TRUE(context->existingComponent(KAFComponentFileManager));
    EXPECT_EQ(KAFContext::existingSharedContext(), context);
    ASSERT_FALSE(console.empty());
    // The file manager's creation line comes first, so it was logged during the preload through
    // the context being made.
    EXPECT_EQ(console[0], "/KAFFileManager/initWithContext: #method #KAFFileManager #org.kestrel.test");
    // The log made during that preload is bound to the same context.
    EXPECT_EQ(context->existingComponent(KAFComponentLog)->context(), context);
}

// Preloading at init is off, so nothing is made until the device login ends.
TEST_F(KAFContextTest, DeviceLoginEndRunsThePreloadAgain) {
    enable("appLifecycle");
    enable("timerManager");
    set("KAF.context.preloadComponents", nsdict({{"enabled", true},
                                                 {"occasions", nsdict({{"init", false}, {"deviceLoginDidEnd", true}})},
                                                 {"components", nsdict({{"appLifecycle", true}, {"timerManager", true}})}}));
    Ref<KAFContext> context = start();
    EXPECT_FALSE(context->existingComponent(KAFComponentAppLifecycle));
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, nullptr);
    Ref<KAFContextComponent> lifecycle = context->existingComponent(KAFComponentAppLifecycle);
    EXPECT_TRUE(lifecycle);
    EXPECT_TRUE(context->existingComponent(KAFComponentTimerManager));
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, nullptr);
    // A second notification reuses the existing instance rather than making a new one.
    EXPECT_EQ(context->existingComponent(KAFComponentAppLifecycle), lifecycle);
    // Switched off at that moment: nothing happens.
    context->config()->setObjectForKeyPath(ns(false), ns("KAF.context.preloadComponents.enabled"));
    context->config()->setObjectForKeyPath(ns(true), ns("KAF.context.components.fileManager.enabled"));
    context->config()->setObjectForKeyPath(nsdict({{"fileManager", true}}),
                                           ns("KAF.context.preloadComponents.components"));
    // The preload switch reads NO at the moment of the notification, so the newly listed file
    // manager is not made.
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, nullptr);
    EXPECT_FALSE(context->existingComponent(KAFComponentFileManager));
}

// The context answers the platform singletons as they are, but its notification center is its own
// and stays the same across calls.
TEST_F(KAFContextTest, OneSharedContextThroughEverySubclass) {
    Ref<KAFContext> context = start();
    EXPECT_EQ(KAFContext::sharedContext(), context);
    EXPECT_TRUE(context->isMemberOfClass(KAFContext::classObject()));
    EXPECT_EQ(context->sharedApplication(), UIApplication::sharedApplication());
    EXPECT_EQ(context->mainBundle()->bundlePath()->utf8(), bundlePath);
    EXPECT_EQ(context->currentLocale(), NSLocale::currentLocale());
    EXPECT_EQ(context->currentDevice(), UIDevice::currentDevice());
    EXPECT_NE(context->notificationCenter(), NSNotificationCenter::defaultCenter());
    EXPECT_EQ(context->notificationCenter(), context->notificationCenter());
}

// The shared context is asked for directly here, without start(), so the bundle is written first.
TEST_F(KAFContextTest, TheSharedContextIsOfTheClassFirstAskedThrough) {
    writeBundle();
    // Asked first through a subclass: an instance of the subclass, answered through every class.
    Ref<KAFContext> context = TestContext::sharedContext();
    EXPECT_TRUE(context->isMemberOfClass(TestContext::classObject()));
    EXPECT_EQ(KAFContext::sharedContext(), context);
    EXPECT_EQ(TestContext::sharedContext(), context);

    // Asked first through KAFContext: a KAFContext, also for later callers that ask through the subclass.
    KAFContext::resetSharedContext();
    context = KAFContext::sharedContext();
    EXPECT_TRUE(context->isMemberOfClass(KAFContext::classObject()));
    EXPECT_EQ(TestContext::sharedContext(), context);
}

}  // namespace
