/*
 * Defines the buildable row: the event names it posts, its defaults, the table cell it is drawn
 * as, the numbered presets that configure that cell, and the event methods. Each event method
 * hands its event, the row and any arguments to the event chain, and the answering methods turn
 * the chain's result back into a row or a bool. The cell view's class and style must be chosen
 * before cellView is first asked for, since loadCellView reads them only once.
 */
#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"

#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSIndexPath.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UITableViewCell.h"

// Each notification name is the same text as the name of its constant.
const Ref<NSString> KBuildableTableViewCellWillDisplayNotification =
    ns("KBuildableTableViewCellWillDisplayNotification");
const Ref<NSString> KBuildableTableViewCellAccessoryButtonTappedNotification =
    ns("KBuildableTableViewCellAccessoryButtonTappedNotification");
const Ref<NSString> KBuildableTableViewCellWillSelectNotification = ns("KBuildableTableViewCellWillSelectNotification");
const Ref<NSString> KBuildableTableViewCellWillDeselectNotification =
    ns("KBuildableTableViewCellWillDeselectNotification");
const Ref<NSString> KBuildableTableViewCellDidSelectNotification = ns("KBuildableTableViewCellDidSelectNotification");
const Ref<NSString> KBuildableTableViewCellDidDeselectNotification =
    ns("KBuildableTableViewCellDidDeselectNotification");
const Ref<NSString> KBuildableTableViewCellWillBeginEditingNotification =
    ns("KBuildableTableViewCellWillBeginEditingNotification");
const Ref<NSString> KBuildableTableViewCellDidEndEditingNotification =
    ns("KBuildableTableViewCellDidEndEditingNotification");
const Ref<NSString> KBuildableTableViewCellCommitEditingStyleNotification =
    ns("KBuildableTableViewCellCommitEditingStyleNotification");
const Ref<NSString> KBuildableTableViewCellMoveToCellNotification = ns("KBuildableTableViewCellMoveToCellNotification");
const Ref<NSString> KBuildableTableViewCellTargetCellForMoveToProposedCellNotification =
    ns("KBuildableTableViewCellTargetCellForMoveToProposedCellNotification");
const Ref<NSString> KBuildableTableViewCellCanPerformActionWithSenderNotification =
    ns("KBuildableTableViewCellCanPerformActionWithSenderNotification");
const Ref<NSString> KBuildableTableViewCellPerformActionWithSenderNotification =
    ns("KBuildableTableViewCellPerformActionWithSenderNotification");

K_DEFINE_CLASS(KBuildableTableViewCell)

Ref<KBuildableTableViewCell> KBuildableTableViewCell::cell() {
    auto cell = make<KBuildableTableViewCell>();
    cell->init();
    return cell;
}

// Defaults: editable and movable, no fixed height (-1), the delete editing style with a "Delete"
// confirmation title, no indentation, no menu, and a default-style plain table cell.
void KBuildableTableViewCell::init() {
    canEdit_ = true;
    canMove_ = true;
    height_ = -1;
    editingStyle_ = UITableViewCellEditingStyleDelete;
    deleteConfirmationButtonTitle_ = ns("Delete");
    indentationLevel_ = 0;
    shouldShowMenu_ = false;
    cellViewClass_ = UITableViewCell::classObject();
    cellViewStyle_ = UITableViewCellStyleDefault;
}

CGFloat KBuildableTableViewCell::height() {
    // Any height of zero or more, 0 included, is used as is; a negative one falls back to the cell
    // view's frame height, making the cell view if needed.
    if (height_ >= 0) return height_;
    return cellView()->frame().size.height;
}

void KBuildableTableViewCell::setCellViewClass(const Class& cls) {
    // Changing the class once the cell view exists raises a logic exception; setting the same
    // class again is allowed.
    if (cellView_ && cls != cellViewClass_) {
        KLogicException::exceptionWithReason(ns("Please modify .cellViewClass before calling .cellView"), nullptr)
            .raise();
    }
    // The last argument is the condition the class must meet: non-null, a UITableViewCell subclass
    // and allocatable.
    KInvalidArgumentException::throwExceptionWithArgumentName(
        "cellViewClass", cls, this, "setCellViewClass:", nullptr,
        cls && cls->isSubclassOfClass(UITableViewCell::classObject()) && cls->canAlloc());
    cellViewClass_ = cls;
}

void KBuildableTableViewCell::setCellViewStyle(int style) {
    // Same rule as for the class: a different style once the cell view exists raises a logic
    // exception.
    if (cellView_ && style != cellViewStyle_) {
        KLogicException::exceptionWithReason(ns("Please modify .cellViewStyle before calling .cellView"), nullptr)
            .raise();
    }
    cellViewStyle_ = style;
}

Ref<UITableViewCell> KBuildableTableViewCell::cellView() {
    // Made on first request from the class and style chosen so far.
    if (!cellView_) loadCellView();
    return cellView_;
}

void KBuildableTableViewCell::loadCellView() {
    auto view = as<UITableViewCell>(cellViewClass_->alloc());
    // The stored int style is cast to UITableViewCellStyle as it stands, and no reuse identifier
    // is given.
    view->initWithStyleReuseIdentifier(static_cast<UITableViewCellStyle>(cellViewStyle_), nullptr);
    cellView_ = view;
}

Ref<NSIndexPath> KBuildableTableViewCell::indexPathInTable() const {
    auto section = this->section();
    // Outside a section no index path exists, so a logic exception is raised.
    if (!section) {
        KLogicException::exceptionWithReason(ns("Please add KBuildableTableViewCell to an "
                                                "KBuildableTableViewSection before calling .tableIndexPath"),
                                             nullptr)
            .raise();
    }
    // Row is the cell's index within its section and section is the section's index in the table;
    // the third row of the second section gives row 2, section 1.
    return NSIndexPath::indexPathForRowInSection(section->indexOfCell(self<KBuildableTableViewCell>()),
                                                 section->indexInTable());
}

// The presets, as they build on each other:
//   0 nothing; 1 no delete control (editing style none); 2 no selection highlight; 3 = 1 and 2;
//   4 = 3 and no touches; 5 = 1 and the text centred; 6 = 1 and the disclosure indicator;
//   7 = 1 and the detail disclosure button; 8 = the value-1 style and 3; 9 = the value-1 style, the
//   disclosure indicator and 1; 10 = 3 and a clear background view. 8 and 9 change the style, so they
//   must come before the cell view exists.
void KBuildableTableViewCell::setupForCellStyle(int preset) {
    // Presets 0 and 1 leave the cell view unmade; every other preset makes it, which fixes class
    // and style from then on, so setCellViewClass and setCellViewStyle must run first, as the
    // switch and text-field rows do.
    switch (preset) {
        case 0:
            break;
        case 1:
            setEditingStyle(UITableViewCellEditingStyleNone);
            break;
        case 2:
            cellView()->setSelectionStyle(UITableViewCellSelectionStyleNone);
            break;
        case 3:
            setupForCellStyle(1);
            setupForCellStyle(2);
            break;
        case 4:
            setupForCellStyle(3);
            cellView()->setUserInteractionEnabled(false);
            break;
        case 5:
            setupForCellStyle(1);
            cellView()->textLabel()->setTextAlignment(NSTextAlignmentCenter);
            break;
        case 6:
            setupForCellStyle(1);
            cellView()->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
            break;
        case 7:
            setupForCellStyle(1);
            cellView()->setAccessoryType(UITableViewCellAccessoryDetailDisclosureButton);
            break;
        case 8:
            setCellViewStyle(UITableViewCellStyleValue1);
            setupForCellStyle(3);
            break;
        case 9:
            setCellViewStyle(UITableViewCellStyleValue1);
            // The style is set before cellView() makes the view here; preset 9 on a row whose view
            // already exists in another style raises through setCellViewStyle.
            cellView()->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
            setupForCellStyle(1);
            break;
        case 10: {
            setupForCellStyle(3);
            auto view = cellView();
            // The clear background view takes the cell view's bounds at this moment.
            auto background = UIView::viewWithFrame(view->bounds());
            background->setBackgroundColor(UIColor::clearColor());
            view->setBackgroundView(background);
            break;
        }
        default:
            // Any other number fails the assertion with a message naming it, such as "11 is not a
            // valid cell style".
            K_ASSERT(false, NSString::stringWithFormat("%d is not a valid cell style", preset)->utf8());
    }
}

using Event = KBuildableTableViewEvent;
using Cell = Ref<KBuildableTableViewCell>;

// Every event method below goes through here: the chain gets the event, this row and the
// arguments, and its result comes back as an Id for the answering methods to convert.
Id KBuildableTableViewCell::run(KBuildableTableViewEvent event, const KBuildableTableViewEventArguments& arguments) {
    return KBuildableTableViewRunEventAtCell(event, self<KBuildableTableViewCell>(), arguments);
}

void KBuildableTableViewCell::willDisplay() {
    run(Event::WillDisplay);
}
void KBuildableTableViewCell::accessoryButtonTapped() {
    run(Event::AccessoryButtonTapped);
}
Cell KBuildableTableViewCell::willSelect() {
    return as<KBuildableTableViewCell>(run(Event::WillSelect));
}
Cell KBuildableTableViewCell::willDeselect() {
    return as<KBuildableTableViewCell>(run(Event::WillDeselect));
}
void KBuildableTableViewCell::didSelect() {
    run(Event::DidSelect);
}
void KBuildableTableViewCell::didDeselect() {
    run(Event::DidDeselect);
}
void KBuildableTableViewCell::willBeginEditing() {
    run(Event::WillBeginEditing);
}
void KBuildableTableViewCell::didEndEditing() {
    run(Event::DidEndEditing);
}
void KBuildableTableViewCell::commitEditingStyle(int editingStyle) {
    // The arguments are built with designated initialisers: only the fields this event needs are
    // set, and the rest keep their defaults.
    run(Event::CommitEditingStyle, {.editingStyle = editingStyle});
}
void KBuildableTableViewCell::moveToCell(const Cell& destinationCell) {
    run(Event::MoveToCell, {.otherCell = destinationCell});
}
Cell KBuildableTableViewCell::targetCellForMoveToProposedCell(const Cell& proposedCell) {
    return as<KBuildableTableViewCell>(run(Event::TargetCellForMoveToProposedCell, {.otherCell = proposedCell}));
}
bool KBuildableTableViewCell::canPerformActionWithSender(const SEL& action, const Id& sender) {
    return KBuildableTableViewAnswerIsYes(run(Event::CanPerformActionWithSender, {.action = action, .sender = sender}));
}
bool KBuildableTableViewCell::performActionWithSender(const SEL& action, const Id& sender) {
    return KBuildableTableViewAnswerIsYes(run(Event::PerformActionWithSender, {.action = action, .sender = sender}));
}
