/*
 * Plays scripts of dictionary pieces in a KTerminalOutputTextView on the test clock and checks the
 * text it shows at set times, the start and stop counts its delegate receives, and the log lines
 * written for pieces it skips. SetUp routes NSLog into the logs vector and attaches the recorder
 * before any test starts output, so every callback and every skip is caught. The at helper keeps
 * elapsed as a running checkpoint and moves the clock only by the difference, so each check names
 * an absolute time and the times given must rise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kestrel/View/Misc/KTerminalOutputTextView.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {
// Counts delegate callbacks, so tests can tell how many runs began and how many reached their end.
class OutputRecorder : public KTerminalOutputTextViewDelegate {
public:
    void terminalOutputTextViewWillStart(const Ref<KTerminalOutputTextView>&) override { ++starts; }
    void terminalOutputTextViewDidStop(const Ref<KTerminalOutputTextView>&) override { ++stops; }
    int starts = 0;
    int stops = 0;
};
}  // namespace

class TerminalOutput : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        // Every log line is kept; each skipped piece is reported here, so tests count entries to
        // see how many pieces were refused.
        NSLogSetOutput([this](const std::string& text) { logs.push_back(text); });
        view = KTerminalOutputTextView::viewWithFrame(CGRectMake(0, 0, 300, 200));
        view->setDelegate(recorder);
    }
    // Moves the clock to the time since the output started.
    void at(NSTimeInterval time) {
        // advance takes a span, so only the difference from the last checkpoint is passed;
        // at(1.05) after at(0.5) advances 0.55 s.
        advance(time - elapsed);
        elapsed = time;
    }
    // Reads the inner text view's whole text, including any text set on it directly before output
    // began.
    std::string shown() const { return view->textView()->text()->utf8(); }

    Ref<KTerminalOutputTextView> view;
    std::shared_ptr<OutputRecorder> recorder = std::make_shared<OutputRecorder>();
    std::vector<std::string> logs;
    NSTimeInterval elapsed = 0;
};

TEST_F(TerminalOutput, PlaysEveryPieceTypeInTurnAndSkipsAnUnknownOne) {
    view->setText(nsarray({
        nsdict({{"type", "string"}, {"string", "$ run\n"}, {"beforeDelay", 1}, {"afterDelay", 1}}),
        nsdict({{"type", "spinner"}, {"states", nsarray({"|", "/", "-", "\\"})}, {"animationInterval", 0.1},
                {"duration", 0.35}}),
        nsdict({{"type", "progress"}, {"duration", 1}, {"length", 10}, {"tailCharacter", "["},
                {"bodyCharacter", "="}, {"headCharacter", "]"}, {"afterDelay", 0.5}}),
        nsdict({{"type", "typed"}, {"string", "ok"}, {"keystrokeDurationBounds", nsarray({0.05, 0.05})}}),
        nsdict({{"type", "beep"}}),
        nsdict({{"type", "keyframe"}, {"frames", nsarray({" .", " ..", " ..."})}, {"framesPerSecond", 10},
                {"duration", 0.3}, {"removedOnCompletion", false}}),
    }));
    // Text set directly on the inner text view stays in front of everything the output appends.
    view->textView()->setText(ns("> "));
    view->startOutput();
    // The start callback arrives within startOutput itself.
    EXPECT_EQ(recorder->starts, 1);

    struct Step {
        NSTimeInterval time;
        std::string text;
    };
    // Each time sits just after a scheduled change; at 2.95 s the bar started at 2.4 s is half
    // done, so 5 of its 10 characters show as tail, three body characters and head.
    const Step steps[] = {
        {0.5, "> "},
        {1.05, "> $ run\n"},
        // The spinner: a state every 0.1 s; the fourth (at 2.4 s) ends it and goes with it.
        {2.15, "> $ run\n|"},
        {2.25, "> $ run\n/"},
        {2.35, "> $ run\n-"},
        {2.45, "> $ run\n"},
        // The bar, from 2.4 s over one second: half of it, then all of it.
        {2.95, "> $ run\n[===]"},
        {3.45, "> $ run\n[========]"},
        {3.85, "> $ run\n[========]"},
        // Typed from 3.9 s, a key every 0.05 s.
        {3.97, "> $ run\n[========]o"},
        {4.02, "> $ run\n[========]ok"},
        // The unknown piece passes; the frames follow from 4.05 s and the last one stays.
        {4.2, "> $ run\n[========]ok ."},
        {4.3, "> $ run\n[========]ok .."},
        {4.4, "> $ run\n[========]ok ..."},
    };
    for (const Step& step : steps) {
        at(step.time);
        EXPECT_EQ(shown(), step.text) << "at " << step.time;
        // The stop comes only when the last piece ends: the frames begin at 4.05 s and last 0.3 s,
        // so the 4.4 s check is the first to see it.
        EXPECT_EQ(recorder->stops, step.time < 4.4 ? 0 : 1) << "at " << step.time;
    }
    ASSERT_EQ(logs.size(), 1u);
    // The piece typed "beep" is the one skipped, and it yields exactly one log line.
    EXPECT_NE(logs[0].find("\"beep\" is unknown"), std::string::npos) << logs[0];
    at(10);
    // Waiting long past the end brings no second stop.
    EXPECT_EQ(recorder->stops, 1);
}

TEST_F(TerminalOutput, PiecesThatCannotPlayAreSkippedAndAnEmptyScriptStopsAtOnce) {
    // With no script, both callbacks fire within the call.
    view->startOutput();  // no script
    EXPECT_EQ(recorder->starts, 1);
    EXPECT_EQ(recorder->stops, 1);
    view->setText(NSArray::array());
    view->startOutput();
    EXPECT_EQ(recorder->stops, 2);
    EXPECT_EQ(shown(), "");

    // Builds a playable bar and overrides one key, so each entry differs from a valid piece in one
    // value only.
    auto progress = [](const Ref<NSDictionary>& changes) {
        auto piece = nsdict({{"type", "progress"}, {"duration", 1}, {"length", 10}, {"bodyCharacter", "="}});
        piece->addEntriesFromDictionary(changes);
        return piece;
    };
    view->setText(nsarray({
        ns("not a piece"),
        nsdict({{"string", "no type"}}),
        progress(nsdict({{"length", 0}})),
        progress(nsdict({{"duration", 0}})),
        progress(nsdict({{"bodyCharacter", ""}})),
        progress(nsdict({{"length", 1e7}})),  // a bar that would grow without pause
        nsdict({{"type", "keyframe"}, {"frames", nsarray({"x"})}, {"framesPerSecond", 0}, {"duration", 1}}),
        nsdict({{"type", "keyframe"}, {"frames", NSArray::array()}, {"framesPerSecond", 5}, {"duration", 1}}),
        nsdict({{"type", "spinner"}, {"states", nsarray({"x"})}, {"animationInterval", 0}, {"duration", 1}}),
        nsdict({{"type", "spinner"}, {"animationInterval", 0.1}, {"duration", 1}}),
        // A single frame shown for its duration, then removed.
        nsdict({{"type", "keyframe"}, {"frames", nsarray({"*"})}, {"framesPerSecond", 4}, {"duration", 0.5},
                {"removedOnCompletion", true}}),
        nsdict({{"type", "string"}, {"string", "end"}}),
    }));
    view->startOutput();
    // All ten unplayable entries are logged during startOutput, before the clock moves; the later
    // count shows nothing more is logged while the rest plays.
    EXPECT_EQ(logs.size(), 10u);
    at(0.3);
    // The single frame lasts 0.5 s, so it shows at 0.3 s and by 0.6 s has been removed and
    // replaced by "end".
    EXPECT_EQ(shown(), "*");
    at(0.6);
    EXPECT_EQ(shown(), "end");
    // Third stop: one for the missing script, one for the empty one, one for this run.
    EXPECT_EQ(recorder->stops, 3);
    EXPECT_EQ(logs.size(), 10u);
}

TEST_F(TerminalOutput, StartingAgainWhilePlayingPlaysOneSequenceFromTheStart) {
    view->setText(nsarray({
        nsdict({{"type", "string"}, {"string", "x"}, {"afterDelay", 0.2}}),
        nsdict({{"type", "spinner"}, {"states", nsarray({"|", "/"})}, {"animationInterval", 0.1}, {"duration", 0.25}}),
        nsdict({{"type", "string"}, {"string", "."}}),
    }));
    view->startOutput();
    at(0.35);
    // At 0.35 s the string and its 0.2 s delay are over and the spinner shows its first state.
    ASSERT_EQ(shown(), "x|");
    // The spinner's state goes with the output it belonged to; the text shown before stays.
    view->startOutput();
    // Restarting drops the running spinner's state but appends nothing within the call; the second
    // "x" is there by 0.6 s and the new spinner's first state by 0.7 s.
    EXPECT_EQ(shown(), "x");
    at(0.6);
    EXPECT_EQ(shown(), "xx");
    at(0.7);
    EXPECT_EQ(shown(), "xx|");
    at(3);
    EXPECT_EQ(shown(), "xx.");
    EXPECT_EQ(recorder->starts, 2);
    // Two starts but one stop: the run replaced by the restart never reports its end.
    EXPECT_EQ(recorder->stops, 1);

    // A frame that goes on completion goes too; one that stays, stays.
    for (bool removed : {true, false}) {
        // Clears what earlier runs left, so whether the frame remains can be read from the whole
        // text.
        view->textView()->setText(ns(""));
        view->setText(nsarray({nsdict({{"type", "keyframe"}, {"frames", nsarray({"*"})}, {"framesPerSecond", 10},
                                       {"duration", 1}, {"removedOnCompletion", removed}})}));
        view->startOutput();
        at(elapsed + 0.15);
        ASSERT_EQ(shown(), "*");
        view->setText(NSArray::array());
        // Restarting with an empty script ends the keyframe piece at once, taking its frame along
        // only when removedOnCompletion is true.
        view->startOutput();
        EXPECT_EQ(shown(), removed ? "" : "*");
        // Two more seconds pass the frame's own one-second end; nothing from the replaced piece
        // changes the text afterwards.
        at(elapsed + 2);
        EXPECT_EQ(shown(), removed ? "" : "*");
    }
}

TEST_F(TerminalOutput, APieceChangedWhileItPlaysPlaysOnAsItBegan) {
    auto states = nsarray({"a", "b", "c"});
    auto spinner = nsdict({{"type", "spinner"}, {"states", states}, {"animationInterval", 0.1}, {"duration", 0.35}});
    auto frames = nsarray({"1", "2"});
    auto keyframe = nsdict({{"type", "keyframe"}, {"frames", frames}, {"framesPerSecond", 10}, {"duration", 0.2}});
    view->setText(nsarray({spinner, keyframe}));
    view->startOutput();
    at(0.15);
    ASSERT_EQ(shown(), "a");
    // These edits change the very dictionary and array the view was given, yet the spinner keeps
    // its three states and its 0.35 s duration.
    spinner->removeObjectForKey(ns("states"));
    spinner->setObjectForKey(ns(0.05), ns("duration"));
    states->removeAllObjects();
    at(0.25);
    EXPECT_EQ(shown(), "b");
    at(0.55);
    // The spinner ends near 0.4 s and the frames follow at ten a second, so "1" shows at 0.55 s
    // and "2" at 0.65 s, even after the frames array is emptied.
    EXPECT_EQ(shown(), "1");
    frames->removeAllObjects();
    keyframe->removeObjectForKey(ns("frames"));
    at(0.65);
    EXPECT_EQ(shown(), "2");
    at(1);
    EXPECT_EQ(recorder->stops, 1);
    // Without a removedOnCompletion key the last frame stays after the stop.
    EXPECT_EQ(shown(), "2");
}

TEST_F(TerminalOutput, TypedTextTakesItsKeystrokesAndKeepsSurrogatePairsWhole) {
    view->setText(nsarray({
        nsdict({{"type", "typed"}, {"string", "a\xF0\x9F\x98\x80" "b"}, {"keystrokeDurationBounds", nsarray({0.1, 0.3})}}),
    }));
    view->startOutput();
    std::vector<std::string> seen{shown()};
    // Samples every 0.05 s, keeping each distinct text, until the stop arrives or 2 s have passed.
    for (int i = 0; i < 40 && recorder->stops == 0; ++i) {
        at(elapsed + 0.05);
        if (shown() != seen.back()) seen.push_back(shown());
    }
    // The four-byte character appears in one step between "a" and "b", never in part.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "a", "a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80" "b"}));
    EXPECT_EQ(recorder->stops, 1);
    // Three keystrokes (the pair is one) and the wait that finds no more, of 0.1 to 0.3 s each.
    EXPECT_GE(elapsed, 0.4);
    // Four waits of 0.1 to 0.3 s give 0.4 to 1.2 s, and sampling every 0.05 s can overshoot by one
    // step, hence 1.25.
    EXPECT_LE(elapsed, 1.25);
}

TEST_F(TerminalOutput, RendersWithItsLastLineInSight) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 200, 80));
    window->makeKeyAndVisible();
    view->setFrame(CGRectMake(0, 0, 200, 80));
    view->setBackgroundColor(UIColor::blackColor());
    view->setTextColor(UIColor::greenColor());
    view->setFont(UIFont::fontWithName(ns("DejaVu Sans Mono"), 12));
    window->addSubview(view);
    auto lines = NSMutableArray::array();
    for (int i = 1; i <= 8; ++i) {
        // Eight pieces 0.1 s apart end well before the 2 s check; only the last has no newline.
        lines->addObject(nsdict({{"type", "string"}, {"string", i < 8 ? "line\n" : "LAST LINE"}, {"afterDelay", 0.1}}));
    }
    view->setText(lines);
    view->startOutput();
    at(2);
    ASSERT_EQ(recorder->stops, 1);

    auto textView = view->textView();
    // hidden is how far the content overflows the 80-point view; an offset equal to it puts the
    // end of the text at the bottom.
    CGFloat hidden = textView->contentSize().height - textView->bounds().size.height;
    ASSERT_GT(hidden, 0);
    EXPECT_EQ(textView->contentOffset(), CGPointMake(0, hidden));

    TemporaryFolder folder;
    auto file = ns(folder.path() + "/terminal.png");
    // Rendering at scale 1 gives one pixel per point, so pixel rows match point positions.
    ASSERT_TRUE(UIViewRenderToPNGFile(window, file, 1));
    auto image = UIImage::imageWithContentsOfFile(file);
    ASSERT_NE(image, nullptr);
    auto pixels = image->CGImage();
    ASSERT_EQ(pixels->width(), 200u);
    // Green text on black: the last line, 8 points above the bottom, is drawn; the corner is background.
    EXPECT_EQ(pixels->pixelAt(199, 0) >> 8, 0x000000u);
    auto greenInRows = [&](size_t from, size_t to) {
        int count = 0;
        for (size_t y = from; y < to; ++y) {
            for (size_t x = 0; x < 200; ++x) {
                uint32_t p = pixels->pixelAt(x, y);
                // Reading the bytes as the corner check does, a pixel counts when its
                // second-highest byte is above half and its top byte is low, which tells the green
                // ink from the black background.
                if (((p >> 16) & 0xFF) > 0x80 && (p >> 24) < 0x40) ++count;
            }
        }
        return count;
    };
    CGFloat lineHeight = view->font()->lineHeight();
    // The band runs from one line height above row 72 down to row 72, where the last line sits.
    EXPECT_GT(greenInRows(size_t(80 - 8 - lineHeight), 80 - 8), 20);
    // "LAST LINE" is wider than "line": its ink reaches further right.
    int rightOfLine = 0;
    // Same band, but only columns from 60 rightward, which a short line would not reach.
    for (size_t y = size_t(80 - 8 - lineHeight); y < 72; ++y) {
        for (size_t x = 60; x < 200; ++x) {
            if (((pixels->pixelAt(x, y) >> 16) & 0xFF) > 0x80) ++rightOfLine;
        }
    }
    EXPECT_GT(rightOfLine, 0);
}
