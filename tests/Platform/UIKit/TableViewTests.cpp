#include <gtest/gtest.h>

#include "Platform/UIKit/UIKit.h"
#include "Platform/UIKit/UITableViewDriver.h"
#include "tests/support/IndexPaths.h"
#include "tests/support/UITestCase.h"

namespace {
using Journal = std::vector<std::string>;

std::string rowName(const Ref<NSIndexPath>& p) {
    return p ? std::to_string(p->section()) + "-" + std::to_string(p->row()) : "nil";
}

// Rows "s-r" from counts it holds, cells from the reuse queue, and a journal of the delegate's calls.
class TableViewRows : public NSObject, public UITableViewDataSource, public UITableViewDelegate {
    K_CLASS(TableViewRows, NSObject)
    std::vector<NSInteger> counts;
    int cellsMade = 0;
    Journal journal;
    Ref<NSIndexPath> redirect;  // what will-select answers, when set
    Ref<NSArray> indexTitles;
    // The paths the data source was given for its cells, with the rows they named then (when it keeps them).
    bool keepPaths = false;
    std::vector<std::pair<Ref<NSIndexPath>, std::string>> keptPaths;
    Ref<NSArray> sectionIndexTitlesForTableView(const Ref<UITableView>&) override { return indexTitles; }
    NSInteger numberOfSectionsInTableView(const Ref<UITableView>&) override { return NSInteger(counts.size()); }
    NSInteger tableViewNumberOfRowsInSection(const Ref<UITableView>&, NSInteger s) override {
        return counts[size_t(s)];
    }
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(const Ref<UITableView>& table,
                                                        const Ref<NSIndexPath>& p) override {
        auto cell = table->dequeueReusableCellWithIdentifier(ns("row"));
        if (!cell) {
            cell = UITableViewCell::cellWithStyle(UITableViewCellStyleDefault, ns("row"));
            ++cellsMade;
        }
        cell->textLabel()->setText(ns(rowName(p)));
        if (keepPaths) keptPaths.emplace_back(p, rowName(p));
        return cell;
    }
    Ref<NSIndexPath> tableViewWillSelectRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>& p) override {
        journal.push_back("willSelect " + rowName(p));
        return redirect ? redirect : p;
    }
    Ref<NSIndexPath> tableViewWillDeselectRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>& p) override {
        journal.push_back("willDeselect " + rowName(p));
        return p;
    }
    void tableViewDidSelectRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>& p) override {
        journal.push_back("didSelect " + rowName(p));
    }
    void tableViewDidDeselectRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>& p) override {
        journal.push_back("didDeselect " + rowName(p));
    }
    void tableViewWillBeginEditingRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>& p) override {
        journal.push_back("willBeginEditing " + rowName(p));
    }
    void tableViewDidEndEditingRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>& p) override {
        journal.push_back("didEndEditing " + rowName(p));
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(const Ref<UITableView>& table, UITableViewCellEditingStyle style,
                                                      const Ref<NSIndexPath>& p) override {
        journal.push_back("commit " + std::to_string(style) + " " + rowName(p));
        --counts[size_t(p->section())];
        table->deleteRowsAtIndexPathsWithRowAnimation(NSArray::arrayWithObject(p), UITableViewRowAnimationFade);
    }

protected:
    TableViewRows() = default;
};
K_DEFINE_CLASS(TableViewRows)
}  // namespace

class TableView : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        table = UITableView::tableViewWithFrame(CGRectMake(0, 0, 320, 440), UITableViewStylePlain);
        window->addSubview(table);
        rows = make<TableViewRows>();
    }
    void show(std::vector<NSInteger> counts) {
        rows->counts = std::move(counts);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->layoutIfNeeded();
    }
    std::string shownAt(NSInteger row, NSInteger section) {
        auto cell = table->cellForRowAtIndexPath(path(row, section));
        return cell ? cell->textLabel()->text()->utf8() : "none";
    }
    Ref<UIWindow> window;
    Ref<UITableView> table;
    Ref<TableViewRows> rows;
};

TEST_F(TableView, RowsOnScreenComeFromReusedCells) {
    show({1000});
    EXPECT_EQ(table->contentSize().height, 44000);
    EXPECT_EQ(table->visibleCells()->count(), 10u);
    EXPECT_EQ(table->rectForRowAtIndexPath(path(500, 0)), CGRectMake(0, 22000, 320, 44));
    EXPECT_EQ(rowName(table->indexPathForRowAtPoint(CGPointMake(10, 22050))), "0-501");
    // Scrolling from top to bottom makes no cells beyond those of one screen and the one that enters.
    for (CGFloat y = 0; y <= 44000 - 440; y += 137) table->setContentOffset(CGPointMake(0, y));
    EXPECT_LE(rows->cellsMade, 12);
    EXPECT_EQ(shownAt(995, 0), "0-995");
    table->scrollToRowAtIndexPath(path(500, 0), UITableViewScrollPositionMiddle, false);
    EXPECT_EQ(table->contentOffset().y, 22000 + 22 - 220);
    EXPECT_EQ(shownAt(500, 0), "0-500");
    table->scrollToRowAtIndexPath(path(0, 0), UITableViewScrollPositionBottom, false);
    EXPECT_EQ(table->contentOffset().y, 0);  // clamped to the content
    // Animated, the rows of both places stay laid out until the scroll has ended.
    table->scrollToRowAtIndexPath(path(100, 0), UITableViewScrollPositionTop, true);
    EXPECT_EQ(shownAt(0, 0), "0-0");
    EXPECT_EQ(shownAt(100, 0), "0-100");
    advance(kUIScrollAnimationDuration);
    EXPECT_EQ(shownAt(0, 0), "none");
    // A background view stays behind the rows that come in, over the visible part of the table.
    auto background = UIView::viewWithFrame(CGRectZero);
    table->setBackgroundView(background);
    table->setContentOffset(CGPointMake(0, 30000));
    EXPECT_EQ(shownAt(690, 0), "0-690");
    EXPECT_EQ(table->subviews().front(), background);
    EXPECT_EQ(background->frame(), table->bounds());
}

TEST_F(TableView, PathsTheDataSourceKeepsNameTheirRowsAfterScrolling) {
    show({1000});
    table->setContentOffset(CGPointMake(0, 4400));
    rows->keepPaths = true;
    for (CGFloat y = 4400; y <= 13200; y += 440) table->setContentOffset(CGPointMake(0, y));
    rows->keepPaths = false;
    for (CGFloat y = 13200; y >= 0; y -= 440) table->setContentOffset(CGPointMake(0, y));
    ASSERT_GE(rows->keptPaths.size(), 200u);
    for (const auto& [kept, name] : rows->keptPaths) EXPECT_EQ(rowName(kept), name);
    EXPECT_EQ(shownAt(3, 0), "0-3");
}

TEST_F(TableView, ChangesMustAgreeWithTheDataSource) {
    show({5, 3});
    // Rows 1 and 3 go: the cells on screen move to their rows' new places.
    rows->counts[0] = 3;
    table->deleteRowsAtIndexPathsWithRowAnimation(nsarray({path(1, 0), path(3, 0)}), UITableViewRowAnimationNone);
    EXPECT_EQ(shownAt(2, 0), "0-4");
    EXPECT_EQ(table->rectForSection(1).origin.y, 3 * 44);
    rows->counts.insert(rows->counts.begin(), 2);
    table->insertSectionsWithRowAnimation(NSIndexSet::indexSetWithIndex(0), UITableViewRowAnimationFade);
    window->layoutIfNeeded();
    EXPECT_EQ(shownAt(0, 0), "0-0");
    EXPECT_EQ(shownAt(2, 1), "0-4");  // the old cell, not asked again
    // A data source that does not agree with a change raises.
    try {
        table->insertRowsAtIndexPathsWithRowAnimation(nsarray({path(0, 2)}), UITableViewRowAnimationFade);
        ADD_FAILURE();
    } catch (const NSException& e) {
        EXPECT_EQ(e.name()->utf8(), "NSInternalInconsistencyException");
    }
}

TEST_F(TableView, SelectionSwipeAndIndexAsAPersonUsesThem) {
    show({12, 12});
    UITableViewDriver driver(table);
    ASSERT_TRUE(driver.tapRow(path(1, 0)));
    ASSERT_TRUE(driver.tapRow(path(2, 0)));
    EXPECT_EQ(rows->journal, (Journal{"willSelect 0-1", "didSelect 0-1", "willSelect 0-2", "willDeselect 0-1",
                                      "didDeselect 0-1", "didSelect 0-2"}));
    EXPECT_TRUE(table->cellForRowAtIndexPath(path(2, 0))->isSelected());
    // The delegate sends the selection elsewhere; a row that takes no touches is not selected.
    rows->redirect = path(0, 1);
    driver.tapRow(path(3, 0));
    EXPECT_EQ(rowName(table->indexPathForSelectedRow()), "1-0");
    rows->redirect = nullptr;
    table->scrollToRowAtIndexPath(path(1, 1), UITableViewScrollPositionNone, false);
    auto untouchable = table->cellForRowAtIndexPath(path(1, 1));
    untouchable->setUserInteractionEnabled(false);
    driver.tapRow(path(1, 1));
    EXPECT_EQ(rowName(table->indexPathForSelectedRow()), "1-0");
    untouchable->setUserInteractionEnabled(true);

    // A swipe shows the delete button; its tap commits the delete, and the row is gone.
    rows->journal.clear();
    ASSERT_TRUE(driver.swipeAndCommitDelete(path(2, 0)));
    EXPECT_EQ(rows->journal, (Journal{"willBeginEditing 0-2", "commit 1 0-2"}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 11);
    // A tap elsewhere while a delete button shows only hides it.
    rows->journal.clear();
    ASSERT_TRUE(table->beginSwipeEditingRowAtIndexPath(path(0, 0)));
    driver.tapRow(path(1, 0));
    EXPECT_EQ(rows->journal, (Journal{"willBeginEditing 0-0", "didEndEditing 0-0"}));

    // The index down the side narrows the rows; a tap on a title scrolls to its section.
    rows->indexTitles = nsarray({"A", "B"});
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath(path(0, 0)).size.width, 305);
    ASSERT_TRUE(driver.tapSectionIndexTitle(1));
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(1).origin.y);
    EXPECT_GT(table->contentOffset().y, 0);
}

TEST_F(TableView, SwitchFlipsOnATap) {
    auto control = UISwitch::switchWithFrame(CGRectMake(10, 10, 0, 0));
    EXPECT_EQ(control->frame(), CGRectMake(10, 10, 51, 31));
    window->addSubview(control);
    int changes = 0;
    control->addAction([&](const Id&) { ++changes; }, UIControlEventValueChanged);
    control->setOn(true);
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(window->tap(CGPointMake(30, 25)));
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
}
