#pragma once
// The thirteen events of a buildable table and the one dispatcher that carries each of them from a cell
// model up through its section to the controller. At each level the delegate hears the event first (if
// it has the method), then the observers of that level's own centre (a notification with that level as
// object), then the next level. A tell event runs at every level; a question ends at the first answer:
// the delegate's, or an object an observer put under "return" in the notification's mutable userInfo
// (NSNull standing for nil, and for NO in the two action questions). The controller answers a question
// that reached it unanswered with its default; a chain broken by a missing section or controller answers
// nil or NO.

#include "Platform/Foundation/NSObject.h"

class KBuildableTableViewCell;
class KBuildableTableViewSection;
class KBuildableTableViewController;

enum class KBuildableTableViewEvent {
    WillDisplay,
    AccessoryButtonTapped,
    WillSelect,
    WillDeselect,
    DidSelect,
    DidDeselect,
    WillBeginEditing,
    DidEndEditing,
    CommitEditingStyle,
    MoveToCell,
    TargetCellForMoveToProposedCell,
    CanPerformActionWithSender,
    PerformActionWithSender,
};

// What an event carries besides its cell model.
struct KBuildableTableViewEventArguments {
    Ref<KBuildableTableViewCell> otherCell = nullptr;  // the destination of a move, the proposed cell of a target
    int editingStyle = 0;
    SEL action = SEL();
    Id sender = nullptr;
};

// Each runs the event from its level up. The answer: a cell model for the three cell questions, an
// NSNumber (a boolean) for the two action questions, nil for tell events.
Id KBuildableTableViewRunEventAtCell(KBuildableTableViewEvent event, const Ref<KBuildableTableViewCell>& cell,
                                     const KBuildableTableViewEventArguments& arguments);
Id KBuildableTableViewRunEventAtSection(KBuildableTableViewEvent event, const Ref<KBuildableTableViewSection>& section,
                                        const Ref<KBuildableTableViewCell>& cell,
                                        const KBuildableTableViewEventArguments& arguments);
Id KBuildableTableViewRunEventAtController(KBuildableTableViewEvent event,
                                           const Ref<KBuildableTableViewController>& controller,
                                           const Ref<KBuildableTableViewSection>& section,
                                           const Ref<KBuildableTableViewCell>& cell,
                                           const KBuildableTableViewEventArguments& arguments);
// Whether an action question's answer is YES.
bool KBuildableTableViewAnswerIsYes(const Id& answer);
