#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Headless/UIScript.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {

using Kind = UIScriptStep::Kind;
using Target = UIScriptTarget::Kind;

TEST(UIScriptParsing, LinesAndWhatTheyMean) {
    // The text is the target's for touches, holds and taps, else the step's.
    struct Good {
        const char* line;
        Kind kind;
        const char* name;
        const char* argument;
        Target target;
        const char* text;
        double x;
        double seconds;
    } good[] = {
        {"background", Kind::Event, "background", "", Target::Point, "", 0, 0},
        {"open-url=kite://x#top", Kind::Event, "open-url", "kite://x#top", Target::Point, "", 0, 0},
        {"  open-url kite://x  ", Kind::Event, "open-url", "kite://x", Target::Point, "", 0, 0},
        {"render /tmp/a b.png", Kind::Event, "render", "/tmp/a b.png", Target::Point, "", 0, 0},
        {"touch-begin=110, 120", Kind::Event, "touch-begin", "110, 120", Target::Point, "", 110, 0},
        {"touch-move \"Start\"", Kind::Event, "touch-move", "\"Start\"", Target::Title, "Start", 0, 0},
        {"touch-end UIButton", Kind::Event, "touch-end", "UIButton", Target::ClassName, "UIButton", 0, 0},
        {"touch-cancel", Kind::Event, "touch-cancel", "", Target::Point, "", 0, 0},
        {"hold \"Hold me\" 2.5", Kind::Hold, "hold", "\"Hold me\" 2.5", Target::Title, "Hold me", 0, 2.5},
        {"hold 10, 20 0", Kind::Hold, "hold", "10, 20 0", Target::Point, "", 10, 0},
        {"tap \"say \\\"hi\\\" \\\\\"", Kind::Tap, "tap", "\"say \\\"hi\\\" \\\\\"", Target::Title,
         "say \"hi\" \\", 0, 0},
        {"tap=-5.5,3", Kind::Tap, "tap", "-5.5,3", Target::Point, "", -5.5, 0},
        {"tap-alert \"OK\"", Kind::TapAlert, "tap-alert", "\"OK\"", Target::Point, "OK", 0, 0},
        {"tap-alert Try again", Kind::TapAlert, "tap-alert", "Try again", Target::Point, "Try again", 0, 0},
        {"wait 1.5", Kind::Wait, "wait", "1.5", Target::Point, "", 0, 1.5},
        {"wait=0", Kind::Wait, "wait", "0", Target::Point, "", 0, 0},
        {"wait-for AppViewResult 3", Kind::WaitFor, "wait-for", "AppViewResult 3", Target::Point,
         "AppViewResult", 0, 3},
        {"wait-for _Screen2", Kind::WaitFor, "wait-for", "_Screen2", Target::Point, "_Screen2", 0,
         kUIScriptDefaultWaitForTimeout},
    };
    for (const Good& g : good) {
        UIScriptStep step;
        bool blank = true;
        std::string message;
        ASSERT_TRUE(UIScriptParseLine(g.line, step, blank, message)) << g.line << ": " << message;
        EXPECT_FALSE(blank) << g.line;
        EXPECT_EQ(step.kind, g.kind) << g.line;
        EXPECT_EQ(step.name, g.name) << g.line;
        EXPECT_EQ(step.argument, g.argument) << g.line;
        EXPECT_EQ(step.target.kind, g.target) << g.line;
        EXPECT_EQ(step.target.text + step.text, g.text) << g.line;
        EXPECT_EQ(step.target.point.x, g.x) << g.line;
        EXPECT_EQ(step.seconds, g.seconds) << g.line;
    }

    for (const char* line : {"", "   ", "# tap \"Start\"", "  #wait 3"}) {
        UIScriptStep step;
        bool blank = false;
        std::string message;
        EXPECT_TRUE(UIScriptParseLine(line, step, blank, message)) << line;
        EXPECT_TRUE(blank) << line;
    }

    const char* bad[] = {
        "fly",                      // no such command
        "Tap \"Start\"",            // names are exact
        "open-url",                 // needs its argument
        "background now",           // takes none
        "touch-begin 1,2,3",        // not a target
        "touch-begin nan,1",        // not a number
        "touch-begin 1e999,1",      // not finite
        "touch-move \"Start",       // no closing quote
        "touch-end \"Start\" now",  // text after the title
        "tap",                      // no target
        "tap 1,",                   // half a point
        "tap Some.Class",           // not a class name
        "hold \"Start\"",           // no time
        "hold \"Start\" soon",      // not a number
        "hold \"Start\" -1",        // negative
        "wait",                     // no time
        "wait inf",                 // not finite
        "wait 2s",                  // trailing text
        "wait-for",                 // no class
        "wait-for 3",               // a number is no class
        "wait-for A B C",           // too many words
        "wait-for Screen soon",     // not a number
        "tap-alert",                // no title
        "tap-alert \"OK\" now",     // text after the title
    };
    for (const char* line : bad) {
        UIScriptStep step;
        bool blank = false;
        std::string message;
        EXPECT_FALSE(UIScriptParseLine(line, step, blank, message)) << line;
        EXPECT_FALSE(message.empty()) << line;
    }
}

TEST(UIScriptParsing, AScriptNamesTheLineThatDoesNotParse) {
    std::vector<UIScriptStep> steps;
    std::string message;
    ASSERT_TRUE(UIScriptParse("# a comment\n\nwait 1\r\ntap \"Start\"\nterminate", steps, message))
        << message;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].target.text, "Start");
    EXPECT_EQ(steps[2].line, 5);

    EXPECT_FALSE(UIScriptParse("wait 1\n# fine\nwiat 2\nwait 3\n", steps, message));
    EXPECT_EQ(message, "line 3: unknown command \"wiat\"");
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(UIScriptParse(std::string_view("wait 1\ntap \"a\0b\"", 14), steps, message));
    EXPECT_TRUE(message.starts_with("line 2: ")) << message;
}

// The lines that a reader with the bound gives of the text cut in pieces of the size, "(too long)" for a
// line past the bound.
std::vector<std::string> linesInPieces(std::string_view text, size_t bound, size_t piece) {
    UIScriptLineReader reader(bound);
    std::vector<std::string> lines;
    auto take = [&](std::string_view line, bool tooLong) { lines.push_back(tooLong ? "(too long)" : std::string(line)); };
    for (size_t at = 0; at < text.size(); at += piece) reader.append(text.substr(at, piece), take);
    reader.finish(take);
    return lines;
}

// Standard input comes in pieces of any size: the lines are the same whatever the cuts; a line past the
// bound is given once, as too long, as soon as it passes it, and the lines after it come as they are.
TEST(UIScriptParsing, LinesComeWholeInAnyPiecesAndALongOneOnceAsTooLong) {
    const std::string text = "wait 1\n" + std::string(40, 'x') + "\nterminate\n" + std::string(11, 'y') + "\n\nlast";
    const std::vector<std::string> expected = {"wait 1", "(too long)", "terminate", std::string(11, 'y'), "", "last"};
    for (size_t piece : {size_t(1), size_t(3), size_t(10), text.size()}) {
        EXPECT_EQ(linesInPieces(text, 12, piece), expected) << piece;
    }
    // The file's reading has the same bound.
    std::vector<UIScriptStep> steps;
    std::string message;
    EXPECT_TRUE(UIScriptParse("wait 1\n#" + std::string(kUIScriptMaxLineBytes - 1, 'c') + "\n", steps, message)) << message;
    EXPECT_FALSE(UIScriptParse("wait 1\n#" + std::string(kUIScriptMaxLineBytes, 'c') + "\n", steps, message));
    EXPECT_EQ(message, "line 2: " + UIScriptLineTooLongMessage());
}

// A line's bound counts what comes before its end: "\r\n" ends a line of the bound's length as "\n" does,
// whatever the cuts, and a "\r" that no "\n" follows is the line's own. A script's text and file are read
// the same way.
TEST(UIScriptParsing, ALinesBoundCountsItsContentNotItsEnd) {
    const std::string bound(12, 'b');
    const std::string text =
        bound + "\r\n" + bound + "\n" + bound + "\rx\n" + std::string(11, 'c') + "\r\r\n" + "\r\n" + bound + "\r";
    const std::vector<std::string> expected = {bound, bound, "(too long)", std::string(11, 'c') + "\r", "", "(too long)"};
    for (size_t piece : {size_t(1), size_t(2), size_t(13), text.size()}) {
        EXPECT_EQ(linesInPieces(text, 12, piece), expected) << piece;
    }

    const std::string script = "wait 1\r\n#" + std::string(kUIScriptMaxLineBytes - 1, 'c') + "\r\nwait 2\r\n";
    TemporaryFolder folder;
    const std::string path = folder.path() + "/script";
    std::ofstream(path, std::ios::binary) << script;
    std::vector<UIScriptStep> steps;
    std::string message;
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "text");
        EXPECT_TRUE(fromFile ? UIScriptParseFile(path, steps, message) : UIScriptParse(script, steps, message)) << message;
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[1].line, 3);
        EXPECT_EQ(steps[1].seconds, 2);
    }
}

// A script file read from a pipe that never ends is refused once it passes the bound, having held no more
// than a line of it.
TEST(UIScriptParsing, AScriptFromAPipeWithoutEndIsRefusedAtTheBound) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    std::thread writer([&] {
        // The write that finds the reader gone fails, its signal blocked in this thread.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const std::string lines = "wait 0\n#" + std::string(kUIScriptMaxLineBytes - 1, 'c') + "\n";
        while (::write(ends[1], lines.data(), lines.size()) > 0) {
        }
        ::close(ends[1]);
    });
    std::vector<UIScriptStep> steps;
    std::string message;
    const bool parsed = UIScriptParseFile("/proc/self/fd/" + std::to_string(ends[0]), steps, message);
    ::close(ends[0]);
    writer.join();
    EXPECT_FALSE(parsed);
    EXPECT_EQ(message, "the script is larger than " + std::to_string(kUIScriptMaxFileBytes) + " bytes");
    EXPECT_TRUE(steps.empty());
}

// A view that keeps each touch phase with its location and the time on the run loop's clock.
class ScriptPad : public UIView {
    K_CLASS(ScriptPad, UIView)
    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>&) override { add("began", touches); }
    void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>&) override { add("moved", touches); }
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>&) override { add("ended", touches); }
    void add(const char* phase, const Ref<NSSet>& touches) {
        CGPoint p = as<UITouch>(touches->anyObject())->locationInView(self<UIView>());
        log.push_back(std::string(phase) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        times.push_back(PlatformClock::monotonicNow());
    }
    std::vector<std::string> log;
    std::vector<double> times;

protected:
    ScriptPad() = default;
};
K_DEFINE_CLASS(ScriptPad)

class HomeScreen : public UIViewController {
    K_CLASS(HomeScreen, UIViewController)

protected:
    HomeScreen() = default;
};
K_DEFINE_CLASS(HomeScreen)

class NextScreen : public UIViewController {
    K_CLASS(NextScreen, UIViewController)

protected:
    NextScreen() = default;
};
K_DEFINE_CLASS(NextScreen)

// A window with a navigation controller over a home screen: a hidden button and a shown one titled
// "Start", a label "Hello", a button off screen titled "Away", and a touch pad.
class UIScriptRun : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        home = make<HomeScreen>();
        home->init();
        home->setTitle(ns("Home"));
        navigation = UINavigationController::controllerWithRootViewController(home);
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();

        auto hidden = button("Start", CGRectMake(20, 100, 100, 40));
        hidden->setHidden(true);
        start = button("Start", CGRectMake(20, 160, 100, 40));
        start->addAction([this](const Id&) { ++taps; }, UIControlEventTouchUpInside);
        button("Away", CGRectMake(500, 100, 100, 40));
        label = UILabel::labelWithFrame(CGRectMake(20, 220, 200, 20));
        label->setText(ns("Hello"));
        home->view()->addSubview(label);
        pad = make<ScriptPad>();
        pad->initWithFrame(CGRectMake(100, 300, 100, 100));
        home->view()->addSubview(pad);
        advance(0);
    }
    Ref<UIButton> button(const char* title, CGRect frame) {
        auto made = UIButton::buttonWithType(UIButtonTypeSystem);
        made->setFrame(frame);
        made->setTitle(ns(title), UIControlStateNormal);
        home->view()->addSubview(made);
        return made;
    }
    // Plays the script until it ends or the time has passed; answers whether it succeeded.
    bool play(const char* text, double seconds) {
        std::vector<UIScriptStep> steps;
        EXPECT_TRUE(UIScriptParse(text, steps, message)) << message;
        runner = UIScriptRunner::runnerWithOrigin("script", [this](bool succeeded, const std::string& why) {
            ended = true;
            message = why;
            result = succeeded;
            endedAt = PlatformClock::monotonicNow();
        });
        ended = false;
        runner->append(steps);
        runner->close();
        advance(seconds);
        EXPECT_TRUE(ended) << text;
        return result;
    }

    Ref<HomeScreen> home;
    Ref<UINavigationController> navigation;
    Ref<UIWindow> window;
    Ref<UIButton> start;
    Ref<UILabel> label;
    Ref<ScriptPad> pad;
    int taps = 0;
    std::shared_ptr<UIScriptRunner> runner;
    bool ended = false;
    bool result = false;
    double endedAt = 0;
    std::string message;
};

// A step that has run is let go: a runner fed step after step, as standard input feeds it, holds no more
// after many steps than after a few.
TEST_F(UIScriptRun, StepsThatHaveRunAreLetGo) {
    runner = UIScriptRunner::runnerWithOrigin("standard input", [this](bool succeeded, const std::string& why) {
        ended = true;
        result = succeeded;
        message = why;
    });
    UIScriptStep step;
    bool blank = false;
    ASSERT_TRUE(UIScriptParseLine("wait 0", step, blank, message)) << message;
    auto feed = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            runner->append(step);
            if (i % 100 == 99) advance(0);
        }
        advance(0);
    };
    feed(1000);
    const size_t settled = AllocatedBytes();
    feed(10'000);
    const size_t after = AllocatedBytes();
    // Each step held would be some 200 bytes.
    EXPECT_LT(after, settled + 256 * 1024) << "settled at " << settled << " bytes, then " << after;
    runner->close();
    advance(0);
    EXPECT_TRUE(ended && result) << message;
}

TEST_F(UIScriptRun, ViewsAreFoundByTitleAndClass) {
    struct Case {
        const char* target;
        Ref<UIView> expected;
    } cases[] = {
        {"\"Start\"", start},  // the hidden one is skipped
        {"\"Hello\"", label},     {"\"Home\"", navigation->navigationBar()},
        {"UIButton", start},                              // the first visible button: the bar has none
        {"UIControl", start},                             // subclasses count
        {"ScriptPad", pad},       {"\"Away\"", nullptr},  // outside the window
        {"\"Nowhere\"", nullptr}, {"UITableView", nullptr},
    };
    for (const Case& c : cases) {
        UIScriptTarget target;
        std::string why;
        ASSERT_TRUE(UIScriptParseTarget(c.target, target, why)) << why;
        EXPECT_EQ(UIScriptFindView(window, target), c.expected) << c.target;
    }
    EXPECT_EQ(UIScriptTopViewController(window), home);
}

TEST_F(UIScriptRun, TouchesReachTheirViewsAndAHoldLastsOnTheClock) {
    double begin = PlatformClock::monotonicNow();
    CGPoint corner = pad->convertPointToView(CGPointZero, window);
    std::string script =
        "tap \"Start\"\n"
        "touch-begin ScriptPad\n"
        "touch-move=" +
        std::to_string(corner.x + 10) + ", " + std::to_string(corner.y + 20) +
        "\n"
        "touch-end ScriptPad\n"
        "wait 1\n"
        "hold ScriptPad 2.5\n";
    EXPECT_TRUE(play(script.c_str(), 10)) << message;
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(pad->log, (std::vector<std::string>{"began 50,50", "moved 10,20", "ended 50,50", "began 50,50",
                                                  "ended 50,50"}));
    ASSERT_EQ(pad->times.size(), 5u);
    EXPECT_EQ(pad->times[0], begin);
    EXPECT_EQ(pad->times[3], begin + 1);
    EXPECT_EQ(pad->times[4], begin + 3.5);
    EXPECT_EQ(endedAt, begin + 3.5);
}

TEST_F(UIScriptRun, AlertButtonsAreTappedByTitle) {
    std::vector<std::string> handled;
    auto controller =
        UIAlertController::alertControllerWithTitle(ns("Sure?"), nullptr, UIAlertControllerStyleAlert);
    controller->addAction(UIAlertAction::actionWithTitle(
        ns("Go on"), UIAlertActionStyleDefault,
        [&](const Ref<UIAlertAction>& a) { handled.push_back(a->title()->utf8()); }));
    controller->addAction(UIAlertAction::actionWithTitle(ns("Cancel"), UIAlertActionStyleCancel, nullptr));
    home->presentViewController(controller, true);
    EXPECT_TRUE(play("wait-for UIAlertController 1\ntap-alert Go on\nwait-for HomeScreen 1", 2)) << message;
    EXPECT_EQ(handled, std::vector<std::string>{"Go on"});

    auto alert = UIAlertView::alertViewWithTitle(ns("Note"), nullptr, {}, ns("Fine"));
    alert->show();
    auto sheet = UIActionSheet::actionSheetWithTitle(ns("Pick"), {}, ns("Never mind"), nullptr);
    sheet->showInView(home->view());
    EXPECT_TRUE(play("wait 0.5\ntap-alert \"Fine\"\ntap-alert \"Never mind\"\nwait 0.5", 2)) << message;
    EXPECT_TRUE(window->visibleAlerts().empty());

    EXPECT_FALSE(play("tap-alert \"Fine\"\nbackground", 1));
    EXPECT_EQ(message, "script line 1: tap-alert \"Fine\": no alert on screen has a button \"Fine\"");
    EXPECT_NE(UIApplication::sharedApplication()->applicationState(), UIApplicationStateBackground);
}

TEST_F(UIScriptRun, WaitingForAScreenSucceedsOrTimesOut) {
    double begin = PlatformClock::monotonicNow();
    auto next = make<NextScreen>();
    next->init();
    NSTimer::scheduledTimerWithTimeInterval(
        1, false, [&](const Ref<NSTimer>&) { navigation->pushViewController(next, true); });
    EXPECT_TRUE(play("wait-for NextScreen 5", 10)) << message;
    // The push begins at 1 s and the screen is on screen once its transition has ended.
    EXPECT_GE(endedAt, begin + 1 + kUITransitionDuration);
    EXPECT_LT(endedAt, begin + 1.5);

    begin = PlatformClock::monotonicNow();
    EXPECT_FALSE(play("wait-for HomeScreen 2\nbackground", 5));
    EXPECT_EQ(message,
              "script line 1: wait-for HomeScreen 2: no HomeScreen on top after 2 seconds; the top screen is "
              "NextScreen");
    EXPECT_EQ(endedAt, begin + 2);
    EXPECT_NE(UIApplication::sharedApplication()->applicationState(), UIApplicationStateBackground);
}

TEST_F(UIScriptRun, TheWindowIsRenderedAndFailuresNameTheirStep) {
    TemporaryFolder folder;
    std::string path = folder.path() + "/home.png";
    EXPECT_TRUE(play(("render " + path).c_str(), 1)) << message;
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");

    struct Failure {
        const char* script;
        const char* message;
    } failures[] = {
        {"\n\ntap \"Nowhere\"",
         "script line 3: tap \"Nowhere\": no visible view titled \"Nowhere\" in the key window"},
        {"touch-end UIButton", "script line 1: touch-end UIButton: no finger is down"},
        {"touch-begin 1,1\ntouch-move UITableView",
         "script line 2: touch-move UITableView: no visible view of class UITableView in the key window"},
        {"render /nonexistent/folder/x.png",
         "script line 1: render /nonexistent/folder/x.png: cannot write "
         "/nonexistent/folder/x.png"},
    };
    for (const Failure& f : failures) {
        EXPECT_FALSE(play(f.script, 1)) << f.script;
        EXPECT_EQ(message, f.message);
    }
}

}  // namespace
