/*
 * Declares a table section model and the protocol for its delegate. The section links up to its
 * controller weakly and holds its cell models strongly in an array. Each event method hands the
 * event to the shared dispatcher, starting at this level. The delegate's question methods answer
 * through std::optional: an empty optional lets the event go on to the notification observers and
 * the controller. The source file defines the thirteen notification names declared here.
 */
#pragma once
// One section of a buildable table: its header and footer (heights, titles, views), its ordered cell
// models (owned) and the section's level of the event chain. Inserting and removing cells here changes
// the model only; the table learns of changes through the controller's methods.

#include <optional>

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

class NSArray;
class NSMutableArray;
class UIView;
class KBuildableTableViewCell;
class KBuildableTableViewController;
class KBuildableTableViewSection;

// The section level's listener; every method is optional (see KBuildableTableViewCellDelegate).
class KBuildableTableViewSectionDelegate {
public:
    virtual ~KBuildableTableViewSectionDelegate() = default;
    // Tell methods do nothing by default, so a delegate overrides only the events it cares about.
    virtual void buildableTableViewSectionCellWillDisplay(const Ref<KBuildableTableViewSection>&,
                                                          const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewSectionCellAccessoryButtonTapped(const Ref<KBuildableTableViewSection>&,
                                                                    const Ref<KBuildableTableViewCell>&) {}
    // Question methods return std::nullopt by default, which counts as no answer and lets the
    // event go on to the observers and the controller; a returned value ends the question at this
    // level.
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewSectionCellWillSelect(
        const Ref<KBuildableTableViewSection>&, const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewSectionCellWillDeselect(
        const Ref<KBuildableTableViewSection>&, const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    virtual void buildableTableViewSectionCellDidSelect(const Ref<KBuildableTableViewSection>&,
                                                        const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewSectionCellDidDeselect(const Ref<KBuildableTableViewSection>&,
                                                          const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewSectionCellWillBeginEditing(const Ref<KBuildableTableViewSection>&,
                                                               const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewSectionCellDidEndEditing(const Ref<KBuildableTableViewSection>&,
                                                            const Ref<KBuildableTableViewCell>&) {}
    virtual void buildableTableViewSectionCellCommitEditingStyle(const Ref<KBuildableTableViewSection>&,
                                                                 const Ref<KBuildableTableViewCell>&, int) {}
    virtual void buildableTableViewSectionCellMoveToCell(const Ref<KBuildableTableViewSection>&,
                                                         const Ref<KBuildableTableViewCell>&,
                                                         const Ref<KBuildableTableViewCell>&) {}
    virtual std::optional<Ref<KBuildableTableViewCell>> buildableTableViewSectionCellTargetCellForMoveToProposedCell(
        const Ref<KBuildableTableViewSection>&, const Ref<KBuildableTableViewCell>&,
        const Ref<KBuildableTableViewCell>&) {
        return std::nullopt;
    }
    // A returned false is still an answer: it ends the question with NO, just as true ends it with
    // YES.
    virtual std::optional<bool> buildableTableViewSectionCellCanPerformActionWithSender(
        const Ref<KBuildableTableViewSection>&, const Ref<KBuildableTableViewCell>&, const SEL&, const Id&) {
        return std::nullopt;
    }
    virtual std::optional<bool> buildableTableViewSectionCellPerformActionWithSender(
        const Ref<KBuildableTableViewSection>&, const Ref<KBuildableTableViewCell>&, const SEL&, const Id&) {
        return std::nullopt;
    }
};

// These are the names of the notifications the section posts on its own centre, one per event, in
// the order of KBuildableTableViewEvent.
extern const Ref<NSString> KBuildableTableViewSectionCellWillDisplayNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellAccessoryButtonTappedNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellWillSelectNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellWillDeselectNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellDidSelectNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellDidDeselectNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellWillBeginEditingNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellDidEndEditingNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellCommitEditingStyleNotification;
// The move event's name does not follow the Section prefix of the others, so observers must use
// this exact constant.
extern const Ref<NSString> KBuildableTableViewCellMoveToSectionCellNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellTargetCellForMoveToProposedCellNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellCanPerformActionWithSenderNotification;
extern const Ref<NSString> KBuildableTableViewSectionCellPerformActionWithSenderNotification;

// KNotificationCenterOwner supplies the centre whose observers form the section's level of the
// chain; its existingNotificationCenter is made public below.
class KBuildableTableViewSection : public NSObject, public KNotificationCenterOwner {
    K_CLASS(KBuildableTableViewSection, NSObject)
    static Ref<KBuildableTableViewSection> section();
    // This sets both heights to automatic and creates the empty cell array; section() calls it
    // once after construction.
    virtual void init();

    // Set by the controller on insertion, cleared on removal.
    Ref<KBuildableTableViewController> controller() const { return controller_.lock(); }
    // The controller is held weakly: controller() returns nil once the controller is gone, and
    // indexInTable then raises.
    void setController(const Ref<KBuildableTableViewController>& controller) { controller_ = controller; }

    // The stored height, unless it is UITableViewAutomaticDimension: then the header (footer) view's
    // height when there is such a view, else UITableViewAutomaticDimension.
    CGFloat headerHeight() const;
    // Setting UITableViewAutomaticDimension hands the height back to the header view, if there is
    // one.
    void setHeaderHeight(CGFloat height) { headerHeight_ = height; }
    CGFloat footerHeight() const;
    void setFooterHeight(CGFloat height) { footerHeight_ = height; }
    // Titles and views are nil until they are set.
    const Ref<NSString>& headerTitle() const { return headerTitle_; }
    void setHeaderTitle(const Ref<NSString>& title) { headerTitle_ = title; }
    const Ref<NSString>& footerTitle() const { return footerTitle_; }
    void setFooterTitle(const Ref<NSString>& title) { footerTitle_ = title; }
    const Ref<UIView>& headerView() const { return headerView_; }
    void setHeaderView(const Ref<UIView>& view) { headerView_ = view; }
    const Ref<UIView>& footerView() const { return footerView_; }
    void setFooterView(const Ref<UIView>& view) { footerView_ = view; }

    // The controller's index of this section; raises KLogicException without a controller.
    NSInteger indexInTable() const;
    NSInteger cellCount() const;
    Ref<KBuildableTableViewCell> firstCell() const;
    Ref<KBuildableTableViewCell> lastCell() const;
    // It raises for any index outside 0 to cellCount minus 1.
    Ref<KBuildableTableViewCell> cellAtIndex(NSInteger index) const;
    // The table view's rectangles of this section's header and footer; zero without a table view.
    CGRect rectForHeader() const;
    CGRect rectForFooter() const;
    // NSNotFound when the cell is not in this section.
    NSInteger indexOfCell(const Ref<KBuildableTableViewCell>& cell) const;
    // index may be anything from 0 through cellCount, and the cell's section becomes this one.
    void insertCellAtIndex(const Ref<KBuildableTableViewCell>& cell, NSInteger index);
    void addCell(const Ref<KBuildableTableViewCell>& cell);
    // The cell keeps its section link.
    void removeCell(const Ref<KBuildableTableViewCell>& cell);
    // These create a new cell model, add it and return it for setup; cellAfterAdding appends at
    // the end.
    Ref<KBuildableTableViewCell> cellAfterInsertingAtIndex(NSInteger index);
    Ref<KBuildableTableViewCell> cellAfterAdding();

    // The section's level of the events (each takes the cell model first, and answers as the cell's).
    void cellWillDisplay(const Ref<KBuildableTableViewCell>& cell);
    void cellAccessoryButtonTapped(const Ref<KBuildableTableViewCell>& cell);
    // These return nil when a missing controller breaks the chain; otherwise the first answer up
    // the chain, or the controller's default.
    Ref<KBuildableTableViewCell> cellWillSelect(const Ref<KBuildableTableViewCell>& cell);
    Ref<KBuildableTableViewCell> cellWillDeselect(const Ref<KBuildableTableViewCell>& cell);
    void cellDidSelect(const Ref<KBuildableTableViewCell>& cell);
    void cellDidDeselect(const Ref<KBuildableTableViewCell>& cell);
    void cellWillBeginEditing(const Ref<KBuildableTableViewCell>& cell);
    void cellDidEndEditing(const Ref<KBuildableTableViewCell>& cell);
    void cellCommitEditingStyle(const Ref<KBuildableTableViewCell>& cell, int editingStyle);
    void cellMoveToCell(const Ref<KBuildableTableViewCell>& cell, const Ref<KBuildableTableViewCell>& destinationCell);
    Ref<KBuildableTableViewCell> cellTargetCellForMoveToProposedCell(const Ref<KBuildableTableViewCell>& cell,
                                                                     const Ref<KBuildableTableViewCell>& proposedCell);
    // Both action methods read the chain's NSNumber answer as a bool, which is NO when the chain
    // is broken.
    bool cellCanPerformActionWithSender(const Ref<KBuildableTableViewCell>& cell, const SEL& action, const Id& sender);
    bool cellPerformActionWithSender(const Ref<KBuildableTableViewCell>& cell, const SEL& action, const Id& sender);

    // The array is a copy taken at the call and does not follow later changes.
    Ref<NSArray> cells() const;
    // None of the section's methods read userInfo; it is a slot for the caller's own data.
    const Id& userInfo() const { return userInfo_; }
    void setUserInfo(const Id& userInfo) { userInfo_ = userInfo; }
    // The delegate is held weakly, so the section keeps no delegate alive, and delegate() gives
    // nil once the delegate is freed.
    Ref<KBuildableTableViewSectionDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KBuildableTableViewSectionDelegate>& delegate) { delegate_ = delegate; }

    using KNotificationCenterOwner::existingNotificationCenter;

protected:
    // The constructor is protected so that sections are created through section(), which also runs
    // init.
    KBuildableTableViewSection() = default;

private:
    // Every event goes through this private entry; arguments default to empty for events that
    // carry only the cell.
    Id run(KBuildableTableViewEvent event, const Ref<KBuildableTableViewCell>& cell,
           const KBuildableTableViewEventArguments& arguments = {});

    Weak<KBuildableTableViewController> controller_;
    // init overwrites these 0 defaults with UITableViewAutomaticDimension.
    CGFloat headerHeight_ = 0;
    CGFloat footerHeight_ = 0;
    Ref<NSString> headerTitle_;
    Ref<NSString> footerTitle_;
    Ref<UIView> headerView_;
    Ref<UIView> footerView_;
    // The array holds strong references, so the section owns its cell models; init creates it.
    Ref<NSMutableArray> cells_;
    Id userInfo_;
    Weak<KBuildableTableViewSectionDelegate> delegate_;
};
