// The controller's level of the event chain and the names of its notifications.

#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"
#include "Platform/Foundation/NSLiterals.h"

// Names of the notifications posted at the controller level of the event chain, one per event. The
// chain's event table takes each of them as the third name of its entry. Each string equals the
// constant's own name, so observers can register by either the constant or the literal.
const Ref<NSString> KBuildableTableViewControllerSectionCellWillDisplayNotification =
    ns("KBuildableTableViewControllerSectionCellWillDisplayNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellAccessoryButtonTappedNotification =
    ns("KBuildableTableViewControllerSectionCellAccessoryButtonTappedNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellWillSelectNotification =
    ns("KBuildableTableViewControllerSectionCellWillSelectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellWillDeselectNotification =
    ns("KBuildableTableViewControllerSectionCellWillDeselectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellDidSelectNotification =
    ns("KBuildableTableViewControllerSectionCellDidSelectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellDidDeselectNotification =
    ns("KBuildableTableViewControllerSectionCellDidDeselectNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellWillBeginEditingNotification =
    ns("KBuildableTableViewControllerSectionCellWillBeginEditingNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellDidEndEditingNotification =
    ns("KBuildableTableViewControllerSectionCellDidEndEditingNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellCommitEditingStyleNotification =
    ns("KBuildableTableViewControllerSectionCellCommitEditingStyleNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellMoveToCellNotification =
    ns("KBuildableTableViewControllerSectionCellMoveToCellNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellTargetCellForMoveToProposedCellNotification =
    ns("KBuildableTableViewControllerSectionCellTargetCellForMoveToProposedCellNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellCanPerformActionWithSenderNotification =
    ns("KBuildableTableViewControllerSectionCellCanPerformActionWithSenderNotification");
const Ref<NSString> KBuildableTableViewControllerSectionCellPerformActionWithSenderNotification =
    ns("KBuildableTableViewControllerSectionCellPerformActionWithSenderNotification");

namespace {
using Section = Ref<KBuildableTableViewSection>;
using Cell = Ref<KBuildableTableViewCell>;
using Event = KBuildableTableViewEvent;
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The controller's level of the events

Id KBuildableTableViewController::run(KBuildableTableViewEvent event, const Section& section, const Cell& cell,
                                      const KBuildableTableViewEventArguments& arguments) {
    // Starts the event at the controller level, not at the cell. The cell's and section's
    // delegates and notification centres are skipped. Only the controller's delegate, the
    // controller's notification centre and then the chain's controller defaults are consulted. The
    // result comes back as a plain Id for the methods below to convert.
    return KBuildableTableViewRunEventAtController(event, self<KBuildableTableViewController>(), section, cell,
                                                   arguments);
}

void KBuildableTableViewController::sectionCellWillDisplay(const Section& section, const Cell& cell) {
    // Calls that give no arguments use the default that run's declaration supplies. For a tell
    // event run's result is nil and is dropped here.
    run(Event::WillDisplay, section, cell);
}
void KBuildableTableViewController::sectionCellAccessoryButtonTapped(const Section& section, const Cell& cell) {
    run(Event::AccessoryButtonTapped, section, cell);
}
Cell KBuildableTableViewController::sectionCellWillSelect(const Section& section, const Cell& cell) {
    // When nothing on the controller level answers, the chain's default is the given cell itself,
    // so selection goes ahead on that cell. The Id answer is narrowed to a cell model with as.
    return as<KBuildableTableViewCell>(run(Event::WillSelect, section, cell));
}
Cell KBuildableTableViewController::sectionCellWillDeselect(const Section& section, const Cell& cell) {
    // Same default as will-select: with no answer the cell passed in comes back.
    return as<KBuildableTableViewCell>(run(Event::WillDeselect, section, cell));
}
void KBuildableTableViewController::sectionCellDidSelect(const Section& section, const Cell& cell) {
    run(Event::DidSelect, section, cell);
}
void KBuildableTableViewController::sectionCellDidDeselect(const Section& section, const Cell& cell) {
    run(Event::DidDeselect, section, cell);
}
void KBuildableTableViewController::sectionCellWillBeginEditing(const Section& section, const Cell& cell) {
    run(Event::WillBeginEditing, section, cell);
}
void KBuildableTableViewController::sectionCellDidEndEditing(const Section& section, const Cell& cell) {
    run(Event::DidEndEditing, section, cell);
}
void KBuildableTableViewController::sectionCellCommitEditingStyle(const Section& section, const Cell& cell,
                                                                  int editingStyle) {
    // Only editingStyle is set in the arguments. The controller-level notification carries it in
    // userInfo under editingStyle, boxed as an NSNumber.
    run(Event::CommitEditingStyle, section, cell, {.editingStyle = editingStyle});
}
void KBuildableTableViewController::sectionCellMoveToCell(const Section& section, const Cell& cell,
                                                          const Cell& destinationCell) {
    // The destination travels in otherCell. The controller-level notification carries it under the
    // moveToCell key, and only when it is non-null.
    run(Event::MoveToCell, section, cell, {.otherCell = destinationCell});
}
Cell KBuildableTableViewController::sectionCellTargetCellForMoveToProposedCell(const Section& section, const Cell& cell,
                                                                               const Cell& proposedCell) {
    // With no answer from the delegate or observers, the chain returns the proposed cell
    // unchanged, so the move lands where the table view proposed.
    return as<KBuildableTableViewCell>(
        run(Event::TargetCellForMoveToProposedCell, section, cell, {.otherCell = proposedCell}));
}
bool KBuildableTableViewController::sectionCellCanPerformActionWithSender(const Section& section, const Cell& cell,
                                                                          const SEL& action, const Id& sender) {
    // Unanswered, the chain yields NO. An answer counts as yes only if it is an NSNumber whose
    // boolValue is true, so nil or any other object reads as NO.
    return KBuildableTableViewAnswerIsYes(
        run(Event::CanPerformActionWithSender, section, cell, {.action = action, .sender = sender}));
}
bool KBuildableTableViewController::sectionCellPerformActionWithSender(const Section& section, const Cell& cell,
                                                                       const SEL& action, const Id& sender) {
    // Read the same way as the can-perform question. The selector goes into userInfo boxed in an
    // NSValue, and the sender only when non-null.
    return KBuildableTableViewAnswerIsYes(
        run(Event::PerformActionWithSender, section, cell, {.action = action, .sender = sender}));
}
