/*
 * Tests UIColor's white, RGB, HSB and pattern models, UIFont lookup of system and named fonts,
 * UIImage drawing, encoding and orientation, and text layout. Images are drawn through the
 * UIGraphics image context calls, each begun and ended in pairs. The two layout tests check
 * UITextLayoutMake against measured widths from UITextWidth. They cover how lines break at spaces,
 * how the last line allowed gets an ellipsis, and how very long inputs are capped at
 * UITextLayoutMaximumLines and UITextLayoutMaximumLineLength.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIKit.h"
#include "Platform/UIKit/UITextEngine.h"

TEST(UIColor, ModelsGettersAndNamedColours) {
    CGFloat r, g, b, a, w;
    auto grey = UIColor::colorWithWhite(0.5, 0.25);
    EXPECT_TRUE(grey->getWhite(&w, &a));
    EXPECT_FLOAT_EQ(w, 0.5);
    EXPECT_TRUE(grey->getRed(&r, &g, &b, &a));  // monochrome converts to RGB
    EXPECT_FLOAT_EQ(g, 0.5);
    EXPECT_FLOAT_EQ(a, 0.25);
    // Red is held in the RGB model, so asking it for a white value fails.
    EXPECT_FALSE(UIColor::redColor()->getWhite(&w, &a));
    // A description names the colour space, then lists the components.
    EXPECT_EQ(grey->description()->utf8(), "UIDeviceWhiteColorSpace 0.5 0.25");
    EXPECT_EQ(UIColor::redColor()->description()->utf8(), "UIDeviceRGBColorSpace 1 0 0 1");

    // Hue, saturation and brightness: red at hue 0, and back.
    auto red = UIColor::colorWithHue(0, 1, 1, 1);
    EXPECT_TRUE(red->isEqual(UIColor::redColor()));
    CGFloat h, s, v;
    EXPECT_TRUE(UIColor::colorWithRed(0, 0, 1, 1)->getHue(&h, &s, &v, &a));
    // Pure blue sits at two thirds of the hue circle.
    EXPECT_NEAR(h, 2.0 / 3, 1e-6);
    EXPECT_FLOAT_EQ(s, 1);

    EXPECT_TRUE(UIColor::colorWithClassMethodName(ns("clearColor"))->isEqual(UIColor::clearColor()));
    EXPECT_FALSE(UIColor::colorWithClassMethodName(ns("noSuchColor")));
    EXPECT_FALSE(UIColor::blackColor()->isEqual(UIColor::colorWithRed(0, 0, 0, 1)));  // different models
    // Only the alpha is replaced, and it reads back through the CGColor.
    EXPECT_FLOAT_EQ(CGColorGetAlpha(UIColor::redColor()->colorWithAlphaComponent(0.3f)->CGColor()), 0.3f);

    UIGraphicsBeginImageContextWithOptions(CGSizeMake(2, 2), false, 1);
    auto pattern = UIColor::colorWithPatternImage(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    ASSERT_TRUE(pattern);
    // A pattern colour has no RGB components to give.
    EXPECT_FALSE(pattern->getRed(&r, &g, &b, &a));
    EXPECT_EQ(pattern->description()->utf8(), "UIPatternColorSpace");
}

TEST(UIFont, SystemAndNamedFontsThroughFontconfig) {
    auto font = UIFont::systemFontOfSize(12);
    EXPECT_EQ(font->pointSize(), 12);
    // The line height is greater than the point size.
    EXPECT_GT(font->lineHeight(), 12);
    auto bold = UIFont::boldSystemFontOfSize(12);
    EXPECT_TRUE(bold->isBold());
    EXPECT_FALSE(bold->isEqual(font));
    EXPECT_TRUE(UIFont::italicSystemFontOfSize(12)->isItalic());
    // Asking for the same size gives an equal font.
    EXPECT_TRUE(font->fontWithSize(12)->isEqual(font));

    auto named = UIFont::fontWithName(ns("DejaVu Sans"), 20);
    ASSERT_TRUE(named);  // fonts-dejavu-core is installed by scripts/setup
    EXPECT_EQ(named->familyName()->utf8(), "DejaVu Sans");
    // A face name with -Bold resolves to a bold face.
    EXPECT_TRUE(UIFont::fontWithName(ns("DejaVuSans-Bold"), 20)->isBold());
    // An unknown name gives no font rather than a fallback.
    EXPECT_FALSE(UIFont::fontWithName(ns("No Such Font Anywhere"), 12));
    EXPECT_GT(UITextWidth("Hello", named), UITextWidth("Hi", named));
}

TEST(UIImage, DecodesEncodesAndKeepsScale) {
    // Four by two points at scale 2 gives eight by four pixels.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 2);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 2, 2));  // the left half, in points
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(4, 2));
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), 8u);
    // Pixel (1,1) lies in the red left half, which covers pixels 0 to 3. Pixel (6,1) lies in the
    // untouched right half and reads 0.
    EXPECT_EQ(image->CGImage()->pixelAt(1, 1), 0xFF0000FFu);
    EXPECT_EQ(image->CGImage()->pixelAt(6, 1), 0u);

    char directory[] = "/tmp/uiimage-XXXXXX";
    ASSERT_TRUE(mkdtemp(directory));
    // The file is named with @2x, and the loaded image must come back at scale 2 with the same
    // size in points.
    auto path = NSString::stringWithFormat("%s/icon@2x.png", directory);
    ASSERT_TRUE(UIImagePNGRepresentation(image)->writeToFile(path, true));
    auto loaded = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->scale(), 2);
    EXPECT_EQ(loaded->size(), CGSizeMake(4, 2));
    unlink(path->UTF8String());
    rmdir(directory);

    auto turned = UIImage::imageWithCGImage(image->CGImage(), 2, UIImageOrientationRight);
    // Orientation Right swaps width and height: 4 by 2 becomes 2 by 4.
    EXPECT_EQ(turned->size(), CGSizeMake(2, 4));
    // Drawn into a context, the turned image is upright in its own terms: the red half is on top.
    UIGraphicsBeginImageContextWithOptions(turned->size(), false, 1);
    turned->drawAtPoint(CGPointZero);
    auto drawn = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // At scale 1, pixel (1,0) in the top row is red, and pixel (1,3) in the bottom row is empty.
    EXPECT_EQ(drawn->CGImage()->pixelAt(1, 0), 0xFF0000FFu);
    EXPECT_EQ(drawn->CGImage()->pixelAt(1, 3), 0u);

    EXPECT_TRUE(UIImage::imageWithData(UIImageJPEGRepresentation(image, 0.8f)));
    // A JPEG encoding decodes back to an image, while empty data gives none.
    EXPECT_FALSE(UIImage::imageWithData(NSData::data()));
    auto animated = UIImage::animatedImageWithImages(NSArray::arrayWithObjects({image, turned}), 1.5);
    EXPECT_EQ(animated->images()->count(), 2u);
    EXPECT_EQ(animated->duration(), 1.5);
}

TEST(UIStringDrawing, LinesBreakAtSpacesAndTheLastOneIsCutShort) {
    auto font = UIFont::systemFontOfSize(17);
    auto text = ns("Hold your finger on the button while the scan runs.");
    // One point wider than the first line, so "Hold your finger on the" just fits and the next
    // word does not.
    CGFloat width = UITextWidth("Hold your finger on the", font) + 1;
    struct Case {
        NSInteger lines;
        NSLineBreakMode mode;
        std::vector<std::string> expected;
    };
    // With no line limit, both modes wrap to the same three full lines. Clipping to one line keeps
    // the whole text on that line, uncut.
    Case cases[] = {
        {0, NSLineBreakByTruncatingTail, {"Hold your finger on the", "button while the scan", "runs."}},
        {0, NSLineBreakByWordWrapping, {"Hold your finger on the", "button while the scan", "runs."}},
        {1, NSLineBreakByClipping, {"Hold your finger on the button while the scan runs."}},
    };
    for (const Case& c : cases) {
        auto layout = UITextLayoutMake(text, font, width, c.lines, c.mode);
        EXPECT_EQ(layout.lines, c.expected) << c.lines << " " << c.mode;
    }
    auto two = UITextLayoutMake(text, font, width, 2, NSLineBreakByTruncatingTail);
    ASSERT_EQ(two.lines.size(), 2u);
    // With two lines, the second is cut short with an ellipsis and still fits the width.
    EXPECT_TRUE(two.lines[1].ends_with("..."));
    EXPECT_LE(two.widths[1], width);
    auto one = UITextLayoutMake(text, font, width, 1, NSLineBreakByTruncatingTail);
    EXPECT_EQ(one.lines.size(), 1u);
    EXPECT_TRUE(one.lines[0].ends_with("..."));
    // With width 0 the newline still splits the text.
    EXPECT_EQ(UITextLayoutMake(ns("a\nb"), font, 0, 0, NSLineBreakByWordWrapping).lines,
              (std::vector<std::string>{"a", "b"}));
}

// Only what the lines can show is laid out: a long text gives the lines it fills and no more, its last one
// cut short; a line far wider than the width is cut to it (by bisection) like a short one.
TEST(UIStringDrawing, LongTextsAreLaidOutOnlyAsFarAsTheLinesGo) {
    auto font = UIFont::systemFontOfSize(17);
    CGFloat width = 200;
    std::string words;
    while (words.size() < 4'000'000) words += "Hold your finger on the button. ";
    std::string paragraphs;
    while (paragraphs.size() < 1'000'000) paragraphs += "One line.\n";
    std::string title;
    while (title.size() < 48'000) title += "Tap me ";
    struct Case {
        const std::string* text;
        NSInteger lines;
        NSLineBreakMode mode;
        size_t expectedLines;
    };
    // A line limit caps the result at that limit. With no limit, output stops at
    // UITextLayoutMaximumLines, for wrapped words as for one-line paragraphs. The long title is
    // cut to one line.
    const Case cases[] = {
        {&words, 3, NSLineBreakByTruncatingTail, 3},
        {&words, 0, NSLineBreakByWordWrapping, UITextLayoutMaximumLines},
        {&paragraphs, 0, NSLineBreakByTruncatingTail, UITextLayoutMaximumLines},
        {&title, 1, NSLineBreakByTruncatingTail, 1},
    };
    for (const Case& c : cases) {
        auto layout = UITextLayoutMake(ns(*c.text), font, width, c.lines, c.mode);
        SCOPED_TRACE(c.text->substr(0, 12) + " " + std::to_string(c.lines));
        ASSERT_EQ(layout.lines.size(), c.expectedLines);
        // The last line ends in an ellipsis in each case, wrapping mode included, because each
        // text goes on past the lines produced.
        EXPECT_TRUE(layout.lines.back().ends_with("..."));
        for (CGFloat w : layout.widths) EXPECT_LE(w, width);
        // When there are several lines, the first one must be the start of the text.
        if (c.expectedLines > 1) EXPECT_TRUE(c.text->starts_with(layout.lines.front()));
    }
    // A paragraph longer than the engine is handed at once breaks as it would whole.
    std::string twenty = words.substr(0, 20'000);
    // The lines must equal the engine's wrap of the whole 20,000 characters, so splitting the
    // paragraph must not move any break.
    EXPECT_EQ(UITextLayoutMake(ns(twenty), font, width, 0, NSLineBreakByWordWrapping).lines,
              UITextEngineWrap(*font, twenty, width, true));
    // The cut keeps as much of the line as fits beside the ellipsis.
    auto one = UITextLayoutMake(ns(title), font, width, 1, NSLineBreakByTruncatingTail);
    // Dropping the three-character ellipsis leaves the part of the title that was kept.
    std::string kept = one.lines[0].substr(0, one.lines[0].size() - 3);
    // One more character plus the ellipsis would overflow, so the cut keeps as much as fits.
    EXPECT_GT(UITextWidth(title.substr(0, kept.size() + 1) + "...", font), width);
    // Without a width, a line is cut to the bound of a line, and measured so.
    EXPECT_EQ(UITextWidth(title, font), UITextWidth(title.substr(0, UITextLayoutMaximumLineLength), font));
    auto unbounded = UITextLayoutMake(ns(title), font, 0, 1, NSLineBreakByClipping);
    ASSERT_EQ(unbounded.lines.size(), 1u);
    // The three extra characters allow for the ellipsis.
    EXPECT_LE(unbounded.lines[0].size(), UITextLayoutMaximumLineLength + 3);
}
