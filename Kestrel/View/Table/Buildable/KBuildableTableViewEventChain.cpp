/*
 * Routes each table event from a cell model up to its section and then to the controller, and
 * turns the replies into one answer. At each level the delegate is called first. Then a
 * notification is posted on that level's notification centre with a mutable userInfo, in which
 * observers answer questions by setting return. A tell event goes through every level. A question
 * stops at the first level whose delegate or observer answers, and falls to the controller
 * defaults, or to nil or NO when the chain breaks early. The kEvents table holds each event's
 * notification names, answer kind, extra userInfo entries and per-level delegate calls.
 */
#include "Kestrel/View/Table/Buildable/KBuildableTableViewEventChain.h"

#include <optional>

#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"

namespace {
using Event = KBuildableTableViewEvent;
using Arguments = KBuildableTableViewEventArguments;
using Cell = Ref<KBuildableTableViewCell>;
using Section = Ref<KBuildableTableViewSection>;
using Controller = Ref<KBuildableTableViewController>;
using Answer = std::optional<Id>;

// What a question answers: a cell model, or a boolean.
enum class Kind { Tell, CellQuestion, BoolQuestion };
// The event's own userInfo entries besides "section" and "cell".
enum class Extra { None, EditingStyle, OtherCell, ActionAndSender };

// One entry per event holds all that the three run functions and post need, so they treat every
// event alike without per-event branches.
struct Descriptor {
    // Indexed by level, the same number that post receives, with each element pointing at a global
    // notification name.
    const Ref<NSString>* names[3];  // cell, section, controller
    Kind kind;
    Extra extra;
    // Used only with Extra::OtherCell. For a move, the cell level uses destinationCell and the two
    // higher levels use moveToCell, while the proposed cell is keyed proposedCell at all three
    // levels.
    const char* otherCellKeys[2];  // at the cell level, at the section and controller levels
    // Each level's call into its delegate. The table fills these with captureless lambdas, which
    // convert to plain function pointers. For a tell event they return no answer.
    Answer (*atCell)(KBuildableTableViewCellDelegate&, const Cell&, const Arguments&);
    Answer (*atSection)(KBuildableTableViewSectionDelegate&, const Section&, const Cell&, const Arguments&);
    Answer (*atController)(KBuildableTableViewControllerDelegate&, const Controller&, const Section&, const Cell&,
                           const Arguments&);
};

// The empty answer: this level gave nothing, so the chain goes on.
Answer told() {
    return std::nullopt;
}
Answer answered(const std::optional<Cell>& cell) {
    // An engaged optional holding a nil cell still counts as an answer. A delegate that answers
    // nil therefore ends the chain with nil instead of passing it on.
    return cell ? Answer(Id(*cell)) : std::nullopt;
}
Answer answered(const std::optional<bool>& value) {
    // A boolean is boxed as an NSNumber, the form KBuildableTableViewAnswerIsYes reads back.
    return value ? Answer(Id(NSNumber::numberWithBool(*value))) : std::nullopt;
}

using CD = KBuildableTableViewCellDelegate;
using SD = KBuildableTableViewSectionDelegate;
using KD = KBuildableTableViewControllerDelegate;
using A = Arguments;

// In the order of KBuildableTableViewEvent.
const Descriptor kEvents[] = {
    {{&KBuildableTableViewCellWillDisplayNotification, &KBuildableTableViewSectionCellWillDisplayNotification,
      &KBuildableTableViewControllerSectionCellWillDisplayNotification},
     Kind::Tell,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return d.buildableTableViewCellWillDisplay(c), told(); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         // The comma operator calls the void delegate method and then yields the empty answer, so
         // the lambda still matches the Answer-returning pointer.
         return d.buildableTableViewSectionCellWillDisplay(s, c), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewControllerSectionCellWillDisplay(k, s, c), told();
     }},
    {{&KBuildableTableViewCellAccessoryButtonTappedNotification,
      &KBuildableTableViewSectionCellAccessoryButtonTappedNotification,
      &KBuildableTableViewControllerSectionCellAccessoryButtonTappedNotification},
     Kind::Tell,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return d.buildableTableViewCellAccessoryButtonTapped(c), told(); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewSectionCellAccessoryButtonTapped(s, c), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewControllerSectionCellAccessoryButtonTapped(k, s, c), told();
     }},
    {{&KBuildableTableViewCellWillSelectNotification, &KBuildableTableViewSectionCellWillSelectNotification,
      &KBuildableTableViewControllerSectionCellWillSelectNotification},
     Kind::CellQuestion,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return answered(d.buildableTableViewCellWillSelect(c)); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         return answered(d.buildableTableViewSectionCellWillSelect(s, c));
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return answered(d.buildableTableViewControllerSectionCellWillSelect(k, s, c));
     }},
    {{&KBuildableTableViewCellWillDeselectNotification, &KBuildableTableViewSectionCellWillDeselectNotification,
      &KBuildableTableViewControllerSectionCellWillDeselectNotification},
     Kind::CellQuestion,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return answered(d.buildableTableViewCellWillDeselect(c)); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         return answered(d.buildableTableViewSectionCellWillDeselect(s, c));
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return answered(d.buildableTableViewControllerSectionCellWillDeselect(k, s, c));
     }},
    {{&KBuildableTableViewCellDidSelectNotification, &KBuildableTableViewSectionCellDidSelectNotification,
      &KBuildableTableViewControllerSectionCellDidSelectNotification},
     Kind::Tell,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return d.buildableTableViewCellDidSelect(c), told(); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewSectionCellDidSelect(s, c), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewControllerSectionCellDidSelect(k, s, c), told();
     }},
    {{&KBuildableTableViewCellDidDeselectNotification, &KBuildableTableViewSectionCellDidDeselectNotification,
      &KBuildableTableViewControllerSectionCellDidDeselectNotification},
     Kind::Tell,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return d.buildableTableViewCellDidDeselect(c), told(); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewSectionCellDidDeselect(s, c), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewControllerSectionCellDidDeselect(k, s, c), told();
     }},
    {{&KBuildableTableViewCellWillBeginEditingNotification, &KBuildableTableViewSectionCellWillBeginEditingNotification,
      &KBuildableTableViewControllerSectionCellWillBeginEditingNotification},
     Kind::Tell,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return d.buildableTableViewCellWillBeginEditing(c), told(); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewSectionCellWillBeginEditing(s, c), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewControllerSectionCellWillBeginEditing(k, s, c), told();
     }},
    {{&KBuildableTableViewCellDidEndEditingNotification, &KBuildableTableViewSectionCellDidEndEditingNotification,
      &KBuildableTableViewControllerSectionCellDidEndEditingNotification},
     Kind::Tell,
     Extra::None,
     {},
     [](CD& d, const Cell& c, const A&) { return d.buildableTableViewCellDidEndEditing(c), told(); },
     [](SD& d, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewSectionCellDidEndEditing(s, c), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A&) {
         return d.buildableTableViewControllerSectionCellDidEndEditing(k, s, c), told();
     }},
    {{&KBuildableTableViewCellCommitEditingStyleNotification,
      &KBuildableTableViewSectionCellCommitEditingStyleNotification,
      &KBuildableTableViewControllerSectionCellCommitEditingStyleNotification},
     Kind::Tell,
     Extra::EditingStyle,
     {},
     [](CD& d, const Cell& c, const A& a) {
         return d.buildableTableViewCellCommitEditingStyle(c, a.editingStyle), told();
     },
     [](SD& d, const Section& s, const Cell& c, const A& a) {
         return d.buildableTableViewSectionCellCommitEditingStyle(s, c, a.editingStyle), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A& a) {
         return d.buildableTableViewControllerSectionCellCommitEditingStyle(k, s, c, a.editingStyle), told();
     }},
    {{&KBuildableTableViewCellMoveToCellNotification, &KBuildableTableViewCellMoveToSectionCellNotification,
      &KBuildableTableViewControllerSectionCellMoveToCellNotification},
     Kind::Tell,
     Extra::OtherCell,
     {"destinationCell", "moveToCell"},
     [](CD& d, const Cell& c, const A& a) { return d.buildableTableViewCellMoveToCell(c, a.otherCell), told(); },
     [](SD& d, const Section& s, const Cell& c, const A& a) {
         return d.buildableTableViewSectionCellMoveToCell(s, c, a.otherCell), told();
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A& a) {
         return d.buildableTableViewControllerSectionCellMoveToCell(k, s, c, a.otherCell), told();
     }},
    {{&KBuildableTableViewCellTargetCellForMoveToProposedCellNotification,
      &KBuildableTableViewSectionCellTargetCellForMoveToProposedCellNotification,
      &KBuildableTableViewControllerSectionCellTargetCellForMoveToProposedCellNotification},
     Kind::CellQuestion,
     Extra::OtherCell,
     {"proposedCell", "proposedCell"},
     [](CD& d, const Cell& c, const A& a) {
         return answered(d.buildableTableViewCellTargetCellForMoveToProposedCell(c, a.otherCell));
     },
     [](SD& d, const Section& s, const Cell& c, const A& a) {
         return answered(d.buildableTableViewSectionCellTargetCellForMoveToProposedCell(s, c, a.otherCell));
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A& a) {
         return answered(
             d.buildableTableViewControllerSectionCellTargetCellForMoveToProposedCell(k, s, c, a.otherCell));
     }},
    {{&KBuildableTableViewCellCanPerformActionWithSenderNotification,
      &KBuildableTableViewSectionCellCanPerformActionWithSenderNotification,
      &KBuildableTableViewControllerSectionCellCanPerformActionWithSenderNotification},
     Kind::BoolQuestion,
     Extra::ActionAndSender,
     {},
     [](CD& d, const Cell& c, const A& a) {
         return answered(d.buildableTableViewCellCanPerformActionWithSender(c, a.action, a.sender));
     },
     [](SD& d, const Section& s, const Cell& c, const A& a) {
         return answered(d.buildableTableViewSectionCellCanPerformActionWithSender(s, c, a.action, a.sender));
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A& a) {
         return answered(
             d.buildableTableViewControllerSectionCellCanPerformActionWithSender(k, s, c, a.action, a.sender));
     }},
    {{&KBuildableTableViewCellPerformActionWithSenderNotification,
      &KBuildableTableViewSectionCellPerformActionWithSenderNotification,
      &KBuildableTableViewControllerSectionCellPerformActionWithSenderNotification},
     Kind::BoolQuestion,
     Extra::ActionAndSender,
     {},
     [](CD& d, const Cell& c, const A& a) {
         return answered(d.buildableTableViewCellPerformActionWithSender(c, a.action, a.sender));
     },
     [](SD& d, const Section& s, const Cell& c, const A& a) {
         return answered(d.buildableTableViewSectionCellPerformActionWithSender(s, c, a.action, a.sender));
     },
     [](KD& d, const Controller& k, const Section& s, const Cell& c, const A& a) {
         return answered(d.buildableTableViewControllerSectionCellPerformActionWithSender(k, s, c, a.action, a.sender));
     }},
};

const Descriptor& describe(Event event) {
    // The enum value is used as the array index. The table's entry order must match the enum, and
    // an event added to the enum without an entry here would read past the array's end.
    return kEvents[static_cast<size_t>(event)];
}

// A question that found no answer on a broken chain.
Id unanswered(const Descriptor& e) {
    // Bool questions fall back to NO boxed in an NSNumber, and cell questions fall back to nil.
    return e.kind == Kind::BoolQuestion ? Id(NSNumber::numberWithBool(false)) : nullptr;
}

// What an observer put under "return", as the question's answer type: NSNull is nil (NO for the action
// questions); a boolean question reads the number's or text's boolean, and NO for any other object; a
// cell question takes only a cell model.
Id interpret(const Descriptor& e, const Id& value) {
    if (e.kind == Kind::BoolQuestion) {
        bool yes = false;
        // NSNumber and NSString are both read with boolValue. Any other object, or nil from
        // NSNull, leaves yes false.
        if (auto number = as<NSNumber>(value)) yes = number->boolValue();
        if (auto text = as<NSString>(value)) yes = text->boolValue();
        return NSNumber::numberWithBool(yes);
    }
    // For a cell question, anything that is not a cell model becomes nil, which still ends the
    // chain as an answer.
    return as<KBuildableTableViewCell>(value);
}

// Posts the event on a level's centre (when it exists). level: 0 cell, 1 section, 2 controller.
Answer post(const Descriptor& e, int level, const Ref<NSNotificationCenter>& centre, const Id& sender,
            const Section& section, const Cell& cell, const Arguments& a) {
    // A level with no notification centre posts nothing and gives no answer.
    if (!centre) return std::nullopt;
    bool question = e.kind != Kind::Tell;
    Ref<NSMutableDictionary> info;
    // A question always gets a dictionary, so observers have somewhere to put return. Only a
    // cell-level tell with no extras is posted without userInfo.
    if (question || level > 0 || e.extra != Extra::None) info = NSMutableDictionary::dictionary();
    // At the section level the section is already the notification's object, so it is added only
    // at the controller level. Likewise, the cell is added only above the cell level, where it is
    // not the object.
    if (level == 2 && section) info->setObjectForKey(section, "section");
    if (level > 0 && cell) info->setObjectForKey(cell, "cell");
    switch (e.extra) {
        case Extra::EditingStyle:
            info->setObjectForKey(NSNumber::numberWithInt(a.editingStyle), "editingStyle");
            break;
        case Extra::OtherCell:
            // For example, MoveToCell at level 0 stores the destination under destinationCell, and
            // at level 2 under moveToCell. A null other cell adds no entry.
            if (a.otherCell) info->setObjectForKey(a.otherCell, e.otherCellKeys[level == 0 ? 0 : 1]);
            break;
        case Extra::ActionAndSender:
            // A SEL is not an object, so it is boxed in an NSValue; a null sender adds no entry.
            info->setObjectForKey(NSValue::valueWithSelector(a.action), "action");
            if (a.sender) info->setObjectForKey(a.sender, "sender");
            break;
        case Extra::None:
            break;
    }
    // Posting is synchronous, so observers have run, and may have written return into info, by the
    // time the lines below read it.
    centre->postNotificationName(*e.names[level], sender, info);
    if (!question) return std::nullopt;
    Id value = info->objectForKey("return");
    // No return entry means no observer answered, so the chain moves on.
    if (!value) return std::nullopt;
    // NSNull stands for an explicit nil answer, which, unlike a missing entry, ends the chain.
    return interpret(e, value->isKindOf<NSNull>() ? nullptr : value);
}
}  // namespace

Id KBuildableTableViewRunEventAtCell(Event event, const Cell& cell, const Arguments& a) {
    const Descriptor& e = describe(event);
    bool question = e.kind != Kind::Tell;
    // The delegate's result is ignored for a tell, and the event still goes on to the notification
    // and up the chain. A question stops at its first answer.
    if (auto delegate = cell->delegate()) {
        Answer answer = e.atCell(*delegate, cell, a);
        if (question && answer) return *answer;
    }
    // The cell posts with itself as the notification's object and no section. A question answered
    // here returns at once.
    if (Answer answer = post(e, 0, cell->existingNotificationCenter(), cell, nullptr, cell, a)) return *answer;
    auto section = cell->section();
    // A cell that is in no section ends the chain: questions get the unanswered default and tells
    // return nil.
    if (!section) return question ? unanswered(e) : nullptr;
    return KBuildableTableViewRunEventAtSection(event, section, cell, a);
}

Id KBuildableTableViewRunEventAtSection(Event event, const Section& section, const Cell& cell, const Arguments& a) {
    const Descriptor& e = describe(event);
    bool question = e.kind != Kind::Tell;
    if (auto delegate = section->delegate()) {
        Answer answer = e.atSection(*delegate, section, cell, a);
        if (question && answer) return *answer;
    }
    // The section posts as the notification's object, with the cell in userInfo.
    if (Answer answer = post(e, 1, section->existingNotificationCenter(), section, section, cell, a)) return *answer;
    auto controller = section->controller();
    // A section without a controller ends the chain the same way a cell without a section does.
    if (!controller) return question ? unanswered(e) : nullptr;
    return KBuildableTableViewRunEventAtController(event, controller, section, cell, a);
}

Id KBuildableTableViewRunEventAtController(Event event, const Controller& controller, const Section& section,
                                           const Cell& cell, const Arguments& a) {
    const Descriptor& e = describe(event);
    bool question = e.kind != Kind::Tell;
    // Same order as the lower levels. This is the last level, so after the controller's
    // notification only the defaults below remain.
    if (auto delegate = controller->delegate()) {
        Answer answer = e.atController(*delegate, controller, section, cell, a);
        if (question && answer) return *answer;
    }
    if (Answer answer = post(e, 2, controller->existingNotificationCenter(), controller, section, cell, a))
        return *answer;
    // The defaults: the cell itself, the proposed cell, NO.
    switch (event) {
        case Event::WillSelect:
        case Event::WillDeselect:
            // With nothing answering, selection and deselection go ahead on the cell that was
            // asked about.
            return cell;
        case Event::TargetCellForMoveToProposedCell:
            // A move with no answer goes to the proposed cell.
            return a.otherCell;
        default:
            // Other questions get NO, and tells return nil.
            return question ? unanswered(e) : nullptr;
    }
}

bool KBuildableTableViewAnswerIsYes(const Id& answer) {
    // Only an NSNumber whose boolValue is true counts as yes; nil or any other object reads as NO.
    auto number = as<NSNumber>(answer);
    return number && number->boolValue();
}
