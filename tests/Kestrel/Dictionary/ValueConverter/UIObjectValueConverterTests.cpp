/*
 * Checks the converters that build UIKit objects from descriptions: a label, a view, a bar button
 * item and a segmented control button. Each test runs in a UITestCase, passes a description and a
 * type name to convert, and reads the object's settings back. An object that already has the
 * result class comes back as itself. Text, or a description given for a plain view, gives nil.
 * TapTarget receives the bar button's action, showing that a converted target and action text work
 * together.
 */
#include <gtest/gtest.h>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UILabel.h"
#include "tests/Kestrel/Dictionary/ValueConverter/ConvertedValue.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {

using kdictionary_converter_tests::convert;

// The target of a configured bar button item: counts its "tapped:" calls.
class TapTarget : public NSObject {
    K_CLASS(TapTarget, NSObject)
    static void registerMethods() {
        // Adds tapped: to the class at run time so that the item's action text can be resolved to
        // it. registerMethods must run before the item performs its action.
        classObject()->addMethod("tapped:", [](NSObject& receiver, const Id&) {
            ++static_cast<TapTarget&>(receiver).taps;
            return Id();
        });
    }
    // Counts the tapped: calls received.
    int taps = 0;

protected:
    TapTarget() = default;
};
K_DEFINE_CLASS(TapTarget)

using UIObjectConverters = UITestCase;

// Numbers pass through as enum values: autoresizingMask 2 reads back as flexible width and
// textAlignment 1 as centred. Colours come as names or hex text, the font as a bare size, and
// enabled as the text "NO".
TEST_F(UIObjectConverters, ALabelTakesEverySettingOfItsDescription) {
    Ref<UILabel> label = convert<UILabel>(nsdict({{"autoresizingMask", 2},
                                                  {"backgroundColor", "red"},
                                                  {"text", "Hello"},
                                                  {"font", 12},
                                                  {"textColor", "0x00FF00FF"},
                                                  {"shadowColor", "black"},
                                                  {"shadowOffset", "{0, 1}"},
                                                  {"textAlignment", 1},
                                                  {"lineBreakMode", 0},
                                                  {"highlightedTextColor", "blue"},
                                                  {"highlighted", true},
                                                  {"enabled", "NO"},
                                                  {"numberOfLines", 0},
                                                  {"adjustsFontSizeToFitWidth", true},
                                                  {"minimumScaleFactor", 0.5},
                                                  {"baselineAdjustment", 1}}),
                                          KDictionaryValueTypeUILabel);
    ASSERT_TRUE(label);
    // No frame entry is given, so the frame is zero.
    EXPECT_EQ(label->frame(), CGRectZero);
    // Settings the description leaves out keep the label's defaults.
    EXPECT_EQ(label->autoresizingMask(), NSUInteger(UIViewAutoresizingFlexibleWidth));
    EXPECT_TRUE(label->backgroundColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(label->text()->utf8(), "Hello");
    EXPECT_TRUE(label->font()->isEqual(UIFont::systemFontOfSize(12)));
    EXPECT_TRUE(label->textColor()->isEqual(UIColor::greenColor()));
    EXPECT_TRUE(label->shadowColor()->isEqual(UIColor::blackColor()));
    EXPECT_EQ(label->shadowOffset(), CGSizeMake(0, 1));
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(label->lineBreakMode(), NSInteger(0));
    EXPECT_TRUE(label->highlightedTextColor()->isEqual(UIColor::blueColor()));
    EXPECT_TRUE(label->isHighlighted());
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(label->numberOfLines(), 0);  // as many lines as the text needs
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    EXPECT_FLOAT_EQ(label->minimumScaleFactor(), 0.5f);
    EXPECT_EQ(label->baselineAdjustment(), UIBaselineAdjustmentAlignCenters);

    // Entries that give nothing are applied as nothing; a shadow offset that is no size is the zero size.
    Ref<UILabel> plain = convert<UILabel>(nsdict({{"textColor", "no colour"}, {"shadowOffset", "none"}}),
                                          KDictionaryValueTypeUILabel);
    EXPECT_TRUE(plain->textColor()->isEqual(UILabel::labelWithFrame(CGRectZero)->textColor()));  // the default
    EXPECT_EQ(plain->shadowOffset(), CGSizeZero);
    EXPECT_EQ(convert<UILabel>(label, KDictionaryValueTypeUILabel), label);
    EXPECT_EQ(convert<UILabel>(ns("Hello"), KDictionaryValueTypeUILabel), nullptr);
}

// A view, or a subclass such as a label, comes back as itself.
TEST_F(UIObjectConverters, AViewIsItselfAndNothingElseIsAView) {
    Ref<UIView> view = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(convert<UIView>(view, KDictionaryValueTypeUIView), view);
    Ref<UILabel> label = UILabel::labelWithFrame(CGRectZero);
    EXPECT_EQ(convert<UIView>(label, KDictionaryValueTypeUIView), label);
    // A description with a frame gives nil, so no plain view is built from a dictionary.
    EXPECT_EQ(convert<UIView>(nsdict({{"frame", "{{0, 0}, {10, 10}}"}}), KDictionaryValueTypeUIView), nullptr);
}

// The kind of item is decided by the first entry found. customView wins over title, and a system
// item wins over image. The entries for the other kinds are ignored.
TEST_F(UIObjectConverters, ABarButtonItemIsMadeByTheFirstKindItsDescriptionNames) {
    Ref<UIView> custom = UIView::viewWithFrame(CGRectMake(0, 0, 30, 30));
    Ref<UIBarButtonItem> item = convert<UIBarButtonItem>(nsdict({{"customView", custom}, {"title", "Ignored"}}),
                                                         KDictionaryValueTypeUIBarButtonItem);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->customView(), custom);
    EXPECT_EQ(item->title(), nullptr);

    item = convert<UIBarButtonItem>(nsdict({{"barButtonSystemItem", 4}, {"style", 2}, {"image", "ignored.png"}}),
                                    KDictionaryValueTypeUIBarButtonItem);
    EXPECT_EQ(item->systemItem(), NSInteger(UIBarButtonSystemItemAdd));
    EXPECT_EQ(item->style(), UIBarButtonItemStyleDone);  // set after the system item is made

    // Writes a 4 by 4 PNG into a temporary folder and makes that folder the main bundle, so the
    // name icon.png can be found.
    TemporaryFolder bundle;
    ASSERT_TRUE(writePNG(plainImage(4, 4, 1, 0xFF0000FF), bundle.path() + "/icon.png"));
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(bundle.path())));
    item = convert<UIBarButtonItem>(nsdict({{"image", "icon.png"}, {"width", 40}, {"tag", 3}, {"enabled", false},
                                            {"imageInsets", "{2, 0, -2, 0}"}}),
                                    KDictionaryValueTypeUIBarButtonItem);
    EXPECT_TRUE(item->image());
    // An image item gets the plain style when no style is given.
    EXPECT_EQ(item->style(), UIBarButtonItemStylePlain);
    EXPECT_FLOAT_EQ(item->width(), 40);
    EXPECT_EQ(item->tag(), 3);
    EXPECT_FALSE(item->isEnabled());
    // The brace text gives top, left, bottom and right, in that order.
    EXPECT_EQ(item->imageInsets(), UIEdgeInsetsMake(2, 0, -2, 0));

    // A target with an action text makes a working button; an action that is not text sets none.
    TapTarget::registerMethods();
    Ref<TapTarget> target = make<TapTarget>();
    item = convert<UIBarButtonItem>(nsdict({{"title", "Go"}, {"target", target}, {"action", "tapped:"}}),
                                    KDictionaryValueTypeUIBarButtonItem);
    EXPECT_EQ(item->title()->utf8(), "Go");
    // performAction sends tapped: to the target, which counts the call.
    item->performAction();
    EXPECT_EQ(target->taps, 1);
    // An action and imageInsets that are not text are ignored, which leaves no action and zero
    // insets.
    item = convert<UIBarButtonItem>(nsdict({{"target", target}, {"action", 7}, {"imageInsets", 5}}),
                                    KDictionaryValueTypeUIBarButtonItem);
    EXPECT_FALSE(item->action());
    // No title entry and no other kind were given, so the title stays nil.
    EXPECT_EQ(item->title(), nullptr);
    EXPECT_EQ(item->imageInsets(), UIEdgeInsetsZero);
    EXPECT_EQ(convert<UIBarButtonItem>(item, KDictionaryValueTypeUIBarButtonItem), item);
}

// A segmented control button needs only a title. It is enabled unless the description says
// otherwise, and tintColor takes a colour name.
TEST_F(UIObjectConverters, ASegmentedControlButtonFromItsDescription) {
    auto button = convert<KSegmentedControlButton>(nsdict({{"title", "Upgrade"}}),
                                                   KDictionaryValueTypeKSegmentedControlButton);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title()->utf8(), "Upgrade");
    EXPECT_TRUE(button->isEnabled());

    button = convert<KSegmentedControlButton>(nsdict({{"title", "Off"}, {"enabled", false}, {"tintColor", "red"}}),
                                              KDictionaryValueTypeKSegmentedControlButton);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->tintColor()->isEqual(UIColor::redColor()));
    EXPECT_EQ(convert<KSegmentedControlButton>(button, KDictionaryValueTypeKSegmentedControlButton), button);
    EXPECT_EQ(convert<KSegmentedControlButton>(ns("Upgrade"), KDictionaryValueTypeKSegmentedControlButton), nullptr);
}

}  // namespace
