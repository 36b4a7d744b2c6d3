/*
 * Drives a KTypingAnimatedTextView through a fixture that writes a short tone into a temporary
 * bundle, makes that folder the main bundle and then creates the view with a monospaced font and a
 * counting delegate. Tests call startTyping and then type(), which steps the animation clock one
 * frame at a time. As it goes, type() records in label order when each character label becomes
 * visible and whether the keystroke sound started in that frame. Those times and sounds are
 * checked against the fade spacing and the random pauses, layout is checked through label frames,
 * and one test renders the window to PNG and counts dark pixels per line band.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/System/BuildPath.h"
#include "Platform/System/PlatformRandom.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {
// Counts the delegate's begin and end reports, so tests can check how many each startTyping,
// interrupted text or empty text produced.
class TypingRecorder : public KTypingAnimatedTextViewDelegate {
public:
    void KTypingAnimatedTextViewDidBeginTyping(const Ref<KTypingAnimatedTextView>&) override { ++begins; }
    void KTypingAnimatedTextViewDidEndTyping(const Ref<KTypingAnimatedTextView>&) override { ++ends; }
    int begins = 0;
    int ends = 0;
};

// A label's appearance and whether the keystroke sound started with it.
struct Keystroke {
    std::string character;
    // Seconds since type() began, taken before the frame's advance, so a label visible after the
    // first frame gets 0 even though one frame has passed.
    NSTimeInterval time;
    // True only when the player went from not playing to playing in that frame; every label first
    // seen in the same frame gets the same value.
    bool sounded;
};
}  // namespace

// Each test gets a fresh bundle folder and a fresh recorder; the main bundle is pointed at the
// folder before the view is created, and the first test asserts that the view has a keystroke
// sound right after this setup.
class TypingAnimatedText : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        // The keystroke sound of the bundle: 50 ms of a tone, made here.
        ASSERT_TRUE(writeSineFile(bundle.path() + "/introduction_typing_keystroke.caf", 0.05, 0.5,
                                  SF_FORMAT_CAF | SF_FORMAT_PCM_16));
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(bundle.path())));
        view = KTypingAnimatedTextView::viewWithFrame(CGRectMake(0, 0, 200, 100));
        // A monospaced font gives every character the same width, which the layout test relies on
        // when it places labels at multiples of the first label's width.
        view->setFont(UIFont::fontWithName(ns("DejaVu Sans Mono"), 12));
        view->setDelegate(recorder);
    }

    // characterLabels holds one label per character, spaces and newlines included, so index i is
    // the i-th character of the text.
    Ref<UILabel> label(NSUInteger index) const { return as<UILabel>(view->characterLabels()->objectAtIndex(index)); }

    // Runs the clock frame by frame until typing has ended (or the limit), noting each label as it shows.
    std::vector<Keystroke> type(NSTimeInterval limit = 10) {
        std::vector<Keystroke> seen;
        // The count is taken once, so the labels of the text set before the call are the only ones
        // followed.
        NSUInteger count = view->characterLabels()->count();
        Ref<AVAudioPlayer> sound = view->keystrokeSound();
        bool wasPlaying = false;
        // The end count is captured on entry, so the loop stops at the next end report even when
        // earlier runs already raised the count.
        int ends = recorder->ends;
        for (NSTimeInterval t = 0; t < limit && recorder->ends == ends; t += CAAnimationEngine::kFrameInterval) {
            advance(CAAnimationEngine::kFrameInterval);
            bool playing = sound->isPlaying();
            // Only the next unrecorded label is checked, so a later label that is already visible
            // waits until every earlier one has shown; several labels can be recorded in one
            // frame.
            while (seen.size() < count && !label(seen.size())->isHidden()) {
                seen.push_back({label(seen.size())->text()->utf8(), t, playing && !wasPlaying});
            }
            wasPlaying = playing;
        }
        return seen;
    }

    TemporaryFolder bundle;
    Ref<KTypingAnimatedTextView> view;
    std::shared_ptr<TypingRecorder> recorder = std::make_shared<TypingRecorder>();
};

TEST_F(TypingAnimatedText, LettersAppearInOrderEachWithItsKeystrokeSound) {
    ASSERT_TRUE(view->keystrokeSound());
    // With no pauses, only the fade of 0.125 s spaces the characters.
    view->setKeystrokeDelayRange({0, 0});
    view->setText(ns("ab c"));
    for (NSUInteger i = 0; i < 4; ++i) {
        EXPECT_TRUE(label(i)->isHidden());
        EXPECT_EQ(label(i)->alpha(), 0);
    }
    view->startTyping();
    // The begin report comes within startTyping itself, before any frame runs.
    EXPECT_EQ(recorder->begins, 1);
    std::vector<Keystroke> seen = type();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(recorder->ends, 1);
    // Without pauses a character follows the last every 0.125 s; the space comes without a sound.
    const char* characters[] = {"a", "b", " ", "c"};
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].character, characters[i]);
        // The tolerance of one and a half frames covers the one-frame lag of recorded times; for
        // example, the space (i = 2) must show near 0.25 s.
        EXPECT_NEAR(seen[i].time, 0.125 * double(i), CAAnimationEngine::kFrameInterval * 1.5);
        // Index 2 is the space, the only character expected without a new sound.
        EXPECT_EQ(seen[i].sounded, i != 2);
    }
    // Faded in: the model alpha stays 0 while the kept animation shows the label whole.
    EXPECT_EQ(label(3)->alpha(), 0);
    EXPECT_FLOAT_EQ(label(3)->layer()->presentationLayer()->opacity(), 1.0f);
}

TEST_F(TypingAnimatedText, PausesAreDrawnFromTheSeededRandomSource) {
    // No delay range is set here, so the view's default range supplies the pauses.
    view->setText(ns("typed"));
    auto run = [&] {
        // Reseeding before each run makes both runs draw the same pauses, so their times must
        // match.
        PlatformRandom::seed(7);
        view->startTyping();
        return type();
    };
    std::vector<Keystroke> first = run();
    std::vector<Keystroke> second = run();
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(recorder->begins, 2);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(first[i].time, second[i].time, CAAnimationEngine::kFrameInterval * 1.5) << i;
        if (i == 0) continue;
        // Each character waits its own pause of 0 to 0.3 s after the last one's fade of 0.125 s.
        double gap = first[i].time - first[i - 1].time;
        EXPECT_GE(gap, 0.125 - CAAnimationEngine::kFrameInterval) << i;
        // The largest gap is the fade plus the longest pause, 0.125 + 0.3 = 0.425 s, widened by
        // one frame each way for sampling.
        EXPECT_LE(gap, 0.425 + CAAnimationEngine::kFrameInterval) << i;
    }
    // Four gaps without pauses would take exactly 4 × 0.125 = 0.5 s, so requiring more than 0.6 s
    // shows that the pauses add over 0.1 s in total.
    EXPECT_GT(first.back().time - first.front().time, 0.5 + 0.1) << "some pauses are longer than none";
}

TEST_F(TypingAnimatedText, CharactersFlowIntoLinesWithinTheWidth) {
    view->setText(ns("ab\nc"));
    // The first label's height serves as the line height for every later row.
    CGFloat h = label(0)->frame().size.height;
    ASSERT_GT(h, 0);
    EXPECT_EQ(label(0)->frame().origin, CGPointMake(0, 0));
    EXPECT_EQ(label(1)->frame().origin, CGPointMake(label(0)->frame().size.width, 0));
    // The newline's label takes no width; the character after it starts the next row at x 0 and y
    // h.
    EXPECT_EQ(label(2)->frame().size.width, 0);
    EXPECT_EQ(label(3)->frame().origin, CGPointMake(0, h));
    EXPECT_EQ(label(0)->autoresizingMask(), 36u);

    // A line that does not fit wraps at the character that would cross the edge.
    view->setFrame(CGRectMake(0, 0, label(0)->frame().size.width * 2.5f, 100));
    view->setText(ns("wxyz"));
    CGFloat w = label(0)->frame().size.width;
    EXPECT_EQ(label(1)->frame().origin, CGPointMake(w, 0));
    EXPECT_EQ(label(2)->frame().origin, CGPointMake(0, h));
    EXPECT_EQ(label(3)->frame().origin, CGPointMake(w, h));
    // The size passed in is not used for the width: the result is the view's own width and the
    // height of the two rows the text takes.
    EXPECT_EQ(view->sizeThatFits(CGSizeMake(1, 1)), CGSizeMake(w * 2.5f, 2 * h));

    view->setFrame(CGRectMake(0, 0, 200, 100));
    view->setText(ns("one line"));
    // The width stays the view's 200 even though the text is shorter; only the height follows the
    // text.
    EXPECT_EQ(view->sizeThatFits(CGSizeZero), CGSizeMake(200, h));
    view->setText(ns(""));
    // Empty text has no rows, so the height is 0.
    EXPECT_EQ(view->sizeThatFits(CGSizeZero), CGSizeMake(200, 0));
}

TEST_F(TypingAnimatedText, ANewTextEndsTheOldTypingAndNothingIsLeftToTypeIsDoneAtOnce) {
    view->setKeystrokeDelayRange({0, 0});
    view->setText(ns("old text"));
    view->startTyping();
    // With no pauses, the second label shows at about 0.125 s, well before 0.3 s.
    advance(0.3);
    ASSERT_FALSE(label(1)->isHidden());
    // Setting text during typing replaces the labels and stops the old run; the hidden labels
    // after two more seconds and the zero end count show that no end is reported for it.
    view->setText(ns("new"));
    advance(2);
    for (NSUInteger i = 0; i < 3; ++i) EXPECT_TRUE(label(i)->isHidden()) << i;
    EXPECT_EQ(recorder->ends, 0);
    view->startTyping();
    EXPECT_EQ(type().size(), 3u);
    EXPECT_EQ(recorder->ends, 1);

    view->setText(ns(""));
    // With nothing to type, startTyping reports its begin and its end at once; this is the third
    // begin and the second end.
    view->startTyping();
    EXPECT_EQ(recorder->begins, 3);
    EXPECT_EQ(recorder->ends, 2);

    // The labels keep their finished fades, yet the view goes when its owner lets it go.
    view->setText(ns("kept"));
    view->startTyping();
    EXPECT_EQ(type().size(), 4u);
    // Once the fixture drops its strong reference, the weak one must expire, so nothing left by
    // the finished typing may hold the view.
    Weak<KTypingAnimatedTextView> weak = view;
    view = nullptr;
    EXPECT_TRUE(weak.expired());
}

TEST_F(TypingAnimatedText, RendersTheTypedText) {
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 200, 100));
    window->makeKeyAndVisible();
    view->setBackgroundColor(UIColor::whiteColor());
    view->setTextColor(UIColor::blackColor());
    view->setFont(UIFont::fontWithName(ns("DejaVu Sans Mono"), 20));
    view->setText(ns("Typed\ntext"));
    window->addSubview(view);
    TemporaryFolder folder;
    // Renders the window to a PNG at scale 1, reloads it and counts the pixels in rows [top,
    // bottom) whose highest byte from pixelAt is below 0x60; it returns -1 when the image cannot
    // be loaded, which fails both the zero and the above-40 checks.
    auto darkPixels = [&](const std::string& name, size_t top, size_t bottom) {
        auto file = ns(folder.path() + "/" + name);
        EXPECT_TRUE(UIViewRenderToPNGFile(window, file, 1));
        auto image = UIImage::imageWithContentsOfFile(file);
        if (!image) return -1;
        auto pixels = image->CGImage();
        int count = 0;
        for (size_t y = top; y < bottom; ++y) {
            for (size_t x = 0; x < pixels->width(); ++x) {
                if (((pixels->pixelAt(x, y) >> 24) & 0xFF) < 0x60) ++count;
            }
        }
        return count;
    };
    CGFloat line = label(0)->frame().size.height;
    // Every label is hidden before typing, so the white background alone is drawn.
    EXPECT_EQ(darkPixels("before.png", 0, 100), 0) << "nothing shows before typing";
    view->startTyping();
    type();
    ASSERT_EQ(recorder->ends, 1);
    // Both lines are drawn, the second below the first; below them the view stays white.
    EXPECT_GT(darkPixels("first.png", 0, size_t(line)), 40);
    EXPECT_GT(darkPixels("second.png", size_t(line), size_t(2 * line)), 40);
    // The band starts one row below the second line, so edge pixels of the text are not counted.
    EXPECT_EQ(darkPixels("below.png", size_t(2 * line) + 1, 100), 0);
}

// Uses the resources of the built app instead of a generated tone, so the real keystroke file must
// load and have a playable length.
TEST(TypingAnimatedTextSound, TheShippedKeystrokeSoundPlays) {
    TestEnvironment environment;
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(KESTREL_BUILD_PATH(KESTREL_APP_RESOURCES))));
    auto view = KTypingAnimatedTextView::viewWithFrame(CGRectMake(0, 0, 100, 20));
    ASSERT_TRUE(view->keystrokeSound());
    EXPECT_GT(view->keystrokeSound()->duration(), 0.02);
    EXPECT_LT(view->keystrokeSound()->duration(), 0.125) << "a keystroke ends before the next one's fade";
}
