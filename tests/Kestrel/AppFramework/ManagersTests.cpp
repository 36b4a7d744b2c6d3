/*
 * Tests for the file, timer and user-defaults manager components, each enabled and started through
 * the FrameworkTest context, with paths checked against the test's home and root folders. Three
 * helper classes feed them. ManagersTestDeviceLogin is a device login whose notifications the test
 * posts itself. TimerTarget records each selector it receives in calls. RefusingFileManager fails
 * to remove any item named "kept", and reaches the file component through
 * RefusingFileManagerComponent once that class is made active. Timer tests move time with
 * advance(), and file tests inspect the disk with std::filesystem.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"
#include "Kestrel/AppFramework/TimerManager/KAFTimerManager.h"
#include "Kestrel/AppFramework/UserDefaultsManager/KAFUserDefaultsManager.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

// Takes the device login's place in the component table (its own class is not part of this program).
// A device login of the family that never checks in by itself: the test sets its state.
class ManagersTestDeviceLogin : public KAFDeviceLogin {
    // initWithContext below calls KAFContextComponent's version directly and bypasses
    // KAFDeviceLogin's, so only the generic component setup runs for this class.
    K_CLASS(ManagersTestDeviceLogin, KAFDeviceLogin)
    void initWithContext(const Ref<KAFContext>& context) override { KAFContextComponent::initWithContext(context); }

protected:
    ManagersTestDeviceLogin() = default;
};
K_DEFINE_CLASS(ManagersTestDeviceLogin)

// A target of timer calls, by selector.
class TimerTarget : public NSObject {
    K_CLASS(TimerTarget, NSObject)
    static void registerMethods() {
        // "tick" ignores its argument and records only its own name.
        classObject()->addMethod("tick", [](NSObject& receiver, const Id&) {
            static_cast<TimerTarget&>(receiver).calls.push_back("tick");
            return Id();
        });
        classObject()->addMethod("say:", [](NSObject& receiver, const Id& argument) {
            // "say:" records the description of its one argument, for example "hello" from the
            // array {"hello"}.
            static_cast<TimerTarget&>(receiver).calls.push_back(argument->description()->utf8());
            return Id();
        });
        // Registered with the vector form, so the method gets every argument at once. Arguments
        // are joined with single spaces and a nil one is written as "nil", so {"hi"} padded to
        // three gives "hi nil nil".
        classObject()->addMethodWithArguments("say:to:from:", [](NSObject& receiver, const std::vector<Id>& arguments) {
            std::string text;
            // The separator is added only once text is non-empty, so none goes before the first
            // argument.
            for (const Id& argument : arguments) text += (text.empty() ? "" : " ") + (argument ? argument->description()->utf8() : "nil");
            static_cast<TimerTarget&>(receiver).calls.push_back(text);
            return Id();
        });
        classObject()->addMethod("again", [](NSObject& receiver, const Id&) {
            auto& target = static_cast<TimerTarget&>(receiver);
            target.calls.push_back("again");
            // Reschedules itself under the same identifier "same" from inside its own firing, but
            // only while fewer than three calls are recorded. At sizes 1 and 2 it schedules again,
            // and at 3 it stops, giving exactly three calls.
            if (target.calls.size() < 3) {
                target.manager->performSelectorOnTargetAfterDelayTimerID("again", target.self(), 1, ns("same"));
            }
            return Id();
        });
    }
    // Selector results in firing order, compared whole by the timer tests.
    std::vector<std::string> calls;
    // Set by the timer fixture's SetUp so "again" can reach the manager, and cleared in its
    // TearDown.
    Ref<KAFTimerManager> manager;

protected:
    TimerTarget() = default;
};
K_DEFINE_CLASS(TimerTarget)

// A platform file manager that refuses to remove items named "kept", as one without the rights would,
// whoever runs the tests.
class RefusingFileManager : public NSFileManager {
    K_CLASS(RefusingFileManager, NSFileManager)
    bool removeItemAtURL(const Ref<NSURL>& url, Ref<NSError>* error) const override {
        // Only the last path component is compared, so a folder named "kept" is refused wherever
        // it sits, and its contents stay because the folder itself is never removed.
        if (url && url->lastPathComponent()->isEqualToString(ns("kept"))) {
            // The error is filled only when the caller passes a pointer, and always with
            // NSFileWriteNoPermissionError, which the tests check.
            if (error) *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileWriteNoPermissionError, nullptr);
            return false;
        }
        // Every other item goes to the platform's own removal.
        return NSFileManager::removeItemAtURL(url, error);
    }

protected:
    RefusingFileManager() = default;
};
K_DEFINE_CLASS(RefusingFileManager)

class RefusingFileManagerComponent : public KAFFileManager {
    K_CLASS(RefusingFileManagerComponent, KAFFileManager)
    Ref<NSFileManager> systemFileManager() override { return make<RefusingFileManager>(); }

protected:
    RefusingFileManagerComponent() = default;
};
K_DEFINE_CLASS(RefusingFileManagerComponent)

using KAFFileManagerTest = FrameworkTest;

TEST_F(KAFFileManagerTest, StandardFoldersAreTheHomesAndTemporaryFilesAreNew) {
    enable("fileManager");
    Ref<KAFFileManager> files = start()->fileManager();
    EXPECT_EQ(files->documentDirectoryURL()->path()->utf8(), home.home() + "/Documents");
    EXPECT_EQ(files->documentInboxDirectoryURL()->path()->utf8(), home.home() + "/Documents/Inbox");
    EXPECT_EQ(files->libraryDirectoryURL()->path()->utf8(), home.home() + "/Library");
    EXPECT_EQ(files->cachesDirectoryURL()->path()->utf8(), home.home() + "/Library/Caches");
    EXPECT_EQ(files->temporaryDirectoryURL()->path()->utf8(), home.home() + "/tmp");
    EXPECT_EQ(files->temporaryFileURLWithBasename(ns("a.caf"))->path()->utf8(), home.home() + "/tmp/a.caf");

    // Each call gives a different URL whose file already exists on disk as a regular file.
    Ref<NSURL> first = files->tempfileURL();
    Ref<NSURL> second = files->tempfileURL();
    EXPECT_FALSE(first->isEqual(second));
    for (const auto& url : {first, second}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(url->path()->utf8()));
        EXPECT_TRUE(url->lastPathComponent()->hasPrefix("myapptempfile."));
    }
}

// Deletion stops at the first failure. With entries a, kept and z, the test expects a gone, kept
// refused and z untouched, so it relies on the entries being tried in that order.
TEST_F(KAFFileManagerTest, DeletingContentsStopsAtTheFirstFailure) {
    enable("fileManager");
    Ref<KAFContext> context = start();
    // The active class is swapped after start, and fileManager() then returns an instance of the
    // new class, as the ASSERT below confirms.
    context->setActiveClassForComponent(RefusingFileManagerComponent::classObject(), ns("fileManager"));
    Ref<KAFFileManager> files = context->fileManager();
    ASSERT_TRUE(files->isKindOf<RefusingFileManagerComponent>());
    std::string folder = home.root() + "/folder";
    std::filesystem::create_directories(folder + "/a");
    std::filesystem::create_directories(folder + "/kept");  // removal refused
    std::ofstream(folder + "/kept/file") << "x";
    std::ofstream(folder + "/z") << "x";
    Ref<NSError> error;
    // NO, with the refused removal's error passed out.
    EXPECT_FALSE(files->deleteContentsOfDirectoryAtURLError(NSURL::fileURLWithPath(ns(folder)), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteNoPermissionError);  // the error of the refused removal
    EXPECT_FALSE(std::filesystem::exists(folder + "/a"));     // before it: gone
    EXPECT_TRUE(std::filesystem::exists(folder + "/kept/file"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/z"));      // after it: not tried
    // A folder that cannot be listed: NO with the listing's error.
    error = nullptr;
    // A path that does not exist cannot be listed, which also gives NO and an error.
    EXPECT_FALSE(files->deleteContentsOfDirectoryAtURLError(NSURL::fileURLWithPath(ns(folder + "/none")), &error));
    EXPECT_TRUE(error);
    // Once nothing is refused, everything goes.
    std::filesystem::rename(folder + "/kept", folder + "/free");
    EXPECT_TRUE(files->deleteContentsOfDirectoryAtURLError(NSURL::fileURLWithPath(ns(folder)), &error));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The temporary folder is the home's, whose files the machine may keep (a read-only home): emptying it
// fails with a log line, leaves what it could not remove, and the program goes on.
TEST_F(KAFFileManagerTest, ATemporaryFolderThatCannotBeEmptiedIsLogged) {
    enable("log");
    enable("fileManager");
    Ref<KAFContext> context = start();
    context->setActiveClassForComponent(RefusingFileManagerComponent::classObject(), ns("fileManager"));
    Ref<KAFFileManager> files = context->fileManager();
    ASSERT_TRUE(files->isKindOf<RefusingFileManagerComponent>());
    std::filesystem::create_directories(home.home() + "/tmp/kept");
    std::ofstream(home.home() + "/tmp/kept/recording.caf") << "x";
    // Cleared so only lines from the call below are counted; exactly one matching line must
    // appear.
    console.clear();
    // The failure is reported through the log, not thrown.
    EXPECT_NO_THROW(files->deleteContentsOfTemporaryDirectory());
    EXPECT_TRUE(std::filesystem::exists(home.home() + "/tmp/kept/recording.caf"));
    EXPECT_EQ(std::count_if(console.begin(), console.end(),
                            [](const std::string& line) {
                                return line.find("The temporary folder was not emptied") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(console);
}

TEST_F(KAFFileManagerTest, TheTemporaryFolderIsEmptiedWhenTheDeviceLoginEnds) {
    // Registered so the class can be named as the active device login class later in this test.
    registerClasses<ManagersTestDeviceLogin>();
    enable("fileManager");
    enable("deviceLogin");
    set("KAF.context.components.fileManager.deleteContentsOfTemporaryDirectoryOnDeviceLoginDidEnd", ns(true));
    Ref<KAFContext> context = start();
    Ref<KAFFileManager> files = context->fileManager();
    // Asking for the clean-up did not make the device login.
    EXPECT_EQ(context->existingComponent(KAFComponentDeviceLogin), nullptr);
    Ref<NSURL> temporary = files->tempfileURL();

    // Another sender's notification does nothing.
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, files);
    EXPECT_TRUE(std::filesystem::exists(temporary->path()->utf8()));

    // Makes the test class the active "deviceLogin" class through the "active" dictionary, so
    // component() below creates it.
    as<NSMutableDictionary>(context->componentClasses()->objectForKey("active"))
        ->setObjectForKey(ns("ManagersTestDeviceLogin"), "deviceLogin");
    Ref<KAFContextComponent> deviceLogin = context->component(KAFComponentDeviceLogin);
    ASSERT_TRUE(deviceLogin);
    // home/../outside is root/outside, as the check below shows, and its survival proves the
    // clean-up stays inside tmp.
    std::ofstream(home.home() + "/../outside") << "kept";
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, deviceLogin);
    EXPECT_FALSE(std::filesystem::exists(temporary->path()->utf8()));
    // Only the contents go; the tmp folder itself remains.
    EXPECT_TRUE(std::filesystem::is_directory(home.home() + "/tmp"));
    EXPECT_TRUE(std::filesystem::exists(home.root() + "/outside"));

    // Switched off: the files stay.
    context->config()->setObjectForKeyPath(
        ns(false), ns("KAF.context.components.fileManager.deleteContentsOfTemporaryDirectoryOnDeviceLoginDidEnd"));
    // The flag is switched off at runtime, so it is read when the notification arrives, not only
    // at start.
    temporary = files->tempfileURL();
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, deviceLogin);
    EXPECT_TRUE(std::filesystem::exists(temporary->path()->utf8()));
}

class KAFTimerManagerTest : public FrameworkTest {
protected:
    // Methods are registered before any selector is scheduled, and the component is enabled before
    // start creates it.
    void SetUp() override {
        FrameworkTest::SetUp();
        TimerTarget::registerMethods();
        enable("timerManager");
        timers = start()->timerManager();
        target = make<TimerTarget>();
        target->manager = timers;
    }
    void TearDown() override {
        // Releases the target's reference to the manager before the base teardown.
        target->manager = nullptr;
        FrameworkTest::TearDown();
    }
    Ref<KAFTimerManager> timers;
    Ref<TimerTarget> target;
};

TEST_F(KAFTimerManagerTest, AOneShotTimerFiresOnceAndFreesItsIdentifier) {
    // A nil identifier gets a generated one, here "1", while an explicit one is used as given.
    Id first = timers->performSelectorOnTargetAfterDelayTimerID("tick", target, 2, nullptr);
    Id second = timers->performSelectorOnTargetWithArgumentsAfterDelayTimerID("say:", target, nsarray({"hello"}), 3,
                                                                             ns("greeting"));
    EXPECT_EQ(first->description()->utf8(), "1");
    EXPECT_EQ(second->description()->utf8(), "greeting");
    EXPECT_TRUE(timers->timerIsRunning(first));
    // Scheduling under an identifier that is still running throws NSException.
    EXPECT_THROW(timers->performSelectorOnTargetAfterDelayTimerID("tick", target, 1, ns("greeting")), NSException);
    // At 1.9 neither timer has fired. Another 2 reaches 3.9, past both the 2 and 3 delays, so they
    // fire in due order: tick, then hello.
    advance(1.9);
    EXPECT_TRUE(target->calls.empty());
    advance(2);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"tick", "hello"}));
    EXPECT_FALSE(timers->timerIsRunning(first));
    // Fired one-shot timers leave timers(), but the generator keeps counting, so the next
    // identifier is "2" and "1" is not reused.
    EXPECT_EQ(timers->timers()->count(), 0u);
    EXPECT_EQ(timers->generateTimerID()->utf8(), "2");
}

TEST_F(KAFTimerManagerTest, ACallTakesAnyNumberOfObjectArguments) {
    timers->performSelectorOnTargetWithArgumentsAfterDelayTimerID("say:to:from:", target, nsarray({"hello", "you", "me"}),
                                                                  1, nullptr);
    // Fewer than the selector takes: the others are nil.
    timers->performSelectorOnTargetWithArgumentsAfterDelayTimerID("say:to:from:", target, nsarray({"hi"}), 2, nullptr);
    // Advancing 2 covers both timers, the one due at 1 and the one due at 2.
    advance(2);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"hello you me", "hi nil nil"}));
    // More than it takes: refused as the platform's invocation refuses them, and nothing is scheduled.
    EXPECT_THROW(timers->performSelectorOnTargetWithArgumentsAfterDelayTimerID("say:", target, nsarray({"a", "b"}), 1,
                                                                               nullptr),
                 NSException);
    EXPECT_EQ(timers->timers()->count(), 0u);
}

TEST_F(KAFTimerManagerTest, ACallMayScheduleAgainUnderItsOwnIdentifier) {
    timers->performSelectorOnTargetAfterDelayTimerID("again", target, 1, ns("same"));
    // The chain fires at 1, 2 and 3; after the third no timer is left, so the extra time adds no
    // calls.
    advance(5);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"again", "again", "again"}));
    EXPECT_FALSE(timers->timerIsRunning(ns("same")));
}

TEST_F(KAFTimerManagerTest, ARepeatingTimerRunsUntilCancelled) {
    // With a 1-second interval, 3.5 seconds gives firings at 1, 2 and 3.
    Id identifier = timers->startTimerWithTargetSelectorRepeatIntervalTimerID(target, "tick", 1, nullptr);
    advance(3.5);
    EXPECT_EQ(target->calls.size(), 3u);
    timers->cancelTimer(identifier);
    // Cancelling an identifier that was never scheduled does not throw.
    timers->cancelTimer(ns("unknown"));
    advance(3);
    // No firings after cancelling, even with 3 more seconds.
    EXPECT_EQ(target->calls.size(), 3u);
    EXPECT_FALSE(timers->timerIsRunning(identifier));
}

class KAFUserDefaultsManagerTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("userDefaultsManager");
        enable("appLifecycle");
        context = start();
        defaults = context->userDefaultsManager();
        application = UIApplication::sharedApplication();
    }
    bool fileHolds(const char* key) {
        // False when the file is missing, is not a dictionary, or lacks the key.
        auto stored = as<NSDictionary>(NSPropertyListSerialization::propertyListWithContentsOfFile(
            defaults->userDefaults()->filePath()));
        return stored && stored->objectForKey(key);
    }
    Ref<KAFContext> context;
    Ref<KAFUserDefaultsManager> defaults;
    Ref<UIApplication> application;
};

TEST_F(KAFUserDefaultsManagerTest, TheDefaultStandsInOnlyForAMissingKey) {
    // An empty string and zero are stored values, so the default must not replace them.
    defaults->setObjectForKey(ns(""), ns("empty"));
    defaults->setObjectForKey(ns(0), ns("zero"));
    EXPECT_TRUE(defaults->objectForKeyDefaultObject(ns("missing"), ns("fallback"))->isEqual(ns("fallback")));
    EXPECT_TRUE(defaults->objectForKeyDefaultObject(ns("empty"), ns("fallback"))->isEqual(ns("")));
    EXPECT_TRUE(defaults->objectForKeyDefaultObject(ns("zero"), ns(5))->isEqual(ns(0)));
    // With no default, a missing key gives nullptr.
    EXPECT_EQ(defaults->objectForKey(ns("missing")), nullptr);
}

TEST_F(KAFUserDefaultsManagerTest, ValuesReachTheDiskInTheBackgroundOrAtTermination) {
    application->setApplicationState(UIApplicationStateActive);
    // While the app is active a set stays in memory and reaches the file only when the app enters
    // the background.
    defaults->setObjectForKey(ns(1), ns("active"));
    EXPECT_FALSE(fileHolds("active"));
    context->appLifecycle()->applicationDidEnterBackground();
    EXPECT_TRUE(fileHolds("active"));

    application->setApplicationState(UIApplicationStateBackground);
    // Once the state is background, each set is written at once.
    defaults->setObjectForKey(ns(2), ns("background"));
    EXPECT_TRUE(fileHolds("background"));

    application->setApplicationState(UIApplicationStateActive);
    defaults->setObjectForKey(ns(3), ns("beforeQuit"));
    // Termination writes values set while active.
    context->appLifecycle()->applicationWillTerminate();
    EXPECT_TRUE(fileHolds("beforeQuit"));
}

}  // namespace
