/*
 * Tests UIApplication's launch order, its named events and its argument parsing, then runs
 * UIApplicationMain end to end from a bundle whose main-interface plist names the delegate class.
 * RecordingApplicationDelegate appends a tag to one static list for each callback, so a test can
 * check the exact order of calls, even when UIApplicationMain makes the delegate itself. Both
 * fixtures clear that list in SetUp and build on VirtualTimeTest, whose clock moves only as the
 * run loop advances, so waits and --run-for can be checked with exact equality. StandardInputFrom
 * swaps file descriptor 0 so that UIApplicationMain's reading of standard input can be fed from a
 * file, a pipe or a folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Platform/Headless/UIApplicationMain.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// A delegate that records the calls it gets; it lacks the newer open-URL method.
class RecordingApplicationDelegate : public UIResponder, public UIApplicationDelegate {
    K_CLASS(RecordingApplicationDelegate, UIResponder)
    bool applicationWillFinishLaunchingWithOptions(const Ref<UIApplication>&, const Ref<NSDictionary>&) override {
        calls.push_back("willFinish");
        return true;
    }
    bool applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>&, const Ref<NSDictionary>&) override {
        calls.push_back("didFinish");
        // Returns the field, not a constant, so a test can check that launchWithOptions passes
        // this answer back.
        return didFinishAnswer;
    }
    void applicationDidBecomeActive(const Ref<UIApplication>&) override { calls.push_back("active"); }
    void applicationWillResignActive(const Ref<UIApplication>&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(const Ref<UIApplication>&) override { calls.push_back("background"); }
    void applicationWillEnterForeground(const Ref<UIApplication>&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(const Ref<UIApplication>&) override { calls.push_back("terminate"); }
    // This is the older open-URL method; since the newer one is not overridden, an open-url event
    // reaches this one.
    bool applicationHandleOpenURL(const Ref<UIApplication>&, const Ref<NSURL>& url) override {
        calls.push_back("handle " + url->absoluteString()->utf8());
        return true;
    }
    NSUInteger applicationSupportedInterfaceOrientationsForWindow(const Ref<UIApplication>&,
                                                                  const Ref<UIWindow>& window) override {
        // A null window records a different tag, so a test can tell which form of the query it
        // made.
        calls.push_back(window ? "orientations for a window" : "orientations");
        return UIInterfaceOrientationMaskPortrait;
    }
    // The list is static and inline so that a delegate made inside UIApplicationMain, which no
    // test holds, still writes where the test reads; it keeps its contents across tests until a
    // SetUp clears it.
    static inline std::vector<std::string> calls;
    bool didFinishAnswer = true;

protected:
    // The constructor is protected, so instances come from make, as in SetUp.
    RecordingApplicationDelegate() = default;
};
K_DEFINE_CLASS(RecordingApplicationDelegate)

class UIApplicationEventsTest : public VirtualTimeTest {
protected:
    // Clearing the shared list before setting the delegate drops tags left by an earlier test. The
    // observer passes the application as the object, so only notifications posted by it are kept.
    void SetUp() override {
        VirtualTimeTest::SetUp();
        RecordingApplicationDelegate::calls.clear();
        application = UIApplication::sharedApplication();
        delegate = make<RecordingApplicationDelegate>();
        application->setDelegate(delegate);
        NSNotificationCenter::defaultCenter()->addObserver(
            observer, [this](const Ref<NSNotification>& n) { notifications.push_back(n->name()->utf8()); }, nullptr,
            application);
    }
    Ref<UIApplication> application;
    Ref<RecordingApplicationDelegate> delegate;
    // A fresh dictionary serves only as the observer identity handed to addObserver.
    Id observer = NSMutableDictionary::dictionary();
    std::vector<std::string> notifications;
};

TEST_F(UIApplicationEventsTest, LaunchAndTheStatesFollowThePlatformsOrder) {
    delegate->didFinishAnswer = false;
    // The delegate answers false from didFinish, and launchWithOptions returns that answer, yet
    // the state still becomes active.
    EXPECT_FALSE(application->launchWithOptions(nullptr));
    EXPECT_EQ(application->applicationState(), UIApplicationStateActive);
    application->enterBackground();
    EXPECT_EQ(application->applicationState(), UIApplicationStateBackground);
    // The second enterBackground adds no call and no notification; both lists below would hold
    // extra entries otherwise.
    application->enterBackground();  // already there: nothing
    application->enterForeground();
    application->terminate();
    // resign always comes before background, and foreground before the second active. willFinish
    // posts no notification, so there are eight calls but seven notifications.
    EXPECT_EQ(RecordingApplicationDelegate::calls,
              (std::vector<std::string>{"willFinish", "didFinish", "active", "resign", "background", "foreground",
                                        "active", "terminate"}));
    EXPECT_EQ(notifications, (std::vector<std::string>{
                                 "UIApplicationDidFinishLaunchingNotification", "UIApplicationDidBecomeActiveNotification",
                                 "UIApplicationWillResignActiveNotification",
                                 "UIApplicationDidEnterBackgroundNotification",
                                 "UIApplicationWillEnterForegroundNotification",
                                 "UIApplicationDidBecomeActiveNotification", "UIApplicationWillTerminateNotification"}));
}

TEST_F(UIApplicationEventsTest, EventsByNameAndTheDelegatesDefaults) {
    std::string message;
    EXPECT_TRUE(application->sendEvent("open-url", "kite://item", &message));
    EXPECT_EQ(message, "handled");  // through the older method, as the platform falls back to it
    EXPECT_EQ(RecordingApplicationDelegate::calls.back(), "handle kite://item");
    // The number 3 maps to UIInterfaceOrientationLandscapeRight, as the next expectation shows.
    EXPECT_TRUE(application->sendEvent("status-bar-orientation", "3"));
    EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_TRUE(application->sendEvent("status-bar-frame", "{{0, 0}, {480, 20}}"));
    EXPECT_EQ(application->statusBarFrame(), CGRectMake(0, 0, 480, 20));
    EXPECT_TRUE(application->sendEvent("memory-warning", ""));
    EXPECT_EQ(notifications.back(), "UIApplicationDidReceiveMemoryWarningNotification");
    EXPECT_TRUE(application->sendEvent("remote-notification", "{\"c\": 3}"));
    EXPECT_TRUE(application->sendEvent("device-token", "0a0B"));

    // Each of these must fail and also leave a message saying why.
    struct Bad {
        const char* name;
        const char* argument;
    } bad[] = {{"fly", ""},
               {"open-url", ""},
               {"open-url", "not a url"},
               {"status-bar-orientation", "9"},
               {"status-bar-frame", "wide"},
               {"device-token", "xyz"},
               {"remote-notification", "[1]"},
               {"touch-begin", "1,2"},  // no key window
               {"touch-move", "3,4"},   // no finger down
               {"touch-end", "3,4"},
               {"touch-cancel", ""}};
    for (const Bad& b : bad) {
        // The message is cleared on every pass so that text left by an earlier failure cannot
        // satisfy the non-empty check.
        message.clear();
        EXPECT_FALSE(application->sendEvent(b.name, b.argument, &message)) << b.name;
        EXPECT_FALSE(message.empty()) << b.name;
    }
    // The delegate answers the supported orientations; without one, every orientation is supported.
    EXPECT_EQ(application->supportedInterfaceOrientationsForWindow(nullptr), UIInterfaceOrientationMaskPortrait);
    EXPECT_EQ(RecordingApplicationDelegate::calls.back(), "orientations");
    // An empty Ref clears the delegate, so the query below falls back to
    // UIInterfaceOrientationMaskAll.
    application->setDelegate({});
    EXPECT_EQ(application->supportedInterfaceOrientationsForWindow(nullptr), UIInterfaceOrientationMaskAll);
    EXPECT_NE(UIApplication::eventHelp().find("open-url=URL"), std::string::npos);
}

TEST(UIApplicationArguments, Parsing) {
    const char* argv[] = {"app", "--home", "/tmp/h", "--bundle", "/tmp/b", "--idiom", "pad", "--run-for", "2.5",
                          "--no-stdin", "--event", "background@1", "--event", "open-url=kite://a@b@2", "--event",
                          "terminate"};
    UIApplicationArguments arguments;
    std::string message;
    // The 16 is the count of argv entries above.
    ASSERT_TRUE(UIApplicationArguments::parse(16, const_cast<char**>(argv), arguments, message)) << message;
    EXPECT_EQ(arguments.home, "/tmp/h");
    EXPECT_EQ(arguments.bundle, "/tmp/b");
    EXPECT_EQ(arguments.idiom, "pad");
    EXPECT_EQ(arguments.runFor, 2.5);
    EXPECT_FALSE(arguments.readStandardInput);
    ASSERT_EQ(arguments.events.size(), 3u);
    EXPECT_EQ(arguments.events[0].name, "background");
    EXPECT_EQ(arguments.events[0].at, 1);
    EXPECT_EQ(arguments.events[1].argument, "kite://a@b");
    EXPECT_EQ(arguments.events[1].at, 2);
    // An event without @ has time 0.
    EXPECT_EQ(arguments.events[2].at, 0);

    // Each case is refused: a time that is no number, an unknown idiom, a missing or empty value,
    // an unknown option, an event time or name that is not valid, an argument that does not parse,
    // and --script without a path.
    for (std::vector<const char*> bad :
         std::vector<std::vector<const char*>>{{"app", "--run-for", "soon"},
                                               {"app", "--idiom", "watch"},
                                               {"app", "--home"},
                                               {"app", "--home", ""},
                                               {"app", "--what"},
                                               {"app", "--event", "background@later"},
                                               {"app", "--event", "fly"},
                                               {"app", "--event", "tap=1,"},
                                               {"app", "--script"}}) {
        UIApplicationArguments ignored;
        EXPECT_FALSE(UIApplicationArguments::parse(static_cast<int>(bad.size()), const_cast<char**>(bad.data()),
                                                   ignored, message))
            << bad[1];
    }
}

// Standard input on another file for the life of the object.
class StandardInputFrom {
public:
    // The constructor saves a duplicate of the current descriptor 0, puts the given descriptor on
    // 0, and closes the given one, so that descriptor 0 is left as its only holder. The object
    // takes ownership of the descriptor passed in.
    explicit StandardInputFrom(int descriptor) : saved_(::dup(STDIN_FILENO)) {
        ::dup2(descriptor, STDIN_FILENO);
        ::close(descriptor);
    }
    // The destructor restores the saved descriptor to 0 and closes the copy, so later tests read
    // the process's own standard input again.
    ~StandardInputFrom() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    // Copying is deleted because two copies would each restore and close the same saved
    // descriptor.
    StandardInputFrom(const StandardInputFrom&) = delete;
    StandardInputFrom& operator=(const StandardInputFrom&) = delete;

private:
    int saved_;
};

// Times that are not a finite number of seconds, and an option whose value is missing and would otherwise
// be the next option, are refused with what is wrong; so is a --script that names standard input while
// standard input is read too, which would play its steps twice. With --no-stdin it is the one script.
TEST(UIApplicationArguments, NoTimeAMissingValueOrStandardInputTwiceIsRefused) {
    TemporaryFolder folder;
    const std::string file = folder.path() + "/steps";
    // This two-line file becomes standard input below, so "--script file" names the same file as
    // standard input.
    std::ofstream(file) << "background\nterminate\n";
    struct Refused {
        std::vector<std::string> words;
        std::string message;
    };
    std::vector<Refused> refused = {
        {{"--home", "--help"}, "--home needs a value"},
        {{"--bundle", "-h"}, "--bundle needs a value"},
        {{"--script", "--no-stdin"}, "--script needs a value"},
        {{"--script", "/dev/stdin"}, "add --no-stdin"},
        {{"--script", "/proc/self/fd/0"}, "add --no-stdin"},
        {{"--script", "/dev/fd/0"}, "add --no-stdin"},
        {{"--script", file}, "add --no-stdin"},  // the same file as standard input
    };
    // The loop copies each const char* into a std::string, so time can be joined with
    // "background@".
    for (const std::string time : {"nan", "inf", "-inf", "1e999"}) {
        refused.push_back({{"--run-for", time}, "--run-for takes a number of seconds"});
        refused.push_back({{"--event", "background@" + time}, "the time after @ is a number of seconds"});
    }
    // Standard input has to be the file before parsing, because the "add --no-stdin" cases compare
    // the script path with descriptor 0.
    StandardInputFrom input(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    for (Refused& r : refused) {
        // argv needs char*, and word.data() gives one because the loop works on the entries in
        // place, not on copies.
        std::vector<char*> argv = {const_cast<char*>("app")};
        for (std::string& word : r.words) argv.push_back(word.data());
        UIApplicationArguments ignored;
        std::string message;
        EXPECT_FALSE(UIApplicationArguments::parse(static_cast<int>(argv.size()), argv.data(), ignored, message))
            << r.words[0] << " " << r.words[1];
        EXPECT_NE(message.find(r.message), std::string::npos) << message;
    }
    // --no-stdin comes after --script here and the pair is still accepted, so the check against
    // standard input is made only after all options are read. The script is read at parse time:
    // the file's two lines become two steps.
    const char* alone[] = {"app", "--script", "/dev/stdin", "--no-stdin"};
    UIApplicationArguments arguments;
    std::string message;
    ASSERT_TRUE(UIApplicationArguments::parse(4, const_cast<char**>(alone), arguments, message)) << message;
    EXPECT_EQ(arguments.scriptSteps.size(), 2u);
}

class UIApplicationMainTest : public VirtualTimeTest {
protected:
    void SetUp() override {
        VirtualTimeTest::SetUp();
        // Registering the class lets UIApplicationMain make the delegate from the name given in
        // Main.plist.
        registerClasses<RecordingApplicationDelegate>();
        RecordingApplicationDelegate::calls.clear();
        std::filesystem::create_directories(folder.path() + "/bundle");
        // Info.plist names Main as the main interface and MainPad for the pad idiom. Main.plist
        // names the recording delegate, and MainPad.plist names a class that the program does not
        // have.
        NSPropertyListSerialization::writePropertyListToFile(
            nsdict({{"CFBundleIdentifier", "org.kestrel.test"}, {"NSMainNibFile", "Main"}, {"NSMainNibFile~ipad", "MainPad"}}),
            ns(folder.path() + "/bundle/Info.plist"), NSPropertyListXMLFormat_v1_0, true);
        NSPropertyListSerialization::writePropertyListToFile(nsdict({{"delegateClass", "RecordingApplicationDelegate"}}),
                                                             ns(folder.path() + "/bundle/Main.plist"),
                                                             NSPropertyListXMLFormat_v1_0, true);
        NSPropertyListSerialization::writePropertyListToFile(nsdict({{"delegateClass", "NoSuchDelegate"}}),
                                                             ns(folder.path() + "/bundle/MainPad.plist"),
                                                             NSPropertyListXMLFormat_v1_0, true);
    }
    int run(std::vector<std::string> options) {
        // --no-stdin is put first so that these runs never read the test process's standard input.
        options.insert(options.begin(), "--no-stdin");
        return runReadingStandardInput(std::move(options));
    }
    int runReadingStandardInput(std::vector<std::string> options) {
        // words stays alive until UIApplicationMain returns, because argv points into its strings.
        std::vector<std::string> words = {"app", "--bundle", folder.path() + "/bundle", "--home", folder.path() + "/home"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        return UIApplicationMain(static_cast<int>(argv.size()), argv.data(), nullptr, nullptr);
    }
    TemporaryFolder folder;
};

TEST_F(UIApplicationMainTest, RunsTheMainInterfacesDelegateUntilTerminated) {
    // Events at 1 s and 2 s fall within the 3 s run, which then ends with terminate and status 0.
    EXPECT_EQ(run({"--event", "background@1", "--event", "foreground@2", "--run-for", "3"}), 0);
    EXPECT_EQ(RecordingApplicationDelegate::calls,
              (std::vector<std::string>{"willFinish", "didFinish", "active", "resign", "background", "foreground",
                                        "active", "terminate"}));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/home/Library/Caches"));
    // The wall clock stands exactly 3 s, the --run-for value, past where this fixture starts it.
    EXPECT_EQ(PlatformClock::wallNow(), 1'400'000'003.0);
}

TEST_F(UIApplicationMainTest, TheTabletsInterfaceNamesItsOwnDelegate) {
    // The pad idiom selects MainPad, whose delegate class cannot be made, so the run returns 1
    // before any delegate call.
    EXPECT_EQ(run({"--idiom", "pad", "--event", "terminate"}), 1);  // its class is not in the program
    EXPECT_TRUE(RecordingApplicationDelegate::calls.empty());
    // An unknown option ends the run with status 2, the same status as a script that is refused
    // before launch.
    EXPECT_EQ(run({"--what"}), 2);
}

TEST_F(UIApplicationMainTest, ScriptsDriveTheProgramAndAFailingStepEndsItWithStatusOne) {
    auto script = [&](const std::string& name, const char* text) {
        std::string path = folder.path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    };
    double start = PlatformClock::wallNow();
    EXPECT_EQ(run({"--script",
                   script("good", "# away and back\nwait 1\nbackground\n\nwait 1\nforeground\nterminate\n")}),
              0);
    EXPECT_EQ(RecordingApplicationDelegate::calls,
              (std::vector<std::string>{"willFinish", "didFinish", "active", "resign", "background",
                                        "foreground", "active", "terminate"}));
    EXPECT_EQ(PlatformClock::wallNow(), start + 2);

    // The step fails at 1 s: the program ends then, without the steps after it.
    struct Failing {
        std::vector<std::string> options;
    } failing[] = {{{"--script", script("bad", "wait 1\ntouch-end 1,2\nbackground\n"), "--run-for", "5"}},
                   {{"--event", "touch-end=1,2@1", "--event", "background@2", "--run-for", "5"}}};
    for (const Failing& f : failing) {
        RecordingApplicationDelegate::calls.clear();
        start = PlatformClock::wallNow();
        EXPECT_EQ(run(f.options), 1) << f.options[1];
        EXPECT_EQ(RecordingApplicationDelegate::calls.back(), "terminate");
        EXPECT_EQ(std::count(RecordingApplicationDelegate::calls.begin(), RecordingApplicationDelegate::calls.end(), "background"),
                  0);
        EXPECT_EQ(PlatformClock::wallNow(), start + 1);
    }

    // A script that does not parse, or cannot be read, is refused before the launch.
    RecordingApplicationDelegate::calls.clear();
    // A typo and a missing file are both refused with status 2 before launch, so the delegate
    // records nothing.
    EXPECT_EQ(run({"--script", script("typo", "wait 1\nwiat 2\n")}), 2);
    EXPECT_EQ(run({"--script", folder.path() + "/missing"}), 2);
    EXPECT_TRUE(RecordingApplicationDelegate::calls.empty());
}

TEST_F(UIApplicationMainTest, StandardInputIsAScript) {
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    std::string text = "background\nforeground\nfly\nterminate\n";
    // All the text is written, and the write end is closed, before the read end becomes standard
    // input, so the reader sees the lines and then end of file with no writer running.
    ASSERT_EQ(::write(input[1], text.data(), text.size()), ssize_t(text.size()));
    ::close(input[1]);
    StandardInputFrom steps(input[0]);
    // background and foreground run before the failing line, and terminate still follows it, as
    // the expected list shows.
    EXPECT_EQ(runReadingStandardInput({}), 1);  // line 3 does not parse: the program ends there
    EXPECT_EQ(RecordingApplicationDelegate::calls,
              (std::vector<std::string>{"willFinish", "didFinish", "active", "resign", "background",
                                        "foreground", "active", "terminate"}));
}

// Standard input that cannot be read (a folder: EISDIR) ends its reading with a log line that says why,
// and the program goes on until --run-for.
TEST_F(UIApplicationMainTest, StandardInputThatCannotBeReadIsLoggedAndTheProgramGoesOn) {
    std::vector<std::string> log;
    // Log lines go into the vector so the test can count the one about standard input.
    NSLogSetOutput([&](const std::string& text) { log.push_back(text); });
    StandardInputFrom aFolder(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const double start = PlatformClock::wallNow();
    // Reading a directory fails with EISDIR. The failure is logged once, and the run still lasts
    // until --run-for 2 with status 0.
    EXPECT_EQ(runReadingStandardInput({"--run-for", "2"}), 0);
    EXPECT_EQ(PlatformClock::wallNow(), start + 2);
    EXPECT_EQ(RecordingApplicationDelegate::calls.back(), "terminate");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) {
                                return line.find("standard input cannot be read: Is a directory") != std::string::npos;
                            }),
              1);
}

TEST_F(UIApplicationMainTest, AnInterruptTerminates) {
    // The block runs only once the main run loop is running, so the signal arrives after launch.
    NSRunLoop::mainRunLoop()->performBlock([] { ::kill(::getpid(), SIGTERM); });
    EXPECT_EQ(run({}), 0);
    // The grace runs until the process ends, which would end this test process as the signal's own
    // action when the grace is over: the tests go on, so it is called off.
    ::alarm(0);
    EXPECT_EQ(RecordingApplicationDelegate::calls.back(), "terminate");
}

}  // namespace

namespace {
// Keeps each touch phase with the location in the view.
class TouchLog : public UIView {
    K_CLASS(TouchLog, UIView)
    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) override { add("began", touches); }
    void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>&) override { add("moved", touches); }
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) override { add("ended", touches); }
    void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>&) override { add("cancelled", touches); }
    void add(const char* phase, const Ref<NSSet>& touches) {
        // Only one finger is down at a time, so anyObject gives the single touch. Its location is
        // in this view's coordinates, and the log truncates it to whole numbers.
        CGPoint p = as<UITouch>(touches->anyObject())->locationInView(self<UIView>());
        log.push_back(std::string(phase) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    std::vector<std::string> log;

protected:
    TouchLog() = default;
};
K_DEFINE_CLASS(TouchLog)
}  // namespace

TEST_F(UIApplicationEventsTest, TouchEventsMoveOneFingerOverTheKeyWindow) {
    // The view sits at 100,100 in a 320 by 480 key window, so a window point 110,120 becomes 10,20
    // in the view.
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto view = make<TouchLog>();
    view->initWithFrame(CGRectMake(100, 100, 100, 100));
    window->addSubview(view);

    std::string message;
    // A space after the comma is accepted.
    EXPECT_TRUE(application->sendEvent("touch-begin", "110, 120"));
    EXPECT_FALSE(application->sendEvent("touch-begin", "110,120", &message));  // one finger at a time
    EXPECT_FALSE(application->sendEvent("touch-move", "1,2,3", &message));
    // 150.5,160 becomes 50.5,60 in the view, and the log truncates it to 50,60.
    EXPECT_TRUE(application->sendEvent("touch-move", "150.5,160"));
    // 400,160 lies outside the view, yet the end goes to the view where the touch began, as
    // 300,60.
    EXPECT_TRUE(application->sendEvent("touch-end", "400,160"));  // still the view's touch outside it
    EXPECT_TRUE(application->sendEvent("touch-begin", "120,120"));
    // Cancel takes no point and reports the touch's last location, 20,20.
    EXPECT_TRUE(application->sendEvent("touch-cancel", ""));
    EXPECT_EQ(view->log, (std::vector<std::string>{"began 10,20", "moved 50,60", "ended 300,60", "began 20,20",
                                                   "cancelled 20,20"}));
    EXPECT_NE(UIApplication::eventHelp().find("touch-move=X,Y"), std::string::npos);
}
