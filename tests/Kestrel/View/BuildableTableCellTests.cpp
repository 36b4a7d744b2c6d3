/*
 * Tests the buildable table cells on a window that each case sets up. EveryPreset maps each preset
 * number to a list of check lambdas, runs them against a new model cell and its view, and then
 * checks which setters lock once cellView exists. The multi-value test taps through a navigation
 * stack with UITableViewDriver and watches the navigation delegate: the row takes it over while
 * its list is shown and gives back the application's own delegate afterwards. Other cases cover
 * the loading controller's placeholder row, the switch and text field rows, and pixel checks on a
 * rendered PNG of a grouped table.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewMultiValueCell.h"
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewSwitchCell.h"
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewTextFieldCell.h"
#include "Kestrel/View/Table/Buildable/Cell/KTableViewSwitchCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableView.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Kestrel/View/Table/Buildable/KLoadingTableViewController.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIKit.h"
#include "Platform/UIKit/UITableViewDriver.h"
#include "tests/support/IndexPaths.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {
// The application's own navigation delegate, which the multi-value row must hand back.
class AppNavigationDelegate : public NSObject, public UINavigationControllerDelegate {
    // Counts the will-show and did-show calls, so the test can see that navigation still reaches
    // the application's delegate while the row stands in for it.
    K_CLASS(AppNavigationDelegate, NSObject)
    int willShow = 0, didShow = 0;
    void navigationControllerWillShowViewController(const Ref<UINavigationController>&, const Ref<UIViewController>&,
                                                    bool) override {
        ++willShow;
    }
    void navigationControllerDidShowViewController(const Ref<UINavigationController>&, const Ref<UIViewController>&,
                                                   bool) override {
        ++didShow;
    }

protected:
    AppNavigationDelegate() = default;
};
K_DEFINE_CLASS(AppNavigationDelegate)

// A loading table whose own content is two rows.
class TwoRowsLoadingController : public KLoadingTableViewController {
    // Its own content is always two rows whatever the section, labelled "Row N"; the tests see
    // those rows only in loading state 2.
    K_CLASS(TwoRowsLoadingController, KLoadingTableViewController)
    NSInteger tableViewNumberOfRowsInSection(const Ref<UITableView>&, NSInteger) override { return 2; }
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>& p) override {
        auto cell = UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, nullptr);
        cell->textLabel()->setText(NSString::stringWithFormat("Row %ld", p->row()));
        return cell;
    }

protected:
    TwoRowsLoadingController() = default;
};
K_DEFINE_CLASS(TwoRowsLoadingController)

Ref<NSString> textOf(const Ref<UITableView>& table, const Ref<NSIndexPath>& indexPath) {
    // Layout first, so visible rows have cells; a row without a cell yields nil text instead of a
    // crash.
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(indexPath);
    return cell ? cell->textLabel()->text() : nullptr;
}
}  // namespace

class BuildableTableCells : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        // Each case builds its own views on this window-sized window; cases that need it call
        // makeKeyAndVisible themselves.
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    }
    Ref<UIWindow> window;
};

TEST_F(BuildableTableCells, EveryPreset) {
    using Check = std::function<void(const Ref<KBuildableTableViewCell>&, const Ref<UITableViewCell>&)>;
    // Preset 0 expects the defaults: delete editing and default selection.
    auto plain = [](const Ref<KBuildableTableViewCell>& m, const Ref<UITableViewCell>& v) {
        EXPECT_EQ(m->editingStyle(), UITableViewCellEditingStyleDelete);
        EXPECT_EQ(v->selectionStyle(), UITableViewCellSelectionStyleDefault);
    };
    auto noDelete = [](const Ref<KBuildableTableViewCell>& m, const Ref<UITableViewCell>&) {
        EXPECT_EQ(m->editingStyle(), UITableViewCellEditingStyleNone);
    };
    auto noHighlight = [](const Ref<KBuildableTableViewCell>&, const Ref<UITableViewCell>& v) {
        EXPECT_EQ(v->selectionStyle(), UITableViewCellSelectionStyleNone);
    };
    // Checks both no-delete and no-highlight, used by several presets.
    auto both = [=](const Ref<KBuildableTableViewCell>& m, const Ref<UITableViewCell>& v) {
        noDelete(m, v);
        noHighlight(m, v);
    };
    // Returns a check that captures the expected accessory type, so one helper serves presets 6, 7
    // and 9.
    auto accessory = [](UITableViewCellAccessoryType type) {
        return [type](const Ref<KBuildableTableViewCell>&, const Ref<UITableViewCell>& v) {
            EXPECT_EQ(v->accessoryType(), type);
        };
    };
    auto value1 = [](const Ref<KBuildableTableViewCell>& m, const Ref<UITableViewCell>& v) {
        EXPECT_EQ(m->cellViewStyle(), UITableViewCellStyleValue1);
        EXPECT_EQ(v->style(), UITableViewCellStyleValue1);
        EXPECT_NE(v->detailTextLabel(), nullptr);
    };
    // Entry i lists the checks for setupForCellStyle(i); with 11 entries the valid styles are 0 to
    // 10.
    std::vector<std::vector<Check>> presets = {
        {plain},
        {noDelete, [](auto&, auto& v) { EXPECT_EQ(v->selectionStyle(), UITableViewCellSelectionStyleDefault); }},
        {noHighlight, [](auto& m, auto&) { EXPECT_EQ(m->editingStyle(), UITableViewCellEditingStyleDelete); }},
        {both},
        {both, [](auto&, auto& v) { EXPECT_FALSE(v->isUserInteractionEnabled()); }},
        {noDelete, [](auto&, auto& v) { EXPECT_EQ(v->textLabel()->textAlignment(), NSTextAlignmentCenter); }},
        {noDelete, accessory(UITableViewCellAccessoryDisclosureIndicator)},
        {noDelete, accessory(UITableViewCellAccessoryDetailDisclosureButton)},
        {value1, both},
        {value1, noDelete, accessory(UITableViewCellAccessoryDisclosureIndicator),
         [](auto&, auto& v) { EXPECT_EQ(v->selectionStyle(), UITableViewCellSelectionStyleDefault); }},
        {both,
         [](auto&, auto& v) {
             // An ASSERT inside a lambda returns only from that lambda, so the later lines are
             // skipped when there is no background view.
             ASSERT_NE(v->backgroundView(), nullptr);
             EXPECT_EQ(v->backgroundView()->frame(), v->bounds());
             EXPECT_TRUE(v->backgroundView()->backgroundColor()->isEqual(UIColor::clearColor()));
         }},
    };
    for (int preset = 0; preset < int(presets.size()); ++preset) {
        SCOPED_TRACE(preset);
        // A new model for each preset, because style and class lock once cellView has been
        // created.
        auto model = KBuildableTableViewCell::cell();
        model->setupForCellStyle(preset);
        // cellView() is first called here, after the preset has been applied, so the view is built
        // with the preset's style.
        for (const Check& check : presets[size_t(preset)]) check(model, model->cellView());
    }
    // These are the values just outside 0 to 10; the reason text includes the number that was
    // rejected.
    for (int invalid : {-1, 11}) {
        try {
            KBuildableTableViewCell::cell()->setupForCellStyle(invalid);
            ADD_FAILURE();
        } catch (const NSException& e) {
            EXPECT_EQ(e.reason()->utf8(), std::to_string(invalid) + " is not a valid cell style");
        }
    }
    // The class and style are fixed once the cell view exists (the same values may be set again).
    auto made = KBuildableTableViewCell::cell();
    // Creating the view fixes the style and class from now on.
    made->cellView();
    // Setting the same default style and UITableViewCell class again is accepted without an
    // exception.
    made->setCellViewStyle(UITableViewCellStyleDefault);
    made->setCellViewClass(UITableViewCell::classObject());
    try {
        // Preset 8 needs the Value1 style, which differs from the existing view's style, so it
        // throws.
        made->setupForCellStyle(8);
        ADD_FAILURE();
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reason()->utf8(), "Please modify .cellViewStyle before calling .cellView");
    }
    try {
        made->setCellViewClass(KTableViewSwitchCell::classObject());
        ADD_FAILURE();
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reason()->utf8(), "Please modify .cellViewClass before calling .cellView");
    }
    // UIView is not a table cell class, so it is rejected as an argument even before any view
    // exists.
    EXPECT_THROW(KBuildableTableViewCell::cell()->setCellViewClass(UIView::classObject()), KInvalidArgumentException);
}

TEST_F(BuildableTableCells, MultiValueListPushedChosenAndPoppedWithTheDelegateRestored) {
    auto root = UIViewController::controller();
    auto navigation = UINavigationController::controllerWithRootViewController(root);
    auto appDelegate = make<AppNavigationDelegate>();
    navigation->setDelegate(appDelegate);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Below the navigation bar.
    auto table = KBuildableTableView::buildableTableViewWithFrame(CGRectMake(0, 64, 320, 504), UITableViewStyleGrouped);
    root->view()->addSubview(table);
    auto row = KBuildableTableViewMultiValueCell::multiValueCell();
    row->cellView()->textLabel()->setText(ns("Level"));
    row->setValues(nsarray({"A", "B", "C"}));
    row->setSelectedValue(ns("B"));
    // The row pushes its list on this controller; without one a tap throws, as the end of the test
    // shows.
    row->setNavigationController(navigation);
    auto section = KBuildableTableViewSection::section();
    section->addCell(row);
    table->controller()->addSection(section);
    EXPECT_EQ(row->cellView()->detailTextLabel()->text()->utf8(), "B");
    UITableViewDriver driver(table);
    auto list = row->valuesTableView();
    // Builds one character per list row, "x" for a check mark and "." otherwise, so ".x." means B
    // is selected.
    auto checks = [&] {
        std::string marks;
        for (NSInteger r = 0; r < list->numberOfRowsInSection(0); ++r) {
            auto view = list->controller()->cellAtIndexPath(path(r, 0))->cellView();
            marks += view->accessoryType() == UITableViewCellAccessoryCheckmark ? "x" : ".";
        }
        return marks;
    };
    // A tap pushes the list, and after the transition the row has become the navigation delegate.
    auto open = [&] {
        ASSERT_TRUE(driver.tapRow(path(0, 0)));
        advance(kUITransitionDuration);
        ASSERT_EQ(navigation->topViewController(), row->valuesViewController());
        EXPECT_EQ(navigation->delegate(), row);
    };

    // The list: its title the row's text, three rows, the check mark on B; the row itself deselected.
    open();
    EXPECT_EQ(row->valuesViewController()->navigationItem()->title()->utf8(), "Level");
    EXPECT_EQ(textOf(list, path(2, 0))->utf8(), "C");
    EXPECT_EQ(checks(), ".x.");
    // The row that was tapped is deselected once the list has been pushed.
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
    // didShow is 1 even though the row is the delegate, so the row forwards navigation to the
    // application's delegate.
    EXPECT_EQ(appDelegate->didShow, 1);  // the application's delegate still hears the navigation

    // Choosing C: the value, the check mark and the detail text follow; the list pops; the delegate is back.
    ASSERT_TRUE(UITableViewDriver(list).tapRow(path(2, 0)));
    // The value, the check mark and the detail text change at once; the pop finishes only after
    // the advance below.
    EXPECT_TRUE(row->selectedValue()->isEqual(ns("C")));
    EXPECT_EQ(checks(), "..x");
    EXPECT_EQ(row->cellView()->detailTextLabel()->text()->utf8(), "C");
    advance(kUITransitionDuration);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(navigation->delegate(), appDelegate);
    EXPECT_EQ(list->indexPathForSelectedRow(), nullptr);

    // Leaving by the back button gives the delegate back too.
    open();
    // This point is the back button; popping that way also gives back the original delegate.
    ASSERT_TRUE(window->tap(CGPointMake(26, 42)));  // the back button
    advance(kUITransitionDuration);
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(navigation->delegate(), appDelegate);

    // New values replace the rows; a new label block relabels the rows and the detail text at once; a
    // block that answers nil leaves the labels empty.
    row->setValues(nsarray({"A", "C"}));
    // Two rows now; C is still selected, so its check moves to index 1.
    EXPECT_EQ(list->numberOfRowsInSection(0), 2);
    EXPECT_EQ(checks(), ".x");
    // The label block is applied to the list rows and the detail text at the same time.
    row->setValueLabelBlock([](const Id& value) { return NSString::stringWithFormat("Level %@", value); });
    EXPECT_EQ(textOf(list, path(1, 0))->utf8(), "Level C");
    EXPECT_EQ(row->cellView()->detailTextLabel()->text()->utf8(), "Level C");
    // A block that returns nil leaves the detail text nil, not an empty string.
    row->setValueLabelBlock([](const Id&) { return Ref<NSString>(); });
    EXPECT_EQ(row->cellView()->detailTextLabel()->text(), nullptr);

    // A row destroyed while its list shows does not stay the delegate: the application's comes back.
    open();
    Weak<KBuildableTableViewMultiValueCell> weak = row;
    // Removing the row from the table and dropping the test's reference frees it, so nothing else
    // held it; the application's delegate is back in place.
    table->controller()->removeCellWithAnimation(row, UITableViewRowAnimationNone);
    row.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(navigation->delegate(), appDelegate);

    // Without a navigation controller the tap fails its assertion.
    navigation->popViewControllerAnimated(false);
    // The only row was removed above, so this cell without a navigation controller is row 0.
    auto lonely = KBuildableTableViewMultiValueCell::multiValueCell();
    table->controller()->addCellToSection(lonely, 0);
    try {
        driver.tapRow(path(0, 0));
        ADD_FAILURE();
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason()->utf8(), "You must set .navigationController");
    }
}

TEST_F(BuildableTableCells, LoadingTableShowsItsRowUntilLoaded) {
    // Created by make and then initialised with a style as a second step.
    auto loading = make<TwoRowsLoadingController>();
    loading->initWithStyle(UITableViewStylePlain);
    window->setRootViewController(loading);
    window->makeKeyAndVisible();
    auto table = loading->tableView();
    // State 1 shows only the "Loading..." row: a Value1 cell with no selection, grey text and a
    // spinner that keeps showing.
    EXPECT_EQ(loading->loadingState(), 1);
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(textOf(table, path(0, 0))->utf8(), "Loading...");
    auto cell = table->cellForRowAtIndexPath(path(0, 0));
    EXPECT_EQ(cell->style(), UITableViewCellStyleValue1);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_TRUE(cell->textLabel()->textColor()->isEqual(colorWithRGBAHex(0x888888FF)));
    auto spinner = as<KEnhancedUIActivityIndicatorView>(cell->accessoryView());
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->hidesWhenStopped());
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);

    // State 2 swaps in the controller's own two rows; going back to 1 brings the placeholder back.
    loading->setLoadingState(2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(textOf(table, path(1, 0))->utf8(), "Row 1");
    loading->setLoadingState(1);
    EXPECT_EQ(textOf(table, path(0, 0))->utf8(), "Loading...");
    // 3 is rejected, and both the state and the row count stay as they were.
    EXPECT_THROW(loading->setLoadingState(3), KInvalidArgumentException);
    EXPECT_EQ(loading->loadingState(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
}

TEST_F(BuildableTableCells, SwitchAndTextFieldRows) {
    window->makeKeyAndVisible();
    auto table = KBuildableTableView::buildableTableViewWithFrame(window->bounds(), UITableViewStylePlain);
    window->addSubview(table);
    auto switchRow = KBuildableTableViewSwitchCell::switchCell();
    auto fieldRow = KBuildableTableViewTextFieldCell::textFieldCell();
    auto section = KBuildableTableViewSection::section();
    section->addCell(switchRow);
    section->addCell(fieldRow);
    table->controller()->addSection(section);
    window->layoutIfNeeded();

    // The switch is the row's accessory; a tap on it flips it without selecting the row.
    auto theSwitch = switchRow->theSwitch();
    EXPECT_EQ(switchRow->cellView()->accessoryView(), theSwitch);
    EXPECT_EQ(switchRow->cellView()->selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(switchRow->editingStyle(), UITableViewCellEditingStyleNone);
    CGRect b = theSwitch->bounds();
    // The switch's centre is converted to window coordinates (nil view) so the window can deliver
    // the tap.
    ASSERT_TRUE(window->tap(theSwitch->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr)));
    EXPECT_TRUE(theSwitch->isOn());
    // A tap on the accessory switch does not select the row.
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);

    // The text field runs from the middle of the 320-point content view to 10 points short of its end.
    auto field = fieldRow->textField();
    EXPECT_EQ(field->superview(), fieldRow->cellView()->contentView());
    // Half of the 320-point content view gives x 160; ending 10 points short of 320 gives width
    // 150; the height is the 44-point row.
    EXPECT_EQ(field->frame(), CGRectMake(160, 0, 150, 44));
    EXPECT_EQ(field->textAlignment(), NSTextAlignmentRight);
    EXPECT_TRUE(field->textColor()->isEqual(fieldRow->cellView()->detailTextLabel()->textColor()));
}

TEST_F(BuildableTableCells, RenderedGroupedTable) {
    window->makeKeyAndVisible();
    auto table = KBuildableTableView::buildableTableViewWithFrame(window->bounds(), UITableViewStyleGrouped);
    window->addSubview(table);
    auto general = KBuildableTableViewSection::section();
    general->setHeaderTitle(ns("General"));
    general->setFooterTitle(ns("The sound plays while the scan runs."));
    auto name = KBuildableTableViewTextFieldCell::textFieldCell();
    name->cellView()->textLabel()->setText(ns("Name"));
    name->textField()->setText(ns("Kestrel"));
    general->addCell(name);
    auto sound = KBuildableTableViewSwitchCell::switchCell();
    sound->cellView()->textLabel()->setText(ns("Sound"));
    sound->theSwitch()->setOn(true);
    general->addCell(sound);
    auto level = KBuildableTableViewMultiValueCell::multiValueCell();
    level->cellView()->textLabel()->setText(ns("Level"));
    level->setValues(nsarray({"Low", "Medium", "High"}));
    level->setSelectedValue(ns("Medium"));
    general->addCell(level);
    table->controller()->addSection(general);
    auto more = KBuildableTableViewSection::section();
    more->setHeaderTitle(ns("More"));
    for (const char* text : {"About", "Help"}) {
        auto cell = more->cellAfterAdding();
        // Preset 6 is the no-delete row with a disclosure indicator.
        cell->setupForCellStyle(6);
        cell->cellView()->textLabel()->setText(ns(text));
    }
    table->controller()->addSection(more);

    TemporaryFolder folder;
    auto file = ns(folder.path() + "/grouped.png");
    // Rendered at the default scale, which the pixel lookups below take as two pixels per point.
    ASSERT_TRUE(UIViewRenderToPNGFile(window, file));
    auto image = UIImage::imageWithContentsOfFile(file);
    ASSERT_NE(image, nullptr);
    // Rows are white on the grouped grey, under their section's header.
    auto rgb = [&](CGFloat x, CGFloat y) { return image->CGImage()->pixelAt(size_t(x * 2), size_t(y * 2)) >> 8; };
    CGRect header = general->rectForHeader();
    CGRect nameRow = table->controller()->rectForCell(name);
    EXPECT_EQ(header.size.height, 55);
    EXPECT_EQ(nameRow.origin.y, CGRectGetMaxY(header));
    // Above the header the grouped background is not white, and the header area has the same
    // colour.
    EXPECT_NE(rgb(200, 5), 0xFFFFFFu);
    EXPECT_EQ(rgb(200, CGRectGetMidY(header)), rgb(200, 5));
    EXPECT_EQ(rgb(200, nameRow.origin.y + 5), 0xFFFFFFu);
    // The switch is drawn green where it sits.
    CGRect knob = sound->theSwitch()->convertRectToView(sound->theSwitch()->bounds(), nullptr);
    uint32_t track = rgb(knob.origin.x + 8, CGRectGetMidY(knob));
    // In the three colour bytes the middle one is green and the top one is red, so green above red
    // means the track is drawn green.
    EXPECT_GT((track >> 8) & 0xFF, (track >> 16) & 0xFF);
}
