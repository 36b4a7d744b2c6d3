#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UIWindow.h"
#include "support/UITestCase.h"

namespace {
// The columns from the first to the last one with ink (alpha above a quarter), -1 when none.
std::pair<int, int> inkColumns(const CGImageRef& image) {
    int first = -1, last = -1;
    for (size_t x = 0; x < image->width(); ++x) {
        for (size_t y = 0; y < image->height(); ++y) {
            if ((image->pixelAt(x, y) & 0xFF) > 0x40) {
                if (first < 0) first = int(x);
                last = int(x);
                break;
            }
        }
    }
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
        EXPECT_EQ(size.height, std::ceil(font->lineHeight() * c.lines)) << c.text;
        if (c.lines == 1) {
            EXPECT_EQ(size.width, std::ceil(UITextWidth(c.text, font))) << c.text;
        }
        // The measured size holds the drawn text: the ink starts near the left and ends inside.
        label->setTextColor(UIColor::blackColor());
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
    const Case cases[] = {{whole + 1, 1, 1}, {whole / 2 + 40, 2, 3}, {UITextWidth("Read the text", font) + 1, 4, 6}};
    for (const Case& c : cases) {
        auto layout = UITextLayoutMake(label->text(), font, c.width, 0, NSLineBreakByWordWrapping);
        EXPECT_GE(layout.lines.size(), c.minLines) << c.width;
        EXPECT_LE(layout.lines.size(), c.maxLines) << c.width;
        // Breaks fall between words: the lines joined by spaces give the text back.
        std::string joined;
        for (const auto& line : layout.lines) {
            EXPECT_LE(UITextWidth(line, font), c.width) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text);
        CGSize fit = label->sizeThatFits(CGSizeMake(c.width, 1000));
        EXPECT_EQ(fit.height, std::ceil(font->lineHeight() * CGFloat(layout.lines.size()))) << c.width;
        EXPECT_LE(fit.width, std::ceil(c.width)) << c.width;
    }
    EXPECT_EQ(UITextLayoutMake(label->text(), font, UITextWidth("Read the text", font) + 1, 0,
                               NSLineBreakByWordWrapping).lines[0],
              "Read the text");
    // A word wider than the line breaks inside it.
    auto layout = UITextLayoutMake(ns("Supercalifragilistic"), font, UITextWidth("Supercali", font) + 1, 0,
                                   NSLineBreakByWordWrapping);
    ASSERT_GE(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0], "Supercali");
}
