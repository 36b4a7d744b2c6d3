#pragma once
// Tables: rows in sections, in the plain or the grouped style, asked of a data source and a delegate
// (neither owned). The table asks for its sections, rows, heights, titles and header and footer views
// when it loads (reloadData, or the first layout), lays the rows out one under the other, and makes a
// cell only for the rows on screen, asking the data source, which takes cells back from the reuse queue
// of their identifier (dequeueReusableCellWithIdentifier). Rows and sections are inserted and deleted
// with animations; the data source must agree with every such change, or the table raises. Rows are
// selected by a tap (willSelect, willDeselect, didDeselect, didSelect) or in code (no delegate calls);
// a swipe shows the delete button, whose tap commits the delete; while editing, rows show their
// editing controls and can be moved; a long press shows the edit menu when the delegate allows it.
// The section index titles show down the right side and scroll the table to their section. A background
// view, when set, stays behind the rows over the visible part of the table.

#include <map>
#include <optional>
#include <vector>

#include "Platform/Foundation/NSIndexPath.h"
#include "Platform/UIKit/UIScrollView.h"
#include "Platform/UIKit/UITableViewCell.h"

class NSIndexSet;
class NSTimer;
class UITableView;

// A height that the table works out itself (the header view's height, a title's, or the style's gap).
inline constexpr CGFloat UITableViewAutomaticDimension = -1;
// How long a finger rests on a row before the edit menu shows.
inline constexpr NSTimeInterval UITableViewMenuPressDuration = 0.5;
// How long insertions, deletions and moves of rows animate.
inline constexpr NSTimeInterval UITableViewRowAnimationDuration = 0.3;

enum UITableViewStyle : NSInteger { UITableViewStylePlain = 0, UITableViewStyleGrouped = 1 };

enum UITableViewScrollPosition : NSInteger {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

enum UITableViewRowAnimation : NSInteger {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight = 1,
    UITableViewRowAnimationLeft = 2,
    UITableViewRowAnimationTop = 3,
    UITableViewRowAnimationBottom = 4,
    UITableViewRowAnimationNone = 5,
    UITableViewRowAnimationMiddle = 6,
    UITableViewRowAnimationAutomatic = 100,
};

// The data source. The first two methods are required; each optional one does what the table does when
// a data source lacks it. Rows can move only where the data source answers canMove YES.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual NSInteger tableViewNumberOfRowsInSection(const Ref<UITableView>& tableView, NSInteger section) = 0;
    virtual Ref<UITableViewCell> tableViewCellForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                const Ref<NSIndexPath>& indexPath) = 0;
    // 1.
    virtual NSInteger numberOfSectionsInTableView(const Ref<UITableView>& tableView);
    // Nil: no title.
    virtual Ref<NSString> tableViewTitleForHeaderInSection(const Ref<UITableView>& tableView, NSInteger section);
    virtual Ref<NSString> tableViewTitleForFooterInSection(const Ref<UITableView>& tableView, NSInteger section);
    // YES.
    virtual bool tableViewCanEditRowAtIndexPath(const Ref<UITableView>& tableView, const Ref<NSIndexPath>& indexPath);
    // NO.
    virtual bool tableViewCanMoveRowAtIndexPath(const Ref<UITableView>& tableView, const Ref<NSIndexPath>& indexPath);
    // Nil: no index.
    virtual Ref<NSArray> sectionIndexTitlesForTableView(const Ref<UITableView>& tableView);
    // The title's index.
    virtual NSInteger tableViewSectionForSectionIndexTitleAtIndex(const Ref<UITableView>& tableView,
                                                                  const Ref<NSString>& title, NSInteger index);
    // Nothing.
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                              UITableViewCellEditingStyle editingStyle,
                                                              const Ref<NSIndexPath>& indexPath);
    virtual void tableViewMoveRowAtIndexPathToIndexPath(const Ref<UITableView>& tableView,
                                                        const Ref<NSIndexPath>& sourceIndexPath,
                                                        const Ref<NSIndexPath>& destinationIndexPath);
};

// The delegate; every method is optional and its default does what the table does without it.
class UITableViewDelegate {
public:
    virtual ~UITableViewDelegate() = default;
    // A height of 0 or more, or UITableViewAutomaticDimension for the table's rowHeight. The default,
    // nullopt, says that the delegate gives no heights: the table then asks for no other row either.
    virtual std::optional<CGFloat> tableViewHeightForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                    const Ref<NSIndexPath>& indexPath);
    // UITableViewAutomaticDimension.
    virtual CGFloat tableViewHeightForHeaderInSection(const Ref<UITableView>& tableView, NSInteger section);
    virtual CGFloat tableViewHeightForFooterInSection(const Ref<UITableView>& tableView, NSInteger section);
    // Nil: the title, if any, is drawn instead.
    virtual Ref<UIView> tableViewViewForHeaderInSection(const Ref<UITableView>& tableView, NSInteger section);
    virtual Ref<UIView> tableViewViewForFooterInSection(const Ref<UITableView>& tableView, NSInteger section);
    virtual void tableViewWillDisplayCellForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                           const Ref<UITableViewCell>& cell,
                                                           const Ref<NSIndexPath>& indexPath);
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(const Ref<UITableView>& tableView,
                                                                   const Ref<NSIndexPath>& indexPath);
    // The row itself; another row redirects the selection, nil stops it.
    virtual Ref<NSIndexPath> tableViewWillSelectRowAtIndexPath(const Ref<UITableView>& tableView,
                                                               const Ref<NSIndexPath>& indexPath);
    virtual Ref<NSIndexPath> tableViewWillDeselectRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                 const Ref<NSIndexPath>& indexPath);
    virtual void tableViewDidSelectRowAtIndexPath(const Ref<UITableView>& tableView, const Ref<NSIndexPath>& indexPath);
    virtual void tableViewDidDeselectRowAtIndexPath(const Ref<UITableView>& tableView,
                                                    const Ref<NSIndexPath>& indexPath);
    // Delete.
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                               const Ref<NSIndexPath>& indexPath);
    // "Delete".
    virtual Ref<NSString> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                                     const Ref<NSIndexPath>& indexPath);
    // YES.
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                 const Ref<NSIndexPath>& indexPath);
    // 0.
    virtual NSInteger tableViewIndentationLevelForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                 const Ref<NSIndexPath>& indexPath);
    // Around a swipe that shows the delete button.
    virtual void tableViewWillBeginEditingRowAtIndexPath(const Ref<UITableView>& tableView,
                                                         const Ref<NSIndexPath>& indexPath);
    virtual void tableViewDidEndEditingRowAtIndexPath(const Ref<UITableView>& tableView,
                                                      const Ref<NSIndexPath>& indexPath);
    // The proposed place.
    virtual Ref<NSIndexPath> tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        const Ref<UITableView>& tableView, const Ref<NSIndexPath>& sourceIndexPath,
        const Ref<NSIndexPath>& proposedDestinationIndexPath);
    // NO: no edit menu.
    virtual bool tableViewShouldShowMenuForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                          const Ref<NSIndexPath>& indexPath);
    virtual bool tableViewCanPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>& tableView,
                                                                      const SEL& action,
                                                                      const Ref<NSIndexPath>& indexPath,
                                                                      const Id& sender);
    virtual void tableViewPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>& tableView, const SEL& action,
                                                                   const Ref<NSIndexPath>& indexPath, const Id& sender);

private:
    friend class UITableView;
    // Set when the default of willDisplay or of the indentation level runs: the delegate lacks the
    // method, and tables stop asking it for every row (an override does not call these defaults).
    bool lacksWillDisplay_ = false;
    bool lacksIndentationLevel_ = false;
};

class UITableView : public UIScrollView {
    K_CLASS(UITableView, UIScrollView)
    static Ref<UITableView> tableViewWithFrame(CGRect frame, UITableViewStyle style);
    ~UITableView() override;
    virtual void initWithFrameStyle(CGRect frame, UITableViewStyle style);
    // The plain style.
    void initWithFrame(CGRect frame) override;

    UITableViewStyle style() const { return style_; }
    Ref<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UITableViewDelegate>& delegate);
    Ref<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // A new data source is asked for everything at the next layout.
    void setDataSource(const Weak<UITableViewDataSource>& dataSource);
    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }

    // What the table knows (asked of the data source when it loads; loaded on first request).
    void reloadData();
    NSInteger numberOfSections();
    NSInteger numberOfRowsInSection(NSInteger section);
    // The titles of the section index (nil when the data source gives none).
    Ref<NSArray> sectionIndexTitles();

    // Changes that the data source has already made to its rows and sections. Deleted positions count
    // before the change, inserted ones after it; afterwards every section must have as many rows as the
    // data source says, else NSInternalInconsistencyException.
    void insertSectionsWithRowAnimation(const Ref<NSIndexSet>& sections, UITableViewRowAnimation animation);
    void deleteSectionsWithRowAnimation(const Ref<NSIndexSet>& sections, UITableViewRowAnimation animation);
    void insertRowsAtIndexPathsWithRowAnimation(const Ref<NSArray>& indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPathsWithRowAnimation(const Ref<NSArray>& indexPaths, UITableViewRowAnimation animation);

    // Rectangles in the table's content; a zero rectangle for a section or row that does not exist.
    CGRect rectForSection(NSInteger section);
    CGRect rectForHeaderInSection(NSInteger section);
    CGRect rectForFooterInSection(NSInteger section);
    CGRect rectForRowAtIndexPath(const Ref<NSIndexPath>& indexPath);
    Ref<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    // The row of a cell on screen; nil for any other cell.
    Ref<NSIndexPath> indexPathForCell(const Ref<UITableViewCell>& cell) const;
    // The cell of a row on screen; nil for a row off screen.
    Ref<UITableViewCell> cellForRowAtIndexPath(const Ref<NSIndexPath>& indexPath) const;
    Ref<NSArray> visibleCells() const;
    Ref<NSArray> indexPathsForVisibleRows() const;
    // The view shown as the section's header or footer (the delegate's, or a label with the title).
    Ref<UIView> headerViewForSection(NSInteger section) const;
    Ref<UIView> footerViewForSection(NSInteger section) const;

    void scrollToRowAtIndexPath(const Ref<NSIndexPath>& indexPath, UITableViewScrollPosition position, bool animated);

    // A cell that left the screen with this identifier, ready to be configured again; nil when none waits.
    Ref<UITableViewCell> dequeueReusableCellWithIdentifier(const Ref<NSString>& identifier);

    // Shown behind the rows, over the background colour; nil for none.
    const Ref<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(const Ref<UIView>& view);

    // The selected row; nil when none is.
    const Ref<NSIndexPath>& indexPathForSelectedRow() const { return selectedRow_; }
    // In code: no delegate calls. A row that does not exist is refused with a log line.
    void selectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated, UITableViewScrollPosition position);
    // Deselects the row when it is the selected one.
    void deselectRowAtIndexPath(const Ref<NSIndexPath>& indexPath, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // What a person does (the touches and the test driver call these).
    // A tap on a row: the delegate's selection questions, then the selection.
    void selectRowByUser(const Ref<NSIndexPath>& indexPath);
    // A swipe over a row: shows its delete button (willBeginEditingRow) when it can be deleted.
    bool beginSwipeEditingRowAtIndexPath(const Ref<NSIndexPath>& indexPath);
    // Hides the delete button of the swiped row (didEndEditingRow).
    void endSwipeEditing();
    // The row whose delete button shows after a swipe; nil when none.
    const Ref<NSIndexPath>& swipeEditingRow() const { return swipeRow_; }
    // The delete button or the insert control of the cell's row was tapped: commits its editing style.
    void commitEditingOfCell(const Ref<UITableViewCell>& cell, UITableViewCellEditingStyle style);
    // The delete control of a row while editing: shows its delete button.
    void editingControlTappedInCell(const Ref<UITableViewCell>& cell);
    void accessoryButtonTappedInCell(const Ref<UITableViewCell>& cell);
    // Dragging a row by its reorder control while editing: begins at the row, asks the delegate for the
    // target of every proposed place, and on release tells the data source and moves the row there (or,
    // when the data source's row counts did not follow the move, loads everything again).
    bool beginMovingRowAtIndexPath(const Ref<NSIndexPath>& indexPath);
    // The target the delegate chose for the proposed place; nil when no move is under way.
    Ref<NSIndexPath> moveRowToProposedIndexPath(const Ref<NSIndexPath>& proposed);
    void endMovingRow();
    // The long press: shows the edit menu of the row when the delegate allows it, with the actions that
    // the delegate can perform ("cut:", "copy:", "paste:").
    bool showMenuForRowAtIndexPath(const Ref<NSIndexPath>& indexPath);
    const Ref<NSIndexPath>& menuRow() const { return menuRow_; }
    const std::vector<SEL>& menuActions() const { return menuActions_; }
    // Chooses one of the menu's actions (the table is the sender) and hides the menu; NO when the menu
    // does not show that action.
    bool chooseMenuAction(const SEL& action);
    // A tap on a title of the section index: scrolls to the section that the data source names for it.
    bool tapSectionIndexTitleAtIndex(NSInteger index);
    // Where the index shows the title, in the table's coordinates (zero when it shows no such title).
    CGRect rectForSectionIndexTitleAtIndex(NSInteger index);

    void layoutSubviews() override;
    void touchesBegan(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesMoved(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesCancelled(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

protected:
    UITableView() = default;
    void contentOffsetDidChange(CGPoint previous, bool animated) override;

private:
    struct Section {
        NSInteger rows = 0;
        CGFloat top = 0;
        CGFloat headerHeight = 0;
        CGFloat footerHeight = 0;
        std::vector<CGFloat> rowTops;  // from the section's top, one more than the rows (the end)
        Ref<NSString> headerTitle;
        Ref<NSString> footerTitle;
        Ref<UIView> headerView;  // the delegate's, or a made title view
        Ref<UIView> footerView;
    };
    using RowKey = std::pair<NSInteger, NSInteger>;
    // A row on screen and its cell.
    using Shown = std::pair<RowKey, Ref<UITableViewCell>>;

    Ref<UITableView> me() { return self<UITableView>(); }
    void loadIfNeeded();
    // Asks the data source and the delegate for everything and lays the sections out.
    void loadSections();
    // askHeights: whether the delegate gives row heights (cleared when it says it gives none).
    void loadSection(Section& section, NSInteger index, const Ref<UITableView>& table,
                     const Ref<UITableViewDataSource>& source, const Ref<UITableViewDelegate>& delegate,
                     bool& askHeights);
    void placeSections();
    CGFloat automaticHeaderHeight(const Section& section, NSInteger index, bool header) const;
    Ref<UIView> makeTitleView(const Ref<NSString>& title, bool header) const;
    bool rowExists(const Ref<NSIndexPath>& indexPath);
    CGRect rowRect(NSInteger section, NSInteger row) const;
    // The rectangle of a row as wide as given (rowWidth: the table's width less the section index's).
    CGRect rowRect(NSInteger section, NSInteger row, CGFloat width) const;
    CGFloat rowWidth() const;
    void layoutRows(CGRect visible, UITableViewRowAnimation animation);
    void configureCell(const Ref<UITableViewCell>& cell, const Ref<NSIndexPath>& indexPath,
                       const Ref<UITableView>& table, const Ref<UITableViewDataSource>& source,
                       const Ref<UITableViewDelegate>& delegate);
    Ref<UITableViewCell> shownCell(RowKey key) const;
    bool isShown(const Ref<UITableViewCell>& cell) const;
    struct RowChange;
    // Moves the rows on screen to their places after the change; those that went away go into gone (when
    // given).
    void remapShown(const RowChange& change, std::vector<Ref<UITableViewCell>>* gone);
    // Gives a cell that left the screen back: hidden in its reuse queue, or out of the table without one.
    void recycle(Ref<UITableViewCell> cell);
    void enqueue(Ref<UITableViewCell> cell);
    void hideQueuedCells();
    struct ReuseQueue;
    ReuseQueue* queueFor(const Ref<NSString>& identifier, bool create);
    ReuseQueue* findQueue(const Ref<NSString>& identifier, bool create);
    void layoutHeadersAndFooters(CGRect visible);
    void layoutSectionIndex();
    // After a change of rows or sections: new data, the on-screen cells moved to their new rows, and the
    // change animated.
    void applyUpdate(const RowChange& change, UITableViewRowAnimation animation);
    // The rows at the paths were inserted, or deleted.
    void changeRows(bool insert, const Ref<NSArray>& indexPaths, UITableViewRowAnimation animation);
    void checkRowCounts(const std::vector<NSInteger>& expected);
    void animateOut(const Ref<UIView>& view, UITableViewRowAnimation animation);
    void animateIn(const Ref<UIView>& view, UITableViewRowAnimation animation);
    Ref<UITableViewCell> cellForTouch(const Ref<UITouch>& touch) const;
    void cancelMenuPress();

    UITableViewStyle style_ = UITableViewStylePlain;
    Weak<UITableViewDelegate> delegate_;
    Weak<UITableViewDataSource> dataSource_;
    CGFloat rowHeight_ = UITableViewCellDefaultHeight;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool needsReload_ = true;
    std::vector<Section> sections_;
    // Whether any section has a header or footer view (or title) to show.
    bool hasSectionViews_ = false;
    Ref<NSArray> indexTitles_;
    Ref<UIView> indexView_;
    // The rows on screen, in order.
    std::vector<Shown> visible_;
    // Room that layoutRows fills and empties again on every layout.
    std::vector<Shown> spareRows_;
    std::vector<Ref<UITableViewCell>> spareLeaving_;
    // The rows a layout showed anew: their place in the new list of rows on screen, and their path.
    std::vector<std::pair<size_t, Ref<NSIndexPath>>> spareAppeared_;
    std::vector<Ref<UITableViewCell>> spareDisplayed_;
    // Index paths handed out for rows that nobody kept, ready to serve other rows.
    std::vector<Ref<NSIndexPath>> sparePaths_;
    // The cells waiting for reuse, by identifier (a table has few).
    struct ReuseQueue {
        Ref<NSString> identifier;
        std::vector<Ref<UITableViewCell>> cells;
    };
    std::vector<ReuseQueue> reuse_;
    size_t lastQueue_ = 0;  // the queue that queueFor found last
    const UITableViewCell* lastDequeued_ = nullptr;  // the cell dequeue handed out last (still a subview)
    std::map<NSInteger, Ref<UIView>> shownHeaders_;
    std::map<NSInteger, Ref<UIView>> shownFooters_;
    Ref<NSIndexPath> selectedRow_;
    Ref<NSIndexPath> swipeRow_;
    bool swipeRowDeleted_ = false;
    Ref<NSIndexPath> movingRow_;
    Ref<NSIndexPath> moveTarget_;
    Ref<NSIndexPath> menuRow_;
    std::vector<SEL> menuActions_;
    // The touch on a row: its cell, where it began, and whether it still is a tap.
    Ref<UITableViewCell> touchedCell_;
    CGPoint touchStart_{0, 0};
    bool touchIsTap_ = false;
    bool touchDismissesSwipe_ = false;
    Ref<NSTimer> menuTimer_;
    // The rectangle that stays laid out during an animated scroll.
    CGRect extraVisible_{};
    bool hasExtraVisible_ = false;
    Ref<UIView> backgroundView_;
};
