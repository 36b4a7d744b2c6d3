/*
 * Drives two timer-based views on the test clock: KTimedProgressView, whose delegate calls and
 * progress values a watcher records in order, and KTimeGraphView, whose stored points and recorded
 * drawing are inspected. failureOf turns a thrown NSException into its reason text, so misuse is
 * compared as strings, with an empty string for a call that succeeds. Each test gets a fresh bar
 * wired to a fresh watcher in SetUp. Further tests check that running timers keep no view alive
 * and that a stopped graph asks for no redraw.
 */
#include <gtest/gtest.h>

#include "Kestrel/View/Misc/KTimeGraphView.h"
#include "Kestrel/View/Misc/KTimedProgressView.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/RecordedDrawing.h"
#include "tests/support/UITestCase.h"

namespace {
using Calls = std::vector<std::string>;

// Records each delegate call's name together with the bar's progress at that moment, so tests see
// both the order of calls and the value each one observed.
class TimedViewWatcher : public NSObject, public KTimedProgressViewDelegate {
    K_CLASS(TimedViewWatcher, NSObject)
    void timedProgressViewWillStart(const Ref<KTimedProgressView>& v) override { note("will-start", v); }
    void timedProgressViewDidStart(const Ref<KTimedProgressView>& v) override { note("did-start", v); }
    void timedProgressViewWillStop(const Ref<KTimedProgressView>& v) override { note("will-stop", v); }
    void timedProgressViewDidStop(const Ref<KTimedProgressView>& v) override { note("did-stop", v); }
    void note(const char* what, const Ref<KTimedProgressView>& view) {
        calls.push_back(what);
        progress.push_back(view->progress());
    }
    Calls calls;
    std::vector<float> progress;

protected:
    // The constructor is not public; the fixture builds the watcher with make.
    TimedViewWatcher() = default;
};
K_DEFINE_CLASS(TimedViewWatcher)

std::string failureOf(const std::function<void()>& call) {
    // Only NSException is caught, so any other exception still ends the test; a call that returns
    // normally maps to the empty string, which the case table uses for no failure.
    try {
        call();
    } catch (const NSException& e) {
        return e.reasonText();
    }
    return "";
}

}  // namespace

class TimedViews : public UITestCase {
protected:
    // Members are built before SetUp runs, but the delegate is attached only in SetUp, after the
    // base fixture's own setup.
    Ref<KTimedProgressView> bar = KTimedProgressView::timedProgressViewWithStyle(UIProgressViewStyleDefault);
    Ref<TimedViewWatcher> watcher = make<TimedViewWatcher>();
    void SetUp() override {
        UITestCase::SetUp();
        bar->setDelegate(watcher);
    }
};

TEST_F(TimedViews, ZeroDurationGoesThroughStartAndStopAtOnce) {
    EXPECT_EQ(bar->duration(), 0);
    EXPECT_EQ(bar->endProgress(), 1);
    // With a zero duration all four callbacks fire inside the call and progress jumps to the end
    // value of 1.
    bar->startWithDuration(0);
    EXPECT_EQ(watcher->calls, (Calls{"will-start", "did-start", "will-stop", "did-stop"}));
    EXPECT_EQ(bar->progress(), 1);
    EXPECT_FALSE(bar->isRunning());
}

TEST_F(TimedViews, ProgressFillsOverItsDurationWithoutMovingBack) {
    bar->startWithDurationStartProgressEndProgress(2.0, 0.2f, 0.8f);
    EXPECT_EQ(watcher->calls, (Calls{"will-start", "did-start"}));
    EXPECT_FLOAT_EQ(bar->progress(), 0.2f);
    float last = bar->progress();
    // Forty ticks of 0.025 s make one second, half the run, so progress should be near 0.2 + 0.5 ×
    // 0.6 = 0.5.
    for (int tick = 1; tick <= 40; ++tick) {
        advance(0.025);
        EXPECT_GE(bar->progress(), last) << tick;
        last = bar->progress();
    }
    EXPECT_GE(bar->progress(), 0.45f);
    EXPECT_LE(bar->progress(), 0.55f);
    EXPECT_TRUE(bar->isRunning());
    advance(1.0);
    EXPECT_FALSE(bar->isRunning());
    EXPECT_EQ(watcher->calls, (Calls{"will-start", "did-start", "will-stop", "did-stop"}));
    // The final value may miss 0.8 by up to 0.05, the size a last tick can leave.
    EXPECT_NEAR(bar->progress(), 0.8f, 0.05f + 1e-6f);
    float ended = bar->progress();
    advance(1.0);
    EXPECT_EQ(bar->progress(), ended);  // no tick after the end

    // A new range wholly above the present one is taken.
    watcher->calls.clear();
    // 0.9 lies above the roughly 0.8 left by the first run, so this range is accepted; stopping at
    // once reports the start value.
    bar->startWithDurationStartProgressEndProgress(1.0, 0.9f, 0.95f);
    bar->stop();
    EXPECT_EQ(bar->startProgress(), 0.9f);
    EXPECT_EQ(watcher->calls, (Calls{"will-start", "did-start", "will-stop", "did-stop"}));
    EXPECT_FLOAT_EQ(watcher->progress.back(), 0.9f);  // stopping keeps the value
}

TEST_F(TimedViews, MisuseFailsItsAssertion) {
    // A bar started with a duration is running, so a second start fails.
    bar->startWithDuration(5);
    EXPECT_EQ(failureOf([&] { bar->start(); }), "Already started");
    bar->stop();
    EXPECT_EQ(failureOf([&] { bar->stop(); }), "Not yet started");
    // With endProgress at 0.5, a start of 0.6 is out of range, and the range 0.7 to 0.6 is
    // reported against its start.
    bar->setEndProgress(0.5f);
    struct Case {
        std::function<void()> call;
        const char* failure;
    } cases[] = {
        {[&] { bar->setDuration(-1); }, "Invalid duration"},
        {[&] { bar->setStartProgress(-0.1f); }, "Invalid startProgress"},
        {[&] { bar->setStartProgress(0.6f); }, "Invalid startProgress"},
        {[&] { bar->setEndProgress(1.1f); }, "Invalid endProgress"},
        {[&] { bar->startWithDurationStartProgressEndProgress(1, 0.7f, 0.6f); }, "Invalid startProgress"},
        {[&] { bar->setDuration(3); }, ""},
    };
    // The streamed failure text names the case that went wrong; the last case, a new duration
    // while stopped, must succeed.
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.call), c.failure) << c.failure;
}

TEST_F(TimedViews, RunningTimersKeepNoViewAlive) {
    Weak<KTimedProgressView> weakBar = bar;
    bar->startWithDuration(10);
    // Dropping the only strong reference frees the running bar at once, so its timer holds no
    // strong reference to it.
    bar = nullptr;
    EXPECT_TRUE(weakBar.expired());

    auto graph = KTimeGraphView::graphWithFrame(CGRectMake(0, 0, 100, 50));
    Weak<KTimeGraphView> weakGraph = graph;
    graph->startGraphing();
    graph = nullptr;
    EXPECT_TRUE(weakGraph.expired());
    advance(1);  // the timers of the views that went are gone
}

TEST_F(TimedViews, TimeGraphShowsTheLastSecondsThatFitItsWidth) {
    auto graph = KTimeGraphView::graphWithFrame(CGRectMake(0, 0, 120, 100));
    graph->addPointForSeries(CGPointMake(-1, 0.5f), ns("early"));  // before any start: time 0
    EXPECT_EQ(as<NSValue>(graph->pointsForSeries(ns("early"))->objectAtIndex(0))->CGPointValue(), CGPointMake(0, 0.5f));
    graph->startGraphing();
    graph->setColorForSeries(UIColor::redColor(), ns("level"));
    for (auto [x, y] : {std::pair{0.5f, 0.2f}, {1.5f, 1.7f}, {2.5f, -0.3f}, {4.0f, 0.5f}, {2.9f, 0.1f}}) {
        graph->addPointForSeries(CGPointMake(x, y), ns("level"));
    }
    advance(3);
    // An x of -1 stands for the current graph time, here 3 s after the start.
    graph->addPointForSeries(CGPointMake(-1, 0.25f), ns("now"));
    EXPECT_EQ(as<NSValue>(graph->pointsForSeries(ns("now"))->objectAtIndex(0))->CGPointValue(), CGPointMake(3, 0.25f));
    // The y of 1.7 is stored as 1.
    EXPECT_EQ(as<NSValue>(graph->pointsForSeries(ns("level"))->objectAtIndex(1))->CGPointValue().y, 1);

    auto ops = recordDrawRect(graph);
    // One stroke per series with points to draw, in the order the series came: "early" has none left
    // of the scrolled edge. 120 points wide at 60 a second shows seconds 1 to 3: the point at 0.5 s is
    // left of the edge, the one at 4 s lies in the future and ends the line, so the later one at 2.9 s
    // is not drawn either.
    ASSERT_EQ(ops.size(), 2u);
    // At 60 points a second the left edge is second 1: (1.5, 1) maps to x 30 at the top, (2.5,
    // -0.3) to x 90 at the bottom edge of the 100-point height.
    EXPECT_EQ(ops[0].path, "M 30 0 L 90 100");
    EXPECT_TRUE(ops[0].strokeColor->isEqual(UIColor::redColor()->CGColor()));
    EXPECT_EQ(ops[0].lineWidth, 2);
    // The second stroke belongs to the "now" series, which was given no colour.
    EXPECT_TRUE(ops[1].strokeColor->isEqual(UIColor::blackColor()->CGColor()));  // no colour: black
}

TEST_F(TimedViews, ASecondStartReplacesTheFirstAndStoppingStopsTheRedraws) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 100, 100));
    window->makeKeyAndVisible();
    auto graph = KTimeGraphView::graphWithFrame(CGRectMake(0, 0, 100, 50));
    window->addSubview(graph);
    graph->startGraphing();
    advance(1);
    // A second start while graphing replaces the first, so a single stop ends graphing with no
    // timer left from either start.
    graph->startGraphing();
    graph->stopGraphing();
    EXPECT_FALSE(graph->isGraphing());
    // Pending display is cleared first, so any redraw request seen later could only come from a
    // timer after the stop.
    graph->layer()->displayIfNeeded();
    advance(1);
    EXPECT_FALSE(graph->layer()->needsDisplay());
}
