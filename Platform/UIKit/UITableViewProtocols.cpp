// What a table does when its data source or delegate lacks a method: the protocols' default bodies.

#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UITableView.h"

// A source that gives no section count gets a table of one section.
NSInteger UITableViewDataSource::numberOfSectionsInTableView(const Ref<UITableView>&) {
    return 1;
}
// With no title and no delegate view, a section gets no header view, and automaticHeaderHeight
// gives it its no-title height.
Ref<NSString> UITableViewDataSource::tableViewTitleForHeaderInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
Ref<NSString> UITableViewDataSource::tableViewTitleForFooterInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
// Rows are editable unless the source says otherwise.
bool UITableViewDataSource::tableViewCanEditRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {
    return true;
}
// Rows stay in place unless the source allows a move.
bool UITableViewDataSource::tableViewCanMoveRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {
    return false;
}
// No index titles, so loadSections stores null.
Ref<NSArray> UITableViewDataSource::sectionIndexTitlesForTableView(const Ref<UITableView>&) {
    return nullptr;
}
// The index title at position index leads to the section with that same number, so title 2 goes to
// section 2.
NSInteger UITableViewDataSource::tableViewSectionForSectionIndexTitleAtIndex(const Ref<UITableView>&,
                                                                             const Ref<NSString>&,
                                                                             NSInteger index) {
    return index;
}
void UITableViewDataSource::tableViewCommitEditingStyleForRowAtIndexPath(const Ref<UITableView>&,
                                                                         UITableViewCellEditingStyle,
                                                                         const Ref<NSIndexPath>&) {}
void UITableViewDataSource::tableViewMoveRowAtIndexPathToIndexPath(const Ref<UITableView>&,
                                                                   const Ref<NSIndexPath>&,
                                                                   const Ref<NSIndexPath>&) {}

// An empty answer makes loadSection stop asking. This row and every later row of this load, in
// this section and all later ones, gets the table's rowHeight_.
std::optional<CGFloat> UITableViewDelegate::tableViewHeightForRowAtIndexPath(const Ref<UITableView>&,
                                                                             const Ref<NSIndexPath>&) {
    return std::nullopt;
}
// The answer goes to loadSection, which hands any negative height to automaticHeaderHeight to work
// out from the section's title or view and the table's style.
CGFloat UITableViewDelegate::tableViewHeightForHeaderInSection(const Ref<UITableView>&, NSInteger) {
    return UITableViewAutomaticDimension;
}
CGFloat UITableViewDelegate::tableViewHeightForFooterInSection(const Ref<UITableView>&, NSInteger) {
    return UITableViewAutomaticDimension;
}
// With no view here, loadSection makes a title view when the source gives a title, and otherwise
// the section has none.
Ref<UIView> UITableViewDelegate::tableViewViewForHeaderInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
Ref<UIView> UITableViewDelegate::tableViewViewForFooterInSection(const Ref<UITableView>&, NSInteger) {
    return nullptr;
}
void UITableViewDelegate::tableViewWillDisplayCellForRowAtIndexPath(const Ref<UITableView>&,
                                                                    const Ref<UITableViewCell>&,
                                                                    const Ref<NSIndexPath>&) {
    // Marks the delegate as lacking this method the first time the default runs. After that,
    // layoutRows neither collects the paths of new rows nor calls this, and hands each path on to
    // the next new row.
    lacksWillDisplay_ = true;
}
void UITableViewDelegate::tableViewAccessoryButtonTappedForRowWithIndexPath(const Ref<UITableView>&,
                                                                            const Ref<NSIndexPath>&) {}
Ref<NSIndexPath> UITableViewDelegate::tableViewWillSelectRowAtIndexPath(const Ref<UITableView>&,
                                                                        const Ref<NSIndexPath>& indexPath) {
    return indexPath;
}
Ref<NSIndexPath> UITableViewDelegate::tableViewWillDeselectRowAtIndexPath(const Ref<UITableView>&,
                                                                          const Ref<NSIndexPath>& indexPath) {
    return indexPath;
}
void UITableViewDelegate::tableViewDidSelectRowAtIndexPath(const Ref<UITableView>&, const Ref<NSIndexPath>&) {
}
void UITableViewDelegate::tableViewDidDeselectRowAtIndexPath(const Ref<UITableView>&,
                                                             const Ref<NSIndexPath>&) {}
// Rows offer deletion unless the delegate picks another style.
UITableViewCellEditingStyle UITableViewDelegate::tableViewEditingStyleForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>&) {
    return UITableViewCellEditingStyleDelete;
}
Ref<NSString> UITableViewDelegate::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>&) {
    return ns("Delete");
}
// Rows indent while editing unless the delegate says otherwise.
bool UITableViewDelegate::tableViewShouldIndentWhileEditingRowAtIndexPath(const Ref<UITableView>&,
                                                                          const Ref<NSIndexPath>&) {
    return true;
}
NSInteger UITableViewDelegate::tableViewIndentationLevelForRowAtIndexPath(const Ref<UITableView>&,
                                                                          const Ref<NSIndexPath>&) {
    // Marks the delegate as lacking this method. From then on, layoutRows treats a new cell as
    // plain when nothing is being edited, swiped or selected and the cell is in its plain states,
    // and then skips configureCell for it.
    lacksIndentationLevel_ = true;
    return 0;
}
void UITableViewDelegate::tableViewWillBeginEditingRowAtIndexPath(const Ref<UITableView>&,
                                                                  const Ref<NSIndexPath>&) {}
void UITableViewDelegate::tableViewDidEndEditingRowAtIndexPath(const Ref<UITableView>&,
                                                               const Ref<NSIndexPath>&) {}
// The proposed destination of a move is kept as it is.
Ref<NSIndexPath> UITableViewDelegate::tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(
    const Ref<UITableView>&, const Ref<NSIndexPath>&, const Ref<NSIndexPath>& proposed) {
    return proposed;
}
bool UITableViewDelegate::tableViewShouldShowMenuForRowAtIndexPath(const Ref<UITableView>&,
                                                                   const Ref<NSIndexPath>&) {
    // No row shows a menu unless the delegate allows it.
    return false;
}
bool UITableViewDelegate::tableViewCanPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>&,
                                                                               const SEL&,
                                                                               const Ref<NSIndexPath>&,
                                                                               const Id&) {
    // No menu action is allowed unless the delegate says so.
    return false;
}
void UITableViewDelegate::tableViewPerformActionForRowAtIndexPathWithSender(const Ref<UITableView>&,
                                                                            const SEL&,
                                                                            const Ref<NSIndexPath>&,
                                                                            const Id&) {}
