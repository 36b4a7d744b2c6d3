/*
 * Checks text measurement and layout against pixels drawn with cairo: labels sized to fit and
 * wrapped by word, scroll offsets clamped to content plus inset, a text view's content size
 * growing with typed text, and line pieces drawn together or apart. The layout tests compare
 * UITextWidth and UITextLayoutMake results with what UILabel and UITextView report. The drawing
 * tests render a view through UIViewRenderImage and scan its pixels, here through inkColumns, to
 * check where text actually lands. No test shares state with another beyond the fixture's own
 * setup.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UITextEngine.h"
#include "Platform/UIKit/UITextView.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/UITestCase.h"

namespace {
// The columns from the first to the last one with ink (alpha above a quarter), -1 when none.
std::pair<int, int> inkColumns(const CGImageRef& image) {
    int first = -1, last = -1;
    for (size_t x = 0; x < image->width(); ++x) {
        for (size_t y = 0; y < image->height(); ++y) {
            // The low byte is tested as the alpha of the pixel; one inked pixel is enough to mark
            // the column, so the scan of that column stops at once.
            if ((image->pixelAt(x, y) & 0xFF) > 0x40) {
                if (first < 0) first = int(x);
                last = int(x);
                break;
            }
        }
    }
    // An image with no ink gives {-1, -1}, which the caller's first-column check rejects.
    return {first, last};
}
}  // namespace

class TextLayout : public UITestCase {};

TEST_F(TextLayout, LabelsSizeToTheirMeasuredTextAndDrawWithinIt) {
    auto font = UIFont::fontWithName(ns("DejaVu Sans"), 20);
    ASSERT_TRUE(font);
    struct Case {
        const char* text;
        int lines;
    };
    const Case cases[] = {{"Hi", 1}, {"Hold your finger", 1}, {"Wide WWW", 1}, {"two\nlines", 2}};
    for (const Case& c : cases) {
        auto label = UILabel::labelWithFrame(CGRectMake(0, 0, 300, 10));
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setText(ns(c.text));
        label->sizeToFit();
        CGSize size = label->bounds().size;
        // The height is the ceiling of whole lines, e.g. two lines of a 20-point font give ceil(2
        // × lineHeight), so a fractional line height never clips the last line.
        EXPECT_EQ(size.height, std::ceil(font->lineHeight() * c.lines)) << c.text;
        if (c.lines == 1) {
            EXPECT_EQ(size.width, std::ceil(UITextWidth(c.text, font))) << c.text;
        }
        // The measured size holds the drawn text: the ink starts near the left and ends inside.
        label->setTextColor(UIColor::blackColor());
        // Rendered at scale 2, columns are device pixels: ink must start within 6 pixels (3
        // points) of the left and end within 12 pixels (6 points) of the measured right edge.
        auto ink = inkColumns(UIViewRenderImage(label, 2)->CGImage());
        EXPECT_GE(ink.first, 0) << c.text;
        EXPECT_LE(ink.first, 6) << c.text;
        EXPECT_LT(ink.second, int(size.width * 2)) << c.text;
        EXPECT_GT(ink.second, int(size.width * 2) - 12) << c.text;
    }
}

TEST_F(TextLayout, WrappedLabelsBreakBetweenWordsWithinTheirWidth) {
    auto font = UIFont::fontWithName(ns("DejaVu Sans"), 17);
    const std::string text = "Read the text aloud while the graph follows your voice";
    auto label = UILabel::labelWithFrame(CGRectMake(0, 0, 10, 10));
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setText(ns(text));
    CGFloat whole = UITextWidth(text, font);
    struct Case {
        CGFloat width;
        size_t minLines, maxLines;
    };
    // A width one point over the whole text fits it on one line; half plus 40 gives two or three;
    // the width of the first three words gives four to six lines for the ten words.
    const Case cases[] = {{whole + 1, 1, 1}, {whole / 2 + 40, 2, 3}, {UITextWidth("Read the text", font) + 1, 4, 6}};
    for (const Case& c : cases) {
        auto layout = UITextLayoutMake(label->text(), font, c.width, 0, NSLineBreakByWordWrapping);
        EXPECT_GE(layout.lines.size(), c.minLines) << c.width;
        EXPECT_LE(layout.lines.size(), c.maxLines) << c.width;
        // Breaks fall between words: the lines joined by spaces give the text back.
        std::string joined;
        for (const auto& line : layout.lines) {
            EXPECT_LE(UITextWidth(line, font), c.width) << line;
            // Joining with single spaces gives the text back only if each break swallows exactly
            // one space and no word is split.
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text);
        // sizeThatFits must agree with the layout at the same width: its height counts the same
        // lines and its width never passes the width offered.
        CGSize fit = label->sizeThatFits(CGSizeMake(c.width, 1000));
        EXPECT_EQ(fit.height, std::ceil(font->lineHeight() * CGFloat(layout.lines.size()))) << c.width;
        EXPECT_LE(fit.width, std::ceil(c.width)) << c.width;
    }
    // Breaking is greedy: the first line takes as many words as fit, so a width just over "Read
    // the text" yields exactly those three words.
    EXPECT_EQ(UITextLayoutMake(label->text(), font, UITextWidth("Read the text", font) + 1, 0,
                               NSLineBreakByWordWrapping).lines[0],
              "Read the text");
    // A word wider than the line breaks inside it.
    auto layout = UITextLayoutMake(ns("Supercalifragilistic"), font, UITextWidth("Supercali", font) + 1, 0,
                                   NSLineBreakByWordWrapping);
    ASSERT_GE(layout.lines.size(), 2u);
    // With no space to break at, the word is cut where the width runs out, one point past the
    // width of "Supercali".
    EXPECT_EQ(layout.lines[0], "Supercali");
}

TEST_F(TextLayout, ScrollViewOffsetsStayWithinTheContentAndItsInset) {
    auto scroll = UIScrollView::scrollViewWithFrame(CGRectMake(0, 0, 100, 200));
    scroll->setContentSize(CGSizeMake(100, 500));
    struct Case {
        UIEdgeInsets inset;
        CGPoint asked, clamped;
    };
    // Content 500 high in a frame 200 high allows y up to 300; with insets 20 and 30 the range is
    // −20 to 500 + 30 − 200 = 330; side insets of 10 on a 100-wide content let x reach 100 + 10 −
    // 100 = 10.
    const Case cases[] = {
        {UIEdgeInsetsZero, {0, 400}, {0, 300}},
        {UIEdgeInsetsZero, {-5, -10}, {0, 0}},
        {UIEdgeInsetsMake(20, 0, 30, 0), {0, -50}, {0, -20}},
        {UIEdgeInsetsMake(20, 0, 30, 0), {0, 400}, {0, 330}},
        {UIEdgeInsetsMake(0, 10, 0, 10), {50, 0}, {10, 0}},
    };
    for (const Case& c : cases) {
        scroll->setContentInset(c.inset);
        EXPECT_EQ(scroll->clampedContentOffset(c.asked), c.clamped) << c.asked.x << "," << c.asked.y;
    }
    // An offset resting at the top stays at the top of a new inset; one scrolled elsewhere stays put.
    scroll->setContentInset(UIEdgeInsetsZero);
    scroll->setContentOffset(CGPointMake(0, 0));
    // The offset was resting at the top (0), so a top inset of 64 moves it to −64.
    scroll->setContentInset(UIEdgeInsetsMake(64, 0, 0, 0));
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, -64));
    scroll->setContentOffset(CGPointMake(0, 100));
    scroll->setContentInset(UIEdgeInsetsZero);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 100));
    // To show the rect's bottom edge at 460 in a 200-point-high view, the offset becomes 460 − 200
    // = 260.
    scroll->scrollRectToVisible(CGRectMake(0, 450, 10, 10), false);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 260));
}

TEST_F(TextLayout, TextViewContentGrowsWithItsTextAndScrolls) {
    auto font = UIFont::fontWithName(ns("DejaVu Sans"), 12);
    auto view = UITextView::textViewWithFrame(CGRectMake(0, 0, 200, 60));
    view->setFont(font);
    // An empty view already has 16 points of height beyond its lines; every expected height below
    // adds those 16 to the line heights.
    EXPECT_EQ(view->contentSize(), CGSizeMake(200, 16));
    std::string text = "one";
    view->setText(ns(text));
    CGFloat line = font->lineHeight();
    EXPECT_NEAR(view->contentSize().height, line + 16, 1e-9);
    for (const char* more : {"\ntwo", "\nthree", "\nfour"}) text += more;
    view->setText(ns(text));
    EXPECT_NEAR(view->contentSize().height, 4 * line + 16, 1e-9);
    // Typing a line more grows it too; a narrower view wraps the long line it types.
    view->becomeFirstResponder();
    // At width 200 the typed line fits without wrapping, so five lines are expected; the frame
    // then narrows to 60 to make the same text wrap.
    view->insertText(ns("\na line that wraps"));
    CGFloat wide = view->contentSize().height;
    EXPECT_NEAR(wide, 5 * line + 16, 1e-9);
    view->setFrame(CGRectMake(0, 0, 60, 60));
    view->layoutIfNeeded();
    EXPECT_GT(view->contentSize().height, wide);
    EXPECT_EQ(view->contentSize().width, 60);
    // The width is set to 100 so the view fills the 100-wide window that is drawn next.
    view->setFrame(CGRectMake(0, 0, 100, 60));

    // Scrolled to the end, the first line is out of sight and the last one shows.
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 100, 60));
    window->makeKeyAndVisible();
    window->addSubview(view);
    view->setTextColor(UIColor::blackColor());
    // Renders the window at scale 1 and counts pixels whose top byte is below 0x80 in the band
    // from y = 8 down one line height, across all 100 columns.
    auto inkInTopRows = [&]() {
        auto image = UIViewRenderImage(window, 1)->CGImage();
        int ink = 0;
        for (size_t y = 8; y < 8 + size_t(line); ++y) {
            for (size_t x = 0; x < 100; ++x) ink += (image->pixelAt(x, y) >> 24) < 0x80;
        }
        return ink;
    };
    int atTop = inkInTopRows();
    EXPECT_GT(atTop, 0);
    // The largest offset whose bottom still lies within the content is its height less the
    // 60-point frame.
    view->setContentOffset(CGPointMake(0, view->contentSize().height - 60));
    EXPECT_NE(inkInTopRows(), atTop);
}

// Words drawn together as pieces of one line land on exactly the pixels of each word drawn alone: plain
// words, words whose characters come from other faces, right-to-left words, bytes that are not UTF-8,
// and under a scaled context.
TEST_F(TextLayout, PiecesOfALineDrawTheSamePixelsAsEachPieceAlone) {
    auto font = UIFont::fontWithName(ns("DejaVu Sans"), 18);
    ASSERT_TRUE(font);
    struct Case {
        std::vector<std::string> words;
        double scale;
    } cases[] = {
        {{"Scan", "faster", "with", "Kestrel", "Pro"}, 1},
        {{"AVAST", "Ty", "fi", "office"}, 2},
        {{"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac", "na\xc3\xafve"}, 1},
        {{"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "abc", "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"}, 1.5},
        {{"not", "UTF-8: \xc3(", "\xff"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        auto draw = [&](bool together) {
            // Each call draws on a fresh 400 by 80 ARGB surface, so the two calls compare nothing
            // but their own drawing.
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 80);
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, c.scale, c.scale);
            cairo_set_source_rgb(cr, 0.1, 0.2, 0.3);
            std::vector<UITextPiece> pieces;
            // The first piece starts at a fractional x, and each later one at the previous x plus
            // its rounded width and 5 points.
            CGFloat x = 3.25;
            for (const std::string& word : c.words) {
                pieces.push_back(UITextPiece{word, x});
                x += std::round(UITextEngineWidth(*font, word)) + 5;
            }
            if (together) {
                UITextEngineDrawPieces(cr, *font, pieces, 20);
            } else {
                // Alone, each word goes through UITextEngineDrawLine with the same font, x and
                // baseline 20 that the pieces carry.
                for (const UITextPiece& piece : pieces) UITextEngineDrawLine(cr, *font, std::string(piece.text), piece.x, 20);
            }
            cairo_surface_flush(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            // The copy covers stride × 80 bytes, so row padding is part of the comparison.
            std::string pixels(reinterpret_cast<const char*>(data), size_t(cairo_image_surface_get_stride(surface)) * 80);
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            return pixels;
        };
        std::string alone = draw(false);
        // A blank surface would make the equality below pass trivially, so at least one byte must
        // be nonzero.
        EXPECT_NE(alone.find_first_not_of('\0'), std::string::npos);
        EXPECT_TRUE(draw(true) == alone);
    }
}
