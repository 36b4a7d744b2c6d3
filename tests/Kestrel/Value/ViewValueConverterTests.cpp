/*
 * Checks that dictionary descriptions convert into configured views. Each key names a property
 * whose value is converted to that property's type, nested dictionaries become subviews, layers or
 * parts, and unknown keys are ignored. Tests cover plain views, labels, text fields, image views,
 * activity indicators, an information panel, a typing text view, a button with values per state
 * and a bordered view. Several results are rendered, and pixels are read as packed 32-bit values.
 * hasReddishPixel searches a rectangle for a mostly red pixel, so the text checks do not depend on
 * exact glyph placement.
 */
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/Value/KValueConverter.h"
#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {

// Fixture providing the UI environment that views and rendering need.
class TypedViewConverters : public UITestCase {};

// Whether some pixel of the rectangle (pixels) is mostly red.
bool hasReddishPixel(const CGImageRef& image, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t p = image->pixelAt(x, y);
            // The pixel's top byte is red, then green, blue and alpha, as the red fill 0xFF0000FF
            // shows below. A pixel counts when red is above 0xA0 and green and blue are below
            // 0x60, which leaves room for blended text edges. The scan excludes x1 and y1.
            if ((p >> 24) > 0xA0 && ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60) return true;
        }
    }
    return false;
}

TEST_F(TypedViewConverters, PlainViewWithSubviewsLayerAndGeometry) {
    // Values come as text, numbers or nested descriptions. The tag "7" becomes 7, and the mask
    // text gives 18 as in the text tests. Layer keys apply to the view's own layer, each subviews
    // entry becomes a new subview, and unknownKey is ignored without failing the conversion.
    auto view = KValueConverter_convert<UIView>(nsdict({
        {"frame", "{{0, 0}, {100, 50}}"},
        {"backgroundColor", 0xFF0000FFu},
        {"contentScaleFactor", 2},
        {"tag", "7"},
        {"autoresizingMask", "UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight"},
        {"layer", nsdict({{"cornerRadius", 6}, {"name", "backing"}})},
        {"subviews", nsarray({nsdict({{"text", "first"}}), nsdict({{"frame", "{{1, 2}, {3, 4}}"}})})},
        {"unknownKey", 1},
    }));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 100, 50));
    EXPECT_TRUE(view->backgroundColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(view->contentScaleFactor(), 2);
    EXPECT_EQ(view->tag(), 7);
    EXPECT_EQ(view->autoresizingMask(), 18u);
    EXPECT_EQ(view->layer()->cornerRadius(), 6);
    EXPECT_EQ(view->layer()->name()->utf8(), "backing");
    EXPECT_EQ(view->layer()->bounds(), CGRectMake(0, 0, 100, 50));  // only the described layer keys are copied
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews()[1]->frame(), CGRectMake(1, 2, 3, 4));

    // Rendered at scale 1, the centre pixel shows the red background.
    auto image = UIViewRenderImage(view, 1)->CGImage();
    EXPECT_EQ(image->pixelAt(50, 25), 0xFF0000FFu);
}

TEST_F(TypedViewConverters, LabelsTextFieldsImageViewsAndIndicators) {
    // numberOfLines 0 allows any number of lines, the font number gives a system font of that
    // size, and textAlignment takes the raw number.
    auto label = KValueConverter_convert<UILabel>(nsdict({
        {"frame", "{{0, 0}, {60, 200}}"},
        {"text", "A label with enough words to wrap over several lines"},
        {"numberOfLines", 0},
        {"enabled", false},
        {"textColor", "blue"},
        {"font", 16},
        {"shadowOffset", "{1, 1}"},
        {"textAlignment", 1},
    }));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_TRUE(label->font()->isEqual(UIFont::systemFontOfSize(16)));
    EXPECT_EQ(label->textAlignment(), NSTextAlignment(1));
    // With no line limit, the text wrapped at 60 points needs more than two lines' height.
    EXPECT_GT(label->sizeThatFits(CGSizeMake(60, 1000)).height, 2 * label->font()->lineHeight());

    // leftView is a nested view description, and the __insertionPointColor key sets the field's
    // insertionPointColor.
    auto field = KValueConverter_convert<KEnhancedUITextField>(nsdict({
        {"text", "typed"},
        {"placeholder", "hint"},
        {"secureTextEntry", true},
        {"keyboardType", 4},
        {"enabled", false},
        {"leftView", nsdict({{"frame", "{{0, 0}, {8, 8}}"}})},
        {"__insertionPointColor", "green"},
    }));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text()->utf8(), "typed");
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->keyboardType(), UIKeyboardType(4));
    EXPECT_FALSE(field->isEnabled());
    ASSERT_NE(field->leftView(), nullptr);
    EXPECT_EQ(field->leftView()->frame().size, CGSizeMake(8, 8));
    EXPECT_TRUE(field->insertionPointColor()->isEqual(UIColor::greenColor()));

    // Two 2 by 2 frames, the first of which is also the still image; startAnimating true leaves
    // the view animating after conversion.
    auto frames = nsarray({plainImage(2, 2, 1, 0xFF0000FF), plainImage(2, 2, 1, 0x00FF00FF)});
    auto imageView = KValueConverter_convert<UIImageView>(nsdict({
        {"image", frames->objectAtIndex(0)},
        {"animationImages", frames},
        {"animationDuration", 0.5},
        {"animationRepeatCount", 2},
        {"startAnimating", true},
    }));
    ASSERT_NE(imageView, nullptr);
    EXPECT_EQ(imageView->animationImages()->count(), 2u);
    EXPECT_EQ(imageView->animationDuration(), 0.5);
    EXPECT_TRUE(imageView->isAnimating());

    // The indicator takes its style as a raw number, a colour by name and the startAnimating
    // action key.
    auto indicator = KValueConverter_convert<UIActivityIndicatorView>(
        nsdict({{"activityIndicatorViewStyle", 0}, {"color", "red"}, {"hidesWhenStopped", false}, {"startAnimating", true}}));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->activityIndicatorViewStyle(), UIActivityIndicatorViewStyle(0));
    EXPECT_TRUE(indicator->color()->isEqual(UIColor::redColor()));
    EXPECT_TRUE(indicator->isAnimating());
}

TEST_F(TypedViewConverters, InformationPanelCopiesItsDescribedParts) {
    // Each part's description is converted and its properties copied onto the panel's existing
    // part, so only properties the part's own class declares arrive.
    auto panel = KValueConverter_convert<KInformationModalView>(nsdict({
        {"textLabel", nsdict({{"text", "Saving"}, {"textColor", "red"}, {"frame", "{{1, 1}, {1, 1}}"}})},
        {"spinnerView", nsdict({{"color", "blue"}})},
        {"modalScreen", nsdict({{"alpha", 0.25}})},
    }));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->textLabel()->text()->utf8(), "Saving");
    EXPECT_TRUE(panel->textLabel()->textColor()->isEqual(UIColor::redColor()));
    EXPECT_NE(panel->textLabel()->frame(), CGRectMake(1, 1, 1, 1));  // declared by the view: not copied
    EXPECT_TRUE(panel->spinnerView()->color()->isEqual(UIColor::blueColor()));
    EXPECT_EQ(panel->modalScreen()->alpha(), 0.25f);
}

// A typing view from its description: its own keys after the view's, the pause range from the first and
// the last element of an array (the zero range when there is none), and the text typed in its colour.
TEST_F(TypedViewConverters, TypingAnimatedTextViewTypesItsDescribedText) {
    // Comma text for keystrokeDelayRange takes its first and last numbers, so "0.01, 0.5, 0.02"
    // gives 0.01 to 0.02 and the middle number is ignored.
    auto view = KValueConverter_convert<KTypingAnimatedTextView>(nsdict({
        {"frame", "{{0, 0}, {120, 40}}"},
        {"backgroundColor", "white"},
        {"text", "HI"},
        {"font", 24},
        {"textColor", "red"},
        {"keystrokeDelayRange", "0.01, 0.5, 0.02"},
        {"keystrokeAnimationDuration", "0.05"},
    }));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 120, 40));
    EXPECT_EQ(view->text()->utf8(), "HI");
    // One character label per character of the text.
    EXPECT_EQ(view->characterLabels()->count(), 2u);
    EXPECT_TRUE(view->font()->isEqual(UIFont::systemFontOfSize(24)));
    EXPECT_TRUE(view->textColor()->isEqual(UIColor::redColor()));
    EXPECT_DOUBLE_EQ(view->keystrokeDelayRange().lowerBound, 0.01);
    EXPECT_DOUBLE_EQ(view->keystrokeDelayRange().upperBound, 0.02);
    EXPECT_DOUBLE_EQ(view->keystrokeAnimationDuration(), 0.05);

    // A one-element array gives a range of zero width. Bracketed text is read as JSON, with string
    // numbers accepted. An empty array or a plain number gives the zero range.
    const std::pair<Id, KTypingAnimatedTextViewKeystrokeDelayRange> ranges[] = {
        {nsarray({0.1, 0.2, 0.3}), {0.1, 0.3}},
        {nsarray({0.25}), {0.25, 0.25}},
        {ns("[0.05, \"0.4\"]"), {0.05, 0.4}},
        {nsarray({}), {0, 0}},
        {ns(5), {0, 0}},
    };
    for (const auto& [entry, range] : ranges) {
        auto described = KValueConverter_convert<KTypingAnimatedTextView>(nsdict({{"keystrokeDelayRange", entry}}));
        ASSERT_NE(described, nullptr);
        EXPECT_EQ(described->keystrokeDelayRange(), range) << entry->description()->utf8();
    }

    // Before typing starts no character is shown, so no red pixel is found.
    EXPECT_FALSE(hasReddishPixel(UIViewRenderImage(view, 1)->CGImage(), 0, 0, 120, 40));  // nothing typed yet
    view->startTyping();
    // advance(1) runs the typing forward before rendering, and by then the red text must show in
    // the left half.
    advance(1);
    auto image = UIViewRenderImage(view, 1)->CGImage();
    EXPECT_TRUE(hasReddishPixel(image, 0, 0, 60, 40));
    EXPECT_EQ(image->pixelAt(110, 35), 0xFFFFFFFFu);  // the background beyond the text
}

// The view makes a label per character: a described text, which may come from outside, is cut to the bound
// of an alert's texts (whole characters) before any label is made.
TEST_F(TypedViewConverters, ATypingViewsDescribedTextIsCutToTheOutsideBound) {
    // ASCII up to one short of the bound, then the two-byte é, then far more text. The é is
    // dropped whole, so the bound counts UTF-8 bytes and the cut keeps exactly the ASCII run.
    const std::string longText = std::string(KOutsideAlertMaximumTextLength - 1, 'a') + "\u00e9" + std::string(100000, 'b');
    auto view = KValueConverter_convert<KTypingAnimatedTextView>(nsdict({{"text", ns(longText)}}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text()->utf8(), std::string(KOutsideAlertMaximumTextLength - 1, 'a'));
    // The label count follows the cut text, not the described one.
    EXPECT_EQ(view->characterLabels()->count(), KOutsideAlertMaximumTextLength - 1);
}

// A button with values per state beside a bordered view with a bottom line, rendered to a PNG file.
TEST_F(TypedViewConverters, ButtonWithStateValuesAndBorderedViewRender) {
    // The title dictionary maps state numbers, written as strings, to titles: "0" is normal and
    // "1" highlighted. The font description gives a bold system font of size 20.
    auto button = KValueConverter_convert<UIButton>(nsdict({
        {"buttonType", 0},
        {"frame", "{{0, 0}, {120, 40}}"},
        {"backgroundColor", "white"},
        {"title", nsdict({{"0", "Normal"}, {"1", "Pressed"}})},
        {"titleColor", "red"},
        {"titleLabel", nsdict({{"font", nsdict({{"name", "system"}, {"size", 20}, {"bold", true}})}})},
        {"contentEdgeInsets", "{1, 2, 3, 4}"},
    }));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleForState(UIControlStateNormal)->utf8(), "Normal");
    EXPECT_EQ(button->titleForState(UIControlStateHighlighted)->utf8(), "Pressed");
    EXPECT_TRUE(button->titleColorForState(UIControlStateNormal)->isEqual(UIColor::redColor()));
    EXPECT_TRUE(button->titleLabel()->font()->isEqual(UIFont::boldSystemFontOfSize(20)));
    EXPECT_EQ(button->contentEdgeInsets(), UIEdgeInsetsMake(1, 2, 3, 4));
    // A plain string sets the title for the normal state only.
    auto plain = KValueConverter_convert<UIButton>(nsdict({{"title", "Only"}}));
    EXPECT_EQ(plain->titleForState(UIControlStateNormal)->utf8(), "Only");
    EXPECT_EQ(plain->titleForState(UIControlStateHighlighted)->utf8(), "Only");  // falls back to the normal title

    // options is a dictionary keyed by the bordered view's option constants; here only the bottom
    // border gets a width and a colour.
    auto bordered = KValueConverter_convert<KBorderedView>(nsdict({
        {"frame", "{{0, 50}, {120, 40}}"},
        {"backgroundColor", "white"},
        {"options", nsdict({{KBorderedViewBottomBorderWidthOption, 1}, {KBorderedViewBottomBorderColorOption, "0x0000FFFF"}})},
    }));
    ASSERT_NE(bordered, nullptr);

    // The window is 90 high, so the bordered view at y 50 with height 40 ends on its last row,
    // where the line is read.
    auto window = UIWindow::windowWithFrame(CGRectMake(0, 0, 120, 90));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    window->addSubview(button);
    window->addSubview(bordered);
    TemporaryFolder folder;
    auto path = ns(folder.path() + "/converted.png");
    // Rendered to a file and read back, so the PNG writing and reading are part of the check.
    ASSERT_TRUE(UIViewRenderToPNGFile(window, path, 1));
    auto image = UIImage::imageWithContentsOfFile(path)->CGImage();
    EXPECT_TRUE(hasReddishPixel(image, 0, 0, 120, 40));      // the red title
    uint32_t line = image->pixelAt(60, 89);  // the bottom line, its outer half cut off by the view's edge
    // The line pixel must be strongly blue: a high blue byte and a low red byte.
    EXPECT_GE((line >> 8) & 0xFF, 0xF0u);
    EXPECT_LE(line >> 24, 0xA0u);
    // Inside the bordered view, above the bottom line, stays plain white.
    EXPECT_EQ(image->pixelAt(60, 70), 0xFFFFFFFFu);
    EXPECT_EQ(image->pixelAt(0, 50), 0xFFFFFFFFu);           // no top or side lines
}

}  // namespace
