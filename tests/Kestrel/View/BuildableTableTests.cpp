/*
 * Tests the buildable table, where a controller owns sections, sections own cell models, and a
 * UITableView is kept in step with them. Events on a cell model climb a chain of six listeners:
 * the cell's delegate and notification observers, then the section's, then the controller's. The
 * fixture writes each listener's reaction into a shared journal, and an Answering value picks
 * which listener answers a question, so the tests can see where the chain stops. Other tests drive
 * the table through UITableViewDriver taps, swipes, drags and menus, and check that model and
 * table agree after inserts, removes and moves. They also cover heights, rectangles, the section
 * index and the errors for unattached models.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableView.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewCell.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSectionIndex.h"
#include "Platform/UIKit/UIKit.h"
#include "Platform/UIKit/UITableViewDriver.h"
#include "tests/support/IndexPaths.h"
#include "tests/support/UITestCase.h"

namespace {
using Journal = std::vector<std::string>;
using Cell = Ref<KBuildableTableViewCell>;
using Section = Ref<KBuildableTableViewSection>;
using Controller = Ref<KBuildableTableViewController>;

// Where a question is answered, in the order the chain asks: 0 the cell's delegate, 1 the cell's
// observers, 2 the section's delegate, 3 its observers, 4 the controller's delegate, 5 its observers.
struct Answering {
    // -1 matches no listener, since delegates answer at level*2 and observers at level*2+1, so the
    // chain runs to its end and the default comes back.
    int at = -1;
    // When this is null, an observer that answers stores NSNull under "return".
    Id answer;  // a cell model, or an NSNumber for the action questions
};

// A delegate of every level that writes "<level> delegate <event>" into the journal and answers where
// the test says.
class TableBuilderRecorder : public NSObject,
                 public KBuildableTableViewCellDelegate,
                 public KBuildableTableViewSectionDelegate,
                 public KBuildableTableViewControllerDelegate {
    K_CLASS(TableBuilderRecorder, NSObject)
    static Ref<TableBuilderRecorder> at(int level, Journal* journal, Answering* answering) {
        auto recorder = make<TableBuilderRecorder>();
        recorder->level_ = level;
        recorder->journal_ = journal;
        recorder->answering_ = answering;
        return recorder;
    }

    // Tell events only write the journal; with a void return the recorder has no way to answer
    // them.
    void buildableTableViewCellWillDisplay(const Cell&) override { tell("willDisplay"); }
    void buildableTableViewCellAccessoryButtonTapped(const Cell&) override { tell("accessoryButtonTapped"); }
    // Questions write the journal, then answer only when answering.at is this recorder's slot;
    // std::nullopt passes the question on to the next listener.
    std::optional<Cell> buildableTableViewCellWillSelect(const Cell&) override { return cell("willSelect"); }
    std::optional<Cell> buildableTableViewCellWillDeselect(const Cell&) override { return cell("willDeselect"); }
    void buildableTableViewCellDidSelect(const Cell&) override { tell("didSelect"); }
    void buildableTableViewCellDidDeselect(const Cell&) override { tell("didDeselect"); }
    void buildableTableViewCellWillBeginEditing(const Cell&) override { tell("willBeginEditing"); }
    void buildableTableViewCellDidEndEditing(const Cell&) override { tell("didEndEditing"); }
    void buildableTableViewCellCommitEditingStyle(const Cell&, int) override { tell("commitEditingStyle"); }
    void buildableTableViewCellMoveToCell(const Cell&, const Cell&) override { tell("moveToCell"); }
    // Asked with the moving cell and the proposed destination; it answers like the other cell
    // questions.
    std::optional<Cell> buildableTableViewCellTargetCellForMoveToProposedCell(const Cell&, const Cell&) override {
        return cell("targetCell");
    }
    // Action questions answer with a bool unwrapped from the NSNumber in answering.answer.
    std::optional<bool> buildableTableViewCellCanPerformActionWithSender(const Cell&, const SEL&, const Id&) override {
        return yes("canPerformAction");
    }
    std::optional<bool> buildableTableViewCellPerformActionWithSender(const Cell&, const SEL&, const Id&) override {
        return yes("performAction");
    }

    // The section-level overrides also receive the section, but they write the same event words as
    // the cell level, so only the level prefix tells the journal lines apart.
    void buildableTableViewSectionCellWillDisplay(const Section&, const Cell&) override { tell("willDisplay"); }
    void buildableTableViewSectionCellAccessoryButtonTapped(const Section&, const Cell&) override {
        tell("accessoryButtonTapped");
    }
    std::optional<Cell> buildableTableViewSectionCellWillSelect(const Section&, const Cell&) override {
        return cell("willSelect");
    }
    std::optional<Cell> buildableTableViewSectionCellWillDeselect(const Section&, const Cell&) override {
        return cell("willDeselect");
    }
    void buildableTableViewSectionCellDidSelect(const Section&, const Cell&) override { tell("didSelect"); }
    void buildableTableViewSectionCellDidDeselect(const Section&, const Cell&) override { tell("didDeselect"); }
    void buildableTableViewSectionCellWillBeginEditing(const Section&, const Cell&) override {
        tell("willBeginEditing");
    }
    void buildableTableViewSectionCellDidEndEditing(const Section&, const Cell&) override { tell("didEndEditing"); }
    void buildableTableViewSectionCellCommitEditingStyle(const Section&, const Cell&, int) override {
        tell("commitEditingStyle");
    }
    void buildableTableViewSectionCellMoveToCell(const Section&, const Cell&, const Cell&) override {
        tell("moveToCell");
    }
    std::optional<Cell> buildableTableViewSectionCellTargetCellForMoveToProposedCell(const Section&, const Cell&,
                                                                                     const Cell&) override {
        return cell("targetCell");
    }
    std::optional<bool> buildableTableViewSectionCellCanPerformActionWithSender(const Section&, const Cell&, const SEL&,
                                                                                const Id&) override {
        return yes("canPerformAction");
    }
    std::optional<bool> buildableTableViewSectionCellPerformActionWithSender(const Section&, const Cell&, const SEL&,
                                                                             const Id&) override {
        return yes("performAction");
    }

    // The controller-level overrides take the controller, section and cell; their journal lines
    // begin with "controller".
    void buildableTableViewControllerSectionCellWillDisplay(const Controller&, const Section&, const Cell&) override {
        tell("willDisplay");
    }
    void buildableTableViewControllerSectionCellAccessoryButtonTapped(const Controller&, const Section&,
                                                                      const Cell&) override {
        tell("accessoryButtonTapped");
    }
    std::optional<Cell> buildableTableViewControllerSectionCellWillSelect(const Controller&, const Section&,
                                                                          const Cell&) override {
        return cell("willSelect");
    }
    std::optional<Cell> buildableTableViewControllerSectionCellWillDeselect(const Controller&, const Section&,
                                                                            const Cell&) override {
        return cell("willDeselect");
    }
    void buildableTableViewControllerSectionCellDidSelect(const Controller&, const Section&, const Cell&) override {
        tell("didSelect");
    }
    void buildableTableViewControllerSectionCellDidDeselect(const Controller&, const Section&, const Cell&) override {
        tell("didDeselect");
    }
    void buildableTableViewControllerSectionCellWillBeginEditing(const Controller&, const Section&,
                                                                 const Cell&) override {
        tell("willBeginEditing");
    }
    void buildableTableViewControllerSectionCellDidEndEditing(const Controller&, const Section&, const Cell&) override {
        tell("didEndEditing");
    }
    void buildableTableViewControllerSectionCellCommitEditingStyle(const Controller&, const Section&, const Cell&,
                                                                   int) override {
        tell("commitEditingStyle");
    }
    void buildableTableViewControllerSectionCellMoveToCell(const Controller&, const Section&, const Cell&,
                                                           const Cell&) override {
        tell("moveToCell");
    }
    std::optional<Cell> buildableTableViewControllerSectionCellTargetCellForMoveToProposedCell(const Controller&,
                                                                                               const Section&,
                                                                                               const Cell&,
                                                                                               const Cell&) override {
        return cell("targetCell");
    }
    std::optional<bool> buildableTableViewControllerSectionCellCanPerformActionWithSender(const Controller&,
                                                                                          const Section&, const Cell&,
                                                                                          const SEL&,
                                                                                          const Id&) override {
        return yes("canPerformAction");
    }
    std::optional<bool> buildableTableViewControllerSectionCellPerformActionWithSender(const Controller&,
                                                                                       const Section&, const Cell&,
                                                                                       const SEL&, const Id&) override {
        return yes("performAction");
    }

protected:
    // Protected, so recorders come only from at(), which fills in the level and the pointers.
    TableBuilderRecorder() = default;

private:
    static constexpr const char* kLevels[] = {"cell", "section", "controller"};
    // For example, level 1 with "didSelect" gives "section delegate didSelect", the same form the
    // tests build in their expected journals.
    void tell(const char* event) { journal_->push_back(std::string(kLevels[level_]) + " delegate " + event); }
    // Delegates take the even slots: 0 for the cell, 2 for the section, 4 for the controller.
    bool answers() const { return answering_->at == level_ * 2; }
    std::optional<Cell> cell(const char* event) {
        tell(event);
        // The stored Id is cast to a cell model; the tests store one here whenever a cell question
        // should be answered at this level.
        if (answers()) return as<KBuildableTableViewCell>(answering_->answer);
        return std::nullopt;
    }
    std::optional<bool> yes(const char* event) {
        tell(event);
        // Expects an NSNumber in answer; the tests store ns(true) for the action questions.
        if (answers()) return as<NSNumber>(answering_->answer)->boolValue();
        return std::nullopt;
    }
    int level_ = 0;
    Journal* journal_ = nullptr;
    Answering* answering_ = nullptr;
};
K_DEFINE_CLASS(TableBuilderRecorder)

// The userInfo's keys, sorted and joined by commas ("-" for no userInfo).
std::string keysOf(const Ref<NSDictionary>& info) {
    // Cell-level tell notifications carry no userInfo and give "-". A dictionary that exists but
    // has no keys gives "", which is what cell-level questions carry.
    if (!info) return "-";
    std::vector<std::string> keys;
    auto all = info->allKeys();
    for (const Id& key : *all) keys.push_back(as<NSString>(key)->utf8());
    // Sorting makes the result independent of dictionary order: keys {section, cell} give
    // "cell,section".
    std::sort(keys.begin(), keys.end());
    std::string joined;
    for (const auto& key : keys) joined += (joined.empty() ? "" : ",") + key;
    return joined;
}
}  // namespace

// The fixture puts a KBuildableTableView in a key window and uses the table's own controller. It
// also holds the journal shared by recorders and observers, and the answering slot they consult.
class BuildableTable : public UITestCase {
protected:
    // The table goes into a visible key window so that layoutIfNeeded produces visible rows and
    // cell views for the tests to compare.
    void SetUp() override {
        UITestCase::SetUp();
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        table = KBuildableTableView::buildableTableViewWithFrame(window->bounds(), UITableViewStylePlain);
        window->addSubview(table);
        // The tests edit this controller; the table takes its sections and rows from it.
        controller = table->controller();
    }
    // Sections of that many cell models each, added to the model and the table.
    std::vector<Section> addSections(std::initializer_list<int> counts) {
        std::vector<Section> added;
        for (int count : counts) {
            auto section = KBuildableTableViewSection::section();
            // cellAfterAdding appends a fresh cell model; addSection then tells the table as well,
            // unlike sectionAfterAdding, as the inserts test shows.
            for (int i = 0; i < count; ++i) section->cellAfterAdding();
            controller->addSection(section);
            added.push_back(section);
        }
        // Layout creates the cell views of the visible rows before callers inspect them.
        window->layoutIfNeeded();
        return added;
    }
    // The table agrees with the model: its sections and rows, and each visible row's cell view.
    void expectTableMatchesModel() {
        // Counts are compared first; a mismatch ends the helper before any row is compared.
        ASSERT_EQ(table->numberOfSections(), controller->sectionCount());
        for (NSInteger s = 0; s < controller->sectionCount(); ++s) {
            ASSERT_EQ(table->numberOfRowsInSection(s), controller->sectionAtIndex(s)->cellCount()) << "section " << s;
        }
        // Laid out again so that rows inserted or removed since the last layout have their cell
        // views in place.
        window->layoutIfNeeded();
        auto paths = table->indexPathsForVisibleRows();
        for (const Id& object : *paths) {
            auto p = as<NSIndexPath>(object);
            // Each visible row's cell view must be the very view owned by the model at that index
            // path.
            EXPECT_EQ(table->cellForRowAtIndexPath(p), controller->cellAtIndexPath(p)->cellView());
        }
    }
    // Observes every notification of the object's centre, writing "<level> <name> <userInfo keys>", and
    // answers a question where the test says.
    void observe(const Ref<KNotificationCenterOwner>& owner, const Id& object, int level) {
        static const char* levels[] = {"cell", "section", "controller"};
        const NSObject* sender = object.get();  // not owned: the centre belongs to the object
        owner->notificationCenter()->addObserverForName(nullptr, object, [=, this](const Ref<NSNotification>& n) {
            // Each notification must be posted with the observed object as its sender.
            EXPECT_EQ(n->object().get(), sender);
            // For example, the section's will-select gives "section
            // KBuildableTableViewSectionCellWillSelectNotification cell".
            journal.push_back(std::string(levels[level]) + " " + n->name()->utf8() + " " + keysOf(n->userInfo()));
            // Observers take the odd slots: 1 for the cell, 3 for the section, 5 for the
            // controller. A null answer is stored as NSNull, which the chain reads as a nil cell
            // or NO, as the table-view test shows.
            if (answering.at == level * 2 + 1) {
                // Only question notifications are answered here, so their userInfo must be a
                // mutable dictionary; the default answering.at of -1 keeps tell events out of this
                // branch.
                as<NSMutableDictionary>(n->userInfo())
                    ->setObjectForKey(answering.answer ? answering.answer : NSNull::null(), "return");
            }
        });
    }
    // Wires all six listeners for one cell model: recorders on the cell, its section and the
    // controller, and observers on each one's centre. Other cells of the same section still reach
    // the section and controller listeners.
    void listenEverywhere(const Cell& cell) {
        auto section = cell->section();
        // Held by the fixture so the recorders live as long as the test.
        recorders = {TableBuilderRecorder::at(0, &journal, &answering), TableBuilderRecorder::at(1, &journal, &answering),
                     TableBuilderRecorder::at(2, &journal, &answering)};
        cell->setDelegate(recorders[0]);
        section->setDelegate(recorders[1]);
        controller->setDelegate(recorders[2]);
        observe(cell, cell, 0);
        observe(section, section, 1);
        observe(controller, controller, 2);
    }

    Ref<UIWindow> window;
    Ref<KBuildableTableView> table;
    Controller controller;
    Journal journal;
    Answering answering;
    std::vector<Ref<TableBuilderRecorder>> recorders;
};

// Runs all thirteen events through the full chain. Each must reach all six listeners in cell,
// section, controller order, and a question nobody answers must return its default. A question
// answered at any of the six slots must stop there with that answer.
TEST_F(BuildableTable, TheThirteenEventsThroughCellSectionAndController) {
    auto sections = addSections({3});
    Cell cell = sections[0]->cellAtIndex(1);
    Cell other = sections[0]->cellAtIndex(2);
    listenEverywhere(cell);
    SEL copy("copy:");

    // One event: the delegate's journal word, the notification name and userInfo keys at each
    // level, the call that triggers it, and its default answer.
    struct Row {
        const char* delegateEvent;
        std::string names[3];
        std::string keys[3];  // of the userInfo at each level ("-": none)
        std::function<Id()> run;
        Id defaultAnswer;  // of a question nobody answers; nil for tell events
    };
    // Above the cell level the userInfo names the cell, and at the controller level it also names
    // the section.
    const char* const cellKeys = "cell";
    const char* const allKeys = "cell,section";
    std::vector<Row> rows = {
        {"willDisplay",
         {"KBuildableTableViewCellWillDisplayNotification", "KBuildableTableViewSectionCellWillDisplayNotification",
          "KBuildableTableViewControllerSectionCellWillDisplayNotification"},
         {"-", cellKeys, allKeys},
         [&] { return cell->willDisplay(), Id(); },
         nullptr},
        {"accessoryButtonTapped",
         {"KBuildableTableViewCellAccessoryButtonTappedNotification",
          "KBuildableTableViewSectionCellAccessoryButtonTappedNotification",
          "KBuildableTableViewControllerSectionCellAccessoryButtonTappedNotification"},
         {"-", cellKeys, allKeys},
         [&] { return cell->accessoryButtonTapped(), Id(); },
         nullptr},
        {"willSelect",
         {"KBuildableTableViewCellWillSelectNotification", "KBuildableTableViewSectionCellWillSelectNotification",
          "KBuildableTableViewControllerSectionCellWillSelectNotification"},
         {"", cellKeys, allKeys},
         [&] { return Id(cell->willSelect()); },
         cell},
        {"willDeselect",
         {"KBuildableTableViewCellWillDeselectNotification", "KBuildableTableViewSectionCellWillDeselectNotification",
          "KBuildableTableViewControllerSectionCellWillDeselectNotification"},
         {"", cellKeys, allKeys},
         [&] { return Id(cell->willDeselect()); },
         cell},
        {"didSelect",
         {"KBuildableTableViewCellDidSelectNotification", "KBuildableTableViewSectionCellDidSelectNotification",
          "KBuildableTableViewControllerSectionCellDidSelectNotification"},
         {"-", cellKeys, allKeys},
         [&] { return cell->didSelect(), Id(); },
         nullptr},
        {"didDeselect",
         {"KBuildableTableViewCellDidDeselectNotification", "KBuildableTableViewSectionCellDidDeselectNotification",
          "KBuildableTableViewControllerSectionCellDidDeselectNotification"},
         {"-", cellKeys, allKeys},
         [&] { return cell->didDeselect(), Id(); },
         nullptr},
        {"willBeginEditing",
         {"KBuildableTableViewCellWillBeginEditingNotification",
          "KBuildableTableViewSectionCellWillBeginEditingNotification",
          "KBuildableTableViewControllerSectionCellWillBeginEditingNotification"},
         {"-", cellKeys, allKeys},
         [&] { return cell->willBeginEditing(), Id(); },
         nullptr},
        {"didEndEditing",
         {"KBuildableTableViewCellDidEndEditingNotification", "KBuildableTableViewSectionCellDidEndEditingNotification",
          "KBuildableTableViewControllerSectionCellDidEndEditingNotification"},
         {"-", cellKeys, allKeys},
         [&] { return cell->didEndEditing(), Id(); },
         nullptr},
        {"commitEditingStyle",
         {"KBuildableTableViewCellCommitEditingStyleNotification",
          "KBuildableTableViewSectionCellCommitEditingStyleNotification",
          "KBuildableTableViewControllerSectionCellCommitEditingStyleNotification"},
         {"editingStyle", "cell,editingStyle", "cell,editingStyle,section"},
         [&] { return cell->commitEditingStyle(1), Id(); },
         nullptr},
        // The section level's name breaks the pattern, and the destination's key differs above the cell.
        {"moveToCell",
         {"KBuildableTableViewCellMoveToCellNotification", "KBuildableTableViewCellMoveToSectionCellNotification",
          "KBuildableTableViewControllerSectionCellMoveToCellNotification"},
         {"destinationCell", "cell,moveToCell", "cell,moveToCell,section"},
         [&] { return cell->moveToCell(other), Id(); },
         nullptr},
        {"targetCell",
         {"KBuildableTableViewCellTargetCellForMoveToProposedCellNotification",
          "KBuildableTableViewSectionCellTargetCellForMoveToProposedCellNotification",
          "KBuildableTableViewControllerSectionCellTargetCellForMoveToProposedCellNotification"},
         {"proposedCell", "cell,proposedCell", "cell,proposedCell,section"},
         [&] { return Id(cell->targetCellForMoveToProposedCell(other)); },
         other},
        {"canPerformAction",
         {"KBuildableTableViewCellCanPerformActionWithSenderNotification",
          "KBuildableTableViewSectionCellCanPerformActionWithSenderNotification",
          "KBuildableTableViewControllerSectionCellCanPerformActionWithSenderNotification"},
         {"action,sender", "action,cell,sender", "action,cell,section,sender"},
         [&] { return Id(ns(cell->canPerformActionWithSender(copy, table))); },
         ns(false)},
        {"performAction",
         {"KBuildableTableViewCellPerformActionWithSenderNotification",
          "KBuildableTableViewSectionCellPerformActionWithSenderNotification",
          "KBuildableTableViewControllerSectionCellPerformActionWithSenderNotification"},
         {"action,sender", "action,cell,sender", "action,cell,section,sender"},
         [&] { return Id(ns(cell->performActionWithSender(copy, table))); },
         ns(false)},
    };
    // Guards against an event silently dropping out of the list.
    ASSERT_EQ(rows.size(), 13u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.delegateEvent);
        Journal all;
        const char* levels[] = {"cell", "section", "controller"};
        // Builds the six expected lines in chain order, delegate then observers at each level, so
        // each line's position in this list equals its listener's Answering slot.
        for (int level = 0; level < 3; ++level) {
            all.push_back(std::string(levels[level]) + " delegate " + row.delegateEvent);
            all.push_back(std::string(levels[level]) + " " + row.names[level] + " " + row.keys[level]);
        }
        // Every level hears the event in order; a question nobody answers gets the default.
        answering = {};
        journal.clear();
        // Run with answering reset, so no listener answers.
        Id answer = row.run();
        EXPECT_EQ(journal, all);
        // Tell events have no default, so their checks end here.
        if (!row.defaultAnswer) continue;
        // The defaults are the cell itself for will-select and will-deselect, the proposed cell
        // for the target question, and NO for action questions.
        EXPECT_TRUE(answer->isEqual(row.defaultAnswer));
        // A question stops at the first listener that answers, whichever it is.
        bool isBool = as<NSNumber>(row.defaultAnswer) != nullptr;
        // The given answer differs from the default, so a match proves a listener answered. It is
        // true for action questions, the cell for the target question whose default is other, and
        // other for the rest.
        Id given = isBool ? Id(ns(true)) : Id(row.defaultAnswer == other ? cell : other);
        for (int at = 0; at < 6; ++at) {
            SCOPED_TRACE(at);
            answering = {at, given};
            journal.clear();
            EXPECT_TRUE(row.run()->isEqual(given));
            // The journal stops at the answering listener. With at 3, the section's observers, it
            // holds the first four lines and the controller hears nothing.
            EXPECT_EQ(journal, Journal(all.begin(), all.begin() + at + 1));
        }
    }
}

// Covers the questions the table view asks when rows are tapped. A nil or NSNull answer stops the
// selection, and a different cell model redirects it.
TEST_F(BuildableTable, QuestionsAskedByTheTableView) {
    auto sections = addSections({3});
    Cell a = sections[0]->cellAtIndex(0), b = sections[0]->cellAtIndex(1), c = sections[0]->cellAtIndex(2);
    // path takes the row, then the section: path(1, 0) is row 1 of the only section.
    UITableViewDriver driver(table);
    // With no delegates and no observers a tap selects the row itself, and no action can be performed.
    ASSERT_TRUE(driver.tapRow(path(0, 0)));
    EXPECT_TRUE(table->indexPathForSelectedRow()->isEqual(path(0, 0)));
    EXPECT_FALSE(
        controller->tableViewCanPerformActionForRowAtIndexPathWithSender(table, SEL("copy:"), path(0, 0), nullptr));

    // Only b gets cell-level listeners, while the section and controller listeners also hear
    // events of a and c.
    listenEverywhere(b);
    // The cell's delegate answers nil: the selection stops, and no level posts its will-select.
    answering = {0, nullptr};
    // Slot 0 answers, so the chain stops at its first listener and row 0 stays selected.
    driver.tapRow(path(1, 0));
    EXPECT_EQ(journal, Journal{"cell delegate willSelect"});
    EXPECT_TRUE(table->indexPathForSelectedRow()->isEqual(path(0, 0)));
    // An observer of the section puts NSNull under "return": the selection stops.
    answering = {3, nullptr};
    journal.clear();
    // Row 2 is c, which has no cell listeners. Its journal starts at the section delegate and ends
    // at the section observers in slot 3.
    driver.tapRow(path(2, 0));
    EXPECT_EQ(journal.back(), "section KBuildableTableViewSectionCellWillSelectNotification cell");
    EXPECT_TRUE(table->indexPathForSelectedRow()->isEqual(path(0, 0)));
    // It puts another cell model there: the selection goes to that row instead.
    answering = {3, b};
    // answering.answer is b, so tapping row 2 selects row 1.
    driver.tapRow(path(2, 0));
    EXPECT_TRUE(table->indexPathForSelectedRow()->isEqual(path(1, 0)));
    // An action question answered NSNull is NO.
    answering = {1, nullptr};
    journal.clear();
    // Slot 1 stops the chain after b's delegate and b's observers, which leaves two journal lines.
    EXPECT_FALSE(b->canPerformActionWithSender(SEL("copy:"), nullptr));
    EXPECT_EQ(journal.size(), 2u);

    // A cell model without a section: a tell event ends after its own observers; questions answer nil or NO.
    auto orphan = KBuildableTableViewCell::cell();
    // No delegate is set and no section holds it, so nothing but this observer listens.
    observe(orphan, orphan, 0);
    answering = {};
    journal.clear();
    orphan->didSelect();
    EXPECT_EQ(journal, Journal{"cell KBuildableTableViewCellDidSelectNotification -"});
    EXPECT_EQ(orphan->willSelect(), nullptr);
    EXPECT_FALSE(orphan->performActionWithSender(SEL("copy:"), nullptr));
}

// Each kind of insert and remove must leave the table's sections, rows and cell views in line with
// the model.
TEST_F(BuildableTable, ModelAndTableAgreeThroughInsertsAndRemoves) {
    auto sections = addSections({3, 1});
    expectTableMatchesModel();
    // The same index path gives back the same cell view each time it is asked.
    EXPECT_EQ(controller->tableViewCellForRowAtIndexPath(table, path(1, 0)),
              controller->tableViewCellForRowAtIndexPath(table, path(1, 0)));

    // sectionAfterAdding changes the model only; addSection tells the table too.
    auto quiet = controller->sectionAfterAdding();
    // The table still has 2 sections though the model has a third; that section is removed again
    // before model and table are compared.
    EXPECT_EQ(table->numberOfSections(), 2);
    controller->removeSectionWithAnimation(quiet, -1);
    auto inserted = KBuildableTableViewSection::section();
    inserted->cellAfterAdding();
    // Inserting at index 1 pushes the second original section to index 2.
    controller->insertSectionAtIndexWithAnimation(inserted, 1, UITableViewRowAnimationFade);
    expectTableMatchesModel();
    EXPECT_EQ(inserted->indexInTable(), 1);
    EXPECT_EQ(sections[1]->indexInTable(), 2);

    auto newCell = KBuildableTableViewCell::cell();
    // This goes to row 0 of the inserted section; then one more cell is appended to the section at
    // index 2.
    controller->insertCellAtIndexPathWithAnimation(newCell, path(0, 1), UITableViewRowAnimationTop);
    controller->addCellToSection(KBuildableTableViewCell::cell(), 2);
    expectTableMatchesModel();
    EXPECT_TRUE(newCell->indexPathInTable()->isEqual(path(0, 1)));
    // The new cell model's view is in the table right after the insert.
    EXPECT_EQ(newCell->cellView()->superview(), table);

    // Cells of two sections go at once; their views leave the table when the animation ends.
    auto gone = sections[0]->cellAtIndex(0);
    // sections[1] is now at index 2, so this one call removes rows from two sections.
    controller->removeCellsWithAnimation(nsarray({gone, sections[1]->firstCell()}), UITableViewRowAnimationLeft);
    expectTableMatchesModel();
    EXPECT_EQ(gone->section(), sections[0]);  // the removed cell keeps its section link
    advance(UITableViewRowAnimationDuration);
    // The view stays in the table until the row animation's duration has passed.
    EXPECT_EQ(gone->cellView()->superview(), nullptr);

    controller->removeSectionWithAnimation(sections[0], UITableViewRowAnimationRight);
    expectTableMatchesModel();
    // A removed section loses its link to the controller, unlike a removed cell model, which keeps
    // its section.
    EXPECT_EQ(sections[0]->controller(), nullptr);

    // A change of the model that the table was not told of is caught at the next change it is told of.
    inserted->cellAfterAdding();
    // The inserted section is now at index 0 and holds a cell the table was never told of, so this
    // told add throws.
    EXPECT_THROW(controller->addCellToSection(KBuildableTableViewCell::cell(), 0), NSException);
    // reloadData brings the table back in step before the last change.
    table->reloadData();
    controller->removeAllSectionsWithAnimation(UITableViewRowAnimationFade);
    expectTableMatchesModel();
    EXPECT_EQ(table->numberOfSections(), 0);
}

// Covers answers read from the model: heights and rectangles, the section index, the exact errors
// for unattached models, and zero or nil answers where no table or section holds a model.
TEST_F(BuildableTable, AnswersFromTheModel) {
    auto sections = addSections({2});
    Cell cell = sections[0]->firstCell();
    // Heights: the cell view's frame until one of 0 or more is set; the header view's unless set.
    EXPECT_EQ(cell->height(), 44);
    cell->setHeight(60);
    EXPECT_EQ(sections[0]->headerHeight(), UITableViewAutomaticDimension);
    sections[0]->setHeaderView(UIView::viewWithFrame(CGRectMake(0, 0, 320, 30)));
    // Read from the header view's 30-point frame.
    EXPECT_EQ(sections[0]->headerHeight(), 30);
    table->reloadData();
    // The row starts below the 30-point header, at y 30, with its set height of 60 and the table's
    // width of 320.
    EXPECT_EQ(controller->rectForCell(cell), CGRectMake(0, 30, 320, 60));
    EXPECT_EQ(sections[0]->rectForHeader(), CGRectMake(0, 0, 320, 30));
    sections[0]->setHeaderHeight(12);
    // A set header height overrides the header view's frame.
    EXPECT_EQ(sections[0]->headerHeight(), 12);

    // The section index: none until asked for, then the titles and their sections.
    EXPECT_EQ(controller->sectionIndexTitlesForTableView(table), nullptr);
    // Asking for sectionIndex creates it; its titles then flow into the table's questions.
    auto index = controller->sectionIndex();
    index->setTitles(nsarray({"A", "B", "C"}));
    EXPECT_TRUE(controller->sectionIndexTitlesForTableView(table)->isEqual(nsarray({"A", "B", "C"})));
    // By default a title's index is its section: "B" at index 1 is section 1.
    EXPECT_EQ(controller->tableViewSectionForSectionIndexTitleAtIndex(table, ns("B"), 1), 1);
    // This maps title index 1 to section 0.
    index->correspondTitleIndexToSection(1, 0);
    EXPECT_EQ(index->sectionForTitleAtIndex(ns("B"), 1), 0);
    // With index correspondence off, lookup goes by title instead, so "B" maps to the -1 set next.
    index->setTitleIndexToSectionCorrespondenceEnabled(false);
    index->correspondTitleToSection(ns("B"), -1);
    EXPECT_EQ(index->sectionForTitleAtIndex(ns("B"), 1), -1);
    EXPECT_EQ(index->sectionForTitleAtIndex(ns("Z"), 1), 0);  // a title without an entry reads as 0

    // Without parents: the exact texts; without a table view: zero rectangles.
    auto loose = KBuildableTableViewSection::section();
    auto looseCell = loose->cellAfterAdding();
    // The message must match exactly, including the property name it cites.
    try {
        loose->indexInTable();
        ADD_FAILURE();
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reason()->utf8(),
                  "Please add KBuildableTableViewSection to an KBuildableTableViewController before calling "
                  ".tableIndex");
    }
    try {
        KBuildableTableViewCell::cell()->indexPathInTable();
        ADD_FAILURE();
    } catch (const KLogicException& e) {
        EXPECT_EQ(e.reason()->utf8(),
                  "Please add KBuildableTableViewCell to an KBuildableTableViewSection before calling "
                  ".tableIndexPath");
    }
    // A controller never given a table view answers zero rectangles.
    auto alone = KBuildableTableViewController::controller();
    alone->addSection(loose);
    EXPECT_EQ(alone->rectForCell(looseCell), CGRectZero);
    // A cell model taken out of its section has no place in the table.
    sections[0]->removeCell(cell);
    // Both cases give nil: a cell taken out of its section, and a cell whose section is held by
    // another controller.
    EXPECT_EQ(controller->indexPathOfCell(cell), nullptr);
    EXPECT_EQ(controller->indexPathOfCell(looseCell), nullptr);
}

// Covers editing through the driver: a swiped delete, a refused insert, drags onto a valid row,
// past a section's end and into an empty section, and the edit menu.
TEST_F(BuildableTable, SwipeDeleteInsertRefusedMovesAndMenu) {
    // Three sections of 3, 1 and 0 cells; the empty one becomes a drag target later.
    auto sections = addSections({3, 1, 0});
    UITableViewDriver driver(table);
    Cell removed = sections[0]->cellAtIndex(1);
    Id committed;
    // Both the section and the controller store the commit's cell, so either level hearing it sets
    // committed.
    for (auto& owner : std::vector<Ref<KNotificationCenterOwner>>{sections[0], controller}) {
        owner->notificationCenter()->addObserverForName(nullptr, nullptr, [&](const Ref<NSNotification>& n) {
            if (n->name()->hasSuffix("CommitEditingStyleNotification")) committed = n->userInfo()->objectForKey("cell");
        });
    }
    // A swipe and a tap on Delete remove the row and its cell model; the commit still climbs the chain.
    ASSERT_TRUE(driver.swipeAndCommitDelete(path(1, 0)));
    // Row 1 of section 0 is gone from both the model and the table.
    EXPECT_EQ(sections[0]->cellCount(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(committed, removed);
    expectTableMatchesModel();

    // Committing the insert style is refused with a log line, and nothing changes.
    std::vector<std::string> logged;
    // Captures log lines so the refusal's text can be checked.
    NSLogSetOutput([&](const std::string& line) { logged.push_back(line); });
    committed = nullptr;
    Cell inserting = sections[1]->firstCell();
    inserting->setEditingStyle(UITableViewCellEditingStyleInsert);
    // Editing mode shows the editing control that the driver taps.
    table->setEditing(true);
    ASSERT_TRUE(driver.tapEditingControl(path(0, 1)));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("UITableViewCellEditingStyleInsert is not supported yet"), std::string::npos);
    // Nothing reaches the commit observers, and the cell model stays.
    EXPECT_EQ(committed, nullptr);
    EXPECT_EQ(sections[1]->cellCount(), 1);

    // A row dragged onto the third row of its section: every level hears the move with the cell model
    // that stood there.
    sections[0]->cellAfterAdding();
    table->reloadData();
    Cell moving = sections[0]->cellAtIndex(0), third = sections[0]->cellAtIndex(2);
    listenEverywhere(moving);
    Id destinations[3];
    // Returns an observer for one level. The cell level keeps "destinationCell" and the upper
    // levels keep "moveToCell", and both name suffixes are matched because the section's name
    // differs.
    auto keep = [&](int level) {
        return [&, level](const Ref<NSNotification>& n) {
            if (n->name()->hasSuffix("MoveToCellNotification") ||
                n->name()->hasSuffix("MoveToSectionCellNotification")) {
                destinations[level] = n->userInfo()->objectForKey(level == 0 ? "destinationCell" : "moveToCell");
            }
        };
    };
    moving->notificationCenter()->addObserverForName(nullptr, nullptr, keep(0));
    sections[0]->notificationCenter()->addObserverForName(nullptr, nullptr, keep(1));
    controller->notificationCenter()->addObserverForName(nullptr, nullptr, keep(2));
    // Row 0 dragged onto row 2 of section 0 is reported at that path.
    EXPECT_TRUE(driver.moveRow(path(0, 0), path(2, 0))->isEqual(path(2, 0)));
    for (const Id& destination : destinations) EXPECT_EQ(destination, third);
    // The section delegate hears the move once for the drag.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "section delegate moveToCell"), 1);
    // Past the end of a section, or into an empty one, the destination is nil and nothing breaks; the
    // table follows the model, which nobody reordered.
    for (auto place : {path(1, 1), path(0, 2)}) {
        // A placeholder, so a nil afterwards shows each level was told with a nil destination
        // rather than not told at all.
        destinations[0] = destinations[1] = destinations[2] = ns("unset");
        // path(1, 1) is past the single row of section 1, and path(0, 2) is in the empty section.
        EXPECT_TRUE(driver.moveRow(path(0, 0), place)->isEqual(place));
        for (const Id& destination : destinations) EXPECT_EQ(destination, nullptr);
        expectTableMatchesModel();
    }
    // Editing ends before the menu checks.
    table->setEditing(false);

    // The edit menu: shown when the row allows it, with the actions the chain can perform.
    Cell menu = sections[0]->cellAtIndex(1);
    // The row must allow the menu before any action is offered.
    menu->setShouldShowMenu(true);
    SEL performed;
    // Answers the controller-level can-perform question with YES only for copy:, and records the
    // action of the controller's perform notification.
    controller->notificationCenter()->addObserverForName(nullptr, nullptr, [&](const Ref<NSNotification>& n) {
        auto info = as<NSMutableDictionary>(n->userInfo());
        if (n->name()->hasSuffix("CanPerformActionWithSenderNotification")) {
            // The action travels as an NSValue holding the selector.
            bool copy = as<NSValue>(info->objectForKey("action"))->selectorValue() == SEL("copy:");
            info->setObjectForKey(ns(copy), "return");
        }
        if (n->name()->hasSuffix("SectionCellPerformActionWithSenderNotification")) {
            performed = as<NSValue>(info->objectForKey("action"))->selectorValue();
        }
    });
    // paste: is answered NO, so choosing it reports false.
    EXPECT_FALSE(driver.chooseMenuAction(path(1, 0), SEL("paste:")));
    EXPECT_TRUE(driver.chooseMenuAction(path(1, 0), SEL("copy:")));
    // The perform notification reached the controller carrying copy:.
    EXPECT_EQ(performed, SEL("copy:"));
}
