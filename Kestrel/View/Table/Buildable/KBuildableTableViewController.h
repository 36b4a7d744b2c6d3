/*
 * Declares the controller, its delegate protocol and the names of its event notifications, so that
 * a table is built by adding section and cell models rather than by answering UITableView
 * callbacks directly. Each edit is described once: the model methods change sections_ and then
 * pass the same indexes to the table view when there is one. The table view's callbacks come in
 * through the overrides at the bottom and are answered from the model. Events started at a row's
 * cell model reach this level through the sectionCell methods, where run informs the delegate and
 * then the observers of the controller's own notification centre. The table view and the delegate
 * are held weakly, so the controller keeps neither alive.
 */
#pragma once
// A table built from a model: the controller is the data source and delegate of a table view (held
// without owning it) and answers every question from its ordered sections, each an ordered list of cell
// models that make and keep their own cell views. The model methods change the sections and cells and,
// with an animation of 0 or more, tell the table view; a negative animation changes the model only.
// The controller is the last level of the event chain, which the table view's callbacks start at the
// row's cell model.

#include <optional>

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"
#include "Platform/UIKit/UITableView.h"

class NSMutableArray;
class KBuildableTableViewCell;
class KBuildableTableViewController;
class KBuildableTableViewSection;
class KBuildableTableViewSectionIndex;

// The controller level's listener; every method is optional (see KBuildableTableViewCellDelegate).
class KBuildableTableViewControllerDelegate {
public:
    virtual ~KBuildableTableViewControllerDelegate() = default;
    // Tell events return nothing, so what the delegate does here cannot stop the observers from
    // hearing them.
    virtual void buildableTableViewControllerSectionCellWillDisplay(const Ref<KBuildableTableViewController>&,
                                                                    const Ref<KBuildableTableViewSection>&,
                                                                    const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewControllerSectionCellAccessoryButtonTapped(const Ref<KBuildableTableViewController>&,
                                                                              const Ref<KBuildableTableViewSection>&,
                                                                              const Ref<KBuildableTableViewCell>&) {}
    // An ask event: any returned value, nil included, is the answer at this last level; the
    // default nullopt leaves the question to the controller's observers.
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewControllerSectionCellWillSelect(
        const Ref<KBuildableTableViewController>&, const Ref<KBuildableTableViewSection>&,
        const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    // Answered by the same rule as willSelect.
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewControllerSectionCellWillDeselect(
        const Ref<KBuildableTableViewController>&, const Ref<KBuildableTableViewSection>&,
        const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    virtual void buildableTableViewControllerSectionCellDidSelect(const Ref<KBuildableTableViewController>&,
                                                                  const Ref<KBuildableTableViewSection>&,
                                                                  const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewControllerSectionCellDidDeselect(const Ref<KBuildableTableViewController>&,
                                                                    const Ref<KBuildableTableViewSection>&,
                                                                    const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewControllerSectionCellWillBeginEditing(const Ref<KBuildableTableViewController>&,
                                                                         const Ref<KBuildableTableViewSection>&,
                                                                         const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewControllerSectionCellDidEndEditing(const Ref<KBuildableTableViewController>&,
                                                                      const Ref<KBuildableTableViewSection>&,
                                                                      const Ref<KBuildableTableViewCell>&) {}
    // The int is the editing style being committed, passed through from
    // sectionCellCommitEditingStyle.
    virtual void buildableTableViewControllerSectionCellCommitEditingStyle(const Ref<KBuildableTableViewController>&,
                                                                           const Ref<KBuildableTableViewSection>&,
                                                                           const Ref<KBuildableTableViewCell>&, int) {}
    // The second cell model is the destination, which is nil when the row was dropped past the end
    // of its section.
    virtual void buildableTableViewControllerSectionCellMoveToCell(const Ref<KBuildableTableViewController>&,
                                                                   const Ref<KBuildableTableViewSection>&,
                                                                   const Ref<KBuildableTableViewCell>&,
                                                                   const Ref<KBuildableTableViewCell>&) {}
    // The answer names the cell model whose place becomes the move target;
    // tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath turns it into a path.
    virtual std::optional<Ref<KBuildableTableViewCell>>
    buildableTableViewControllerSectionCellTargetCellForMoveToProposedCell(const Ref<KBuildableTableViewController>&,
                                                                           const Ref<KBuildableTableViewSection>&,
                                                                           const Ref<KBuildableTableViewCell>&,
                                                                           const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    // A bool answer decides whether the edit menu offers the action; nullopt leaves the decision
    // to the observers.
    virtual std::optional<bool> buildableTableViewControllerSectionCellCanPerformActionWithSender(
        const Ref<KBuildableTableViewController>&, const Ref<KBuildableTableViewSection>&,
        const Ref<KBuildableTableViewCell>&, const SEL&, const Id&) {
        return std::nullopt;
    }
    virtual std::optional<bool> buildableTableViewControllerSectionCellPerformActionWithSender(
        const Ref<KBuildableTableViewController>&, const Ref<KBuildableTableViewSection>&,
        const Ref<KBuildableTableViewCell>&, const SEL&, const Id&) {
        return std::nullopt;
    }
};

// One name per event, posted on the controller's own notification centre after the delegate has
// had its turn, and only once that centre has been requested.
extern const Ref<NSString> KBuildableTableViewControllerSectionCellWillDisplayNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellAccessoryButtonTappedNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellWillSelectNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellWillDeselectNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellDidSelectNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellDidDeselectNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellWillBeginEditingNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellDidEndEditingNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellCommitEditingStyleNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellMoveToCellNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellTargetCellForMoveToProposedCellNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellCanPerformActionWithSenderNotification;
extern const Ref<NSString> KBuildableTableViewControllerSectionCellPerformActionWithSenderNotification;

// Serves as both data source and delegate of its table view; setTableView installs it in both
// roles.
class KBuildableTableViewController : public NSObject,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate,
                                      public KNotificationCenterOwner {
    K_CLASS(KBuildableTableViewController, NSObject)
    static Ref<KBuildableTableViewController> controller();
    // Must run after construction, as controller() does, because it creates the sections array
    // that every other method reads.
    virtual void init();

    // Nil once the table view has been freed, since only a weak reference is kept; the model
    // methods then change the model alone.
    Ref<UITableView> tableView() const { return tableView_.lock(); }
    // The old table view loses the controller as delegate and data source; the new one gets it as both.
    void setTableView(const Ref<UITableView>& tableView);
    // Made on first request; until then the table shows no index.
    Ref<KBuildableTableViewSectionIndex> sectionIndex();
    // Counts the model's sections, which can differ from the table view's count after model-only
    // changes.
    NSInteger sectionCount() const;
    // A snapshot: later insertions and removals do not show in the returned array.
    Ref<NSArray> sections() const;
    // Held weakly, so this is nil once the delegate object has been freed.
    Ref<KBuildableTableViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KBuildableTableViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // Sections: each is inserted at its index (an NSNumber) in order, then the table view inserts them.
    void insertSectionsAtIndexesWithAnimation(const Ref<NSArray>& sections, const Ref<NSArray>& indexes, int animation);
    // Appends after the current last section; the indexes count from the number of sections before
    // the call, e.g. 3 and 4 for two sections added to three.
    void addSectionsWithAnimation(const Ref<NSArray>& sections, int animation);
    void insertSectionAtIndexWithAnimation(const Ref<KBuildableTableViewSection>& section, NSInteger index,
                                           int animation);
    // Passes the no-animation style rather than a negative value, so a live table view is still
    // told about the new section.
    void insertSectionAtIndex(const Ref<KBuildableTableViewSection>& section, NSInteger index);
    void addSectionWithAnimation(const Ref<KBuildableTableViewSection>& section, int animation);
    // Like insertSectionAtIndex at the end, so the table view is still told.
    void addSection(const Ref<KBuildableTableViewSection>& section);
    // Indexes are read before anything is removed, so they are the places the table view still
    // shows; each removed section loses its controller.
    void removeSectionsWithAnimation(const Ref<NSArray>& sections, int animation);
    void removeSectionWithAnimation(const Ref<KBuildableTableViewSection>& section, int animation);
    // Works on a copy of the sections, because removal changes the live array.
    void removeAllSectionsWithAnimation(int animation);
    // Cells: each goes into the section of its path at its row, then the table view inserts the rows.
    void insertCellsAtIndexPathsWithAnimation(const Ref<NSArray>& cells, const Ref<NSArray>& indexPaths, int animation);
    void insertCellAtIndexPathWithAnimation(const Ref<KBuildableTableViewCell>& cell, const Ref<NSIndexPath>& indexPath,
                                            int animation);
    // At the end of the section of that index, without animation.
    void addCellToSection(const Ref<KBuildableTableViewCell>& cell, NSInteger section);
    // Each cell model must have a section; its place is read before any removal, and it is taken
    // out of its own section.
    void removeCellsWithAnimation(const Ref<NSArray>& cells, int animation);
    void removeCellWithAnimation(const Ref<KBuildableTableViewCell>& cell, int animation);
    // Removes every cell model of the given section, with the rows read before removal; the
    // section itself stays.
    void removeAllCellsInSectionWithAnimation(const Ref<KBuildableTableViewSection>& section, int animation);
    // A new section in the model only.
    Ref<KBuildableTableViewSection> sectionAfterInsertingAtIndex(NSInteger index);
    // A new section at the current count; the table view is not told.
    Ref<KBuildableTableViewSection> sectionAfterAdding();

    // The table view's rectangles; zero without a table view.
    CGRect rectForSection(const Ref<KBuildableTableViewSection>& section) const;
    // Uses the cell model's indexPathInTable, so the cell model must have a section.
    CGRect rectForCell(const Ref<KBuildableTableViewCell>& cell) const;
    // Taken from the array's firstObject and lastObject, which give nil when there are no
    // sections.
    Ref<KBuildableTableViewSection> firstSection() const;
    Ref<KBuildableTableViewSection> lastSection() const;
    // No range check: the index goes straight to the array, so it must lie from 0 to sectionCount
    // minus 1.
    Ref<KBuildableTableViewSection> sectionAtIndex(NSInteger index) const;
    // Also unchecked; existingCellAtIndexPath is the range-checked form.
    Ref<KBuildableTableViewCell> cellAtIndexPath(const Ref<NSIndexPath>& indexPath) const;
    // Does nothing without a table view; the row is found through indexPathOfCell.
    void scrollToCellAtScrollPositionAnimated(const Ref<KBuildableTableViewCell>& cell,
                                              UITableViewScrollPosition position, bool animated);
    void selectCellAnimatedScrollPosition(const Ref<KBuildableTableViewCell>& cell, bool animated,
                                          UITableViewScrollPosition position);
    void deselectCellAnimated(const Ref<KBuildableTableViewCell>& cell, bool animated);

    // The controller's level of the events (each takes the section and the cell model first).
    void sectionCellWillDisplay(const Ref<KBuildableTableViewSection>& section,
                                const Ref<KBuildableTableViewCell>& cell);
    void sectionCellAccessoryButtonTapped(const Ref<KBuildableTableViewSection>& section,
                                          const Ref<KBuildableTableViewCell>& cell);
    // Returns the cell model to select in place of this one, nil included, taken from the first
    // answer given along the chain.
    Ref<KBuildableTableViewCell> sectionCellWillSelect(const Ref<KBuildableTableViewSection>& section,
                                                       const Ref<KBuildableTableViewCell>& cell);
    Ref<KBuildableTableViewCell> sectionCellWillDeselect(const Ref<KBuildableTableViewSection>& section,
                                                         const Ref<KBuildableTableViewCell>& cell);
    void sectionCellDidSelect(const Ref<KBuildableTableViewSection>& section, const Ref<KBuildableTableViewCell>& cell);
    void sectionCellDidDeselect(const Ref<KBuildableTableViewSection>& section,
                                const Ref<KBuildableTableViewCell>& cell);
    void sectionCellWillBeginEditing(const Ref<KBuildableTableViewSection>& section,
                                     const Ref<KBuildableTableViewCell>& cell);
    void sectionCellDidEndEditing(const Ref<KBuildableTableViewSection>& section,
                                  const Ref<KBuildableTableViewCell>& cell);
    // The editing style is handed on unchanged to the delegate and the observers.
    void sectionCellCommitEditingStyle(const Ref<KBuildableTableViewSection>& section,
                                       const Ref<KBuildableTableViewCell>& cell, int editingStyle);
    void sectionCellMoveToCell(const Ref<KBuildableTableViewSection>& section, const Ref<KBuildableTableViewCell>& cell,
                               const Ref<KBuildableTableViewCell>& destinationCell);
    // Its answer is turned into a place by
    // tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath.
    Ref<KBuildableTableViewCell> sectionCellTargetCellForMoveToProposedCell(
        const Ref<KBuildableTableViewSection>& section, const Ref<KBuildableTableViewCell>& cell,
        const Ref<KBuildableTableViewCell>& proposedCell);
    bool sectionCellCanPerformActionWithSender(const Ref<KBuildableTableViewSection>& section,
                                               const Ref<KBuildableTableViewCell>& cell, const SEL& action,
                                               const Id& sender);
    bool sectionCellPerformActionWithSender(const Ref<KBuildableTableViewSection>& section,
                                            const Ref<KBuildableTableViewCell>& cell, const SEL& action,
                                            const Id& sender);

    // NSNotFound when the section is not in this controller.
    NSInteger indexOfSection(const Ref<KBuildableTableViewSection>& section) const;
    // Nil when the cell model is not in a section of this controller.
    Ref<NSIndexPath> indexPathOfCell(const Ref<KBuildableTableViewCell>& cell) const;

    // The table view's questions, answered from the model.
    NSInteger numberOfSectionsInTableView(const Ref<UITableView>& tableView) override;
    // Answered from the section index object that sectionIndex() makes.
    Ref<NSArray> sectionIndexTitlesForTableView(const Ref<UITableView>& tableView) override;
    // Maps a tapped index title to a section number through the same section index object.
    NSInteger tableViewSectionForSectionIndexTitleAtIndex(const Ref<UITableView>& tableView, const Ref<NSString>& title,
                                                          NSInteger index) override;
    // The header and footer answers come from the section model at that number.
    CGFloat tableViewHeightForHeaderInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    CGFloat tableViewHeightForFooterInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    Ref<NSString> tableViewTitleForHeaderInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    Ref<NSString> tableViewTitleForFooterInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    Ref<UIView> tableViewViewForHeaderInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    Ref<UIView> tableViewViewForFooterInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    // The section model's count of cell models.
    NSInteger tableViewNumberOfRowsInSection(const Ref<UITableView>& tableView, NSInteger section) override;
    // Answered from the row's cell model, whose height() falls back to its cell view's frame when
    // no height of 0 or more was set, which makes the view at that point.
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                            const Ref<NSIndexPath>& indexPath) override;
    // From the cell model's editingStyle, which is 1 unless it was set.
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                                       const Ref<NSIndexPath>& indexPath) override;
    Ref<NSString> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
        const Ref<UITableView>& tableView, const Ref<NSIndexPath>& indexPath) override;
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(const Ref<UITableView>& tableView,
                                                         const Ref<NSIndexPath>& indexPath) override;
    // From the cell model's indentationLevel, 0 unless it was set.
    NSInteger tableViewIndentationLevelForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                         const Ref<NSIndexPath>& indexPath) override;
    // Returns the cell model's own view, made on first request, in place of a dequeued reusable
    // one.
    Ref<UITableViewCell> tableViewCellForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                        const Ref<NSIndexPath>& indexPath) override;
    // Starts the will-display event at the row's cell model.
    void tableViewWillDisplayCellForRowAtIndexPath(const Ref<UITableView>& tableView, const Ref<UITableViewCell>& cell,
                                                   const Ref<NSIndexPath>& indexPath) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(const Ref<UITableView>& tableView,
                                                           const Ref<NSIndexPath>& indexPath) override;
    Ref<NSIndexPath> tableViewWillSelectRowAtIndexPath(const Ref<UITableView>& tableView,
                                                       const Ref<NSIndexPath>& indexPath) override;
    Ref<NSIndexPath> tableViewWillDeselectRowAtIndexPath(const Ref<UITableView>& tableView,
                                                         const Ref<NSIndexPath>& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(const Ref<UITableView>& tableView,
                                          const Ref<NSIndexPath>& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(const Ref<UITableView>& tableView,
                                            const Ref<NSIndexPath>& indexPath) override;
    void tableViewWillBeginEditingRowAtIndexPath(const Ref<UITableView>& tableView,
                                                 const Ref<NSIndexPath>& indexPath) override;
    void tableViewDidEndEditingRowAtIndexPath(const Ref<UITableView>& tableView,
                                              const Ref<NSIndexPath>& indexPath) override;
    // From the cell model's canEdit and canMove, both true unless they were set.
    bool tableViewCanEditRowAtIndexPath(const Ref<UITableView>& tableView, const Ref<NSIndexPath>& indexPath) override;
    bool tableViewCanMoveRowAtIndexPath(const Ref<UITableView>& tableView, const Ref<NSIndexPath>& indexPath) override;
    // A delete removes the row's cell model and row, then runs the commit event; an insert is refused
    // with a log line; any other style runs the commit event alone.
    void tableViewCommitEditingStyleForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                      UITableViewCellEditingStyle editingStyle,
                                                      const Ref<NSIndexPath>& indexPath) override;
    // The move event with the cell model at the destination; nil where the destination is past the end
    // of its section.
    void tableViewMoveRowAtIndexPathToIndexPath(const Ref<UITableView>& tableView,
                                                const Ref<NSIndexPath>& sourceIndexPath,
                                                const Ref<NSIndexPath>& destinationIndexPath) override;
    // The place of the cell model that the target event answers; the proposed place when it answers nil
    // or a cell model that is not in this table.
    Ref<NSIndexPath> tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
        const Ref<UITableView>& tableView, const Ref<NSIndexPath>& sourceIndexPath,
        const Ref<NSIndexPath>& proposedDestinationIndexPath) override;
    // From the cell model's shouldShowMenu, false unless it was set.
    bool tableViewShouldShowMenuForRowAtIndexPath(const Ref<UITableView>& tableView,
                                                  const Ref<NSIndexPath>& indexPath) override;
    // The action events get the selector and sender unchanged.
    bool tableViewCanPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>& tableView, const SEL& action,
                                                              const Ref<NSIndexPath>& indexPath,
                                                              const Id& sender) override;
    void tableViewPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>& tableView, const SEL& action,
                                                           const Ref<NSIndexPath>& indexPath,
                                                           const Id& sender) override;

    using KNotificationCenterOwner::existingNotificationCenter;

protected:
    // Protected so that instances are made through controller(), which also runs init.
    KBuildableTableViewController() = default;

private:
    // Runs one event at the controller level for the given section and cell model with any extra
    // arguments, and returns the answer as an Id.
    Id run(KBuildableTableViewEvent event, const Ref<KBuildableTableViewSection>& section,
           const Ref<KBuildableTableViewCell>& cell, const KBuildableTableViewEventArguments& arguments = {});
    // The cell model at the path, nil where the path is past the model's rows.
    Ref<KBuildableTableViewCell> existingCellAtIndexPath(const Ref<NSIndexPath>& indexPath) const;

    // The ordered section models, created in init; entry i matches section i of the table view as
    // long as every change was passed on to it.
    Ref<NSMutableArray> sections_;
    int deleteRowAnimation_ = UITableViewRowAnimationNone;
    // Null until sectionIndex() is first called.
    Ref<KBuildableTableViewSectionIndex> sectionIndex_;
    // Weak, so a freed table view reads as nil and is no longer updated.
    Weak<UITableView> tableView_;
    Weak<KBuildableTableViewControllerDelegate> delegate_;
};
