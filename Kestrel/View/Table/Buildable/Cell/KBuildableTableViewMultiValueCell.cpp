/*
 * Creates and wires the multi-value row: init observes the row's own did-select notification and
 * its three properties, so each setter's change notice either rebuilds the list or relabels it.
 * Tapping the row pushes the list and takes the navigation delegate. Choosing a value sets it,
 * pops the list and gives the delegate back. The destructor restores the delegate the row found if
 * the row still held the place.
 */
#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewMultiValueCell.h"

#include "Kestrel/Categories/NSObject+KNSObjectEnhancements.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableView.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationItem.h"

K_DEFINE_CLASS(KBuildableTableViewMultiValueCell)

namespace {
// The three keys the row observes on itself; each setter below brackets its assignment with
// will/did-change calls for the same key, and that is what reaches observeValueForKeyPath.
Ref<NSArray> observedKeyPaths() {
    return nsarray({"values", "selectedValue", "valueLabelBlock"});
}
}  // namespace

Ref<KBuildableTableViewMultiValueCell> KBuildableTableViewMultiValueCell::multiValueCell() {
    auto cell = make<KBuildableTableViewMultiValueCell>();
    cell->init();
    return cell;
}

void KBuildableTableViewMultiValueCell::init() {
    KBuildableTableViewCell::init();
    setupForCellStyle(9);
    auto me = self<KBuildableTableViewMultiValueCell>();
    notificationCenter()->addObserver(me, &KBuildableTableViewMultiValueCell::selfDidSelect,
                                      KBuildableTableViewCellDidSelectNotification, me);
    // Set before the key-path observation starts, so this first block triggers no relabelling; a
    // value prints through the %@ format.
    setValueLabelBlock([](const Id& value) { return NSString::stringWithFormat("%@", value); });
    addObserverForKeyPaths(me, me, observedKeyPaths(), NSKeyValueObservingOptions(0), nullptr);
}

KBuildableTableViewMultiValueCell::~KBuildableTableViewMultiValueCell() {
    // A destroyed row never stays the delegate: the one it found gets its place back.
    if (!isNavigationDelegate_) return;
    auto navigation = delegatedNavigation_.lock();
    // The previous delegate is put back only when the navigation reports no delegate, so one that
    // someone else has set since stays in place.
    if (navigation && !navigation->delegate()) navigation->setDelegate(previousNavigationDelegate_);
}

void KBuildableTableViewMultiValueCell::setValues(const Ref<NSArray>& values) {
    willChangeValueForKey(ns("values"));
    values_ = values;
    didChangeValueForKey(ns("values"));
}

void KBuildableTableViewMultiValueCell::setSelectedValue(const Id& value) {
    willChangeValueForKey(ns("selectedValue"));
    selectedValue_ = value;
    didChangeValueForKey(ns("selectedValue"));
}

void KBuildableTableViewMultiValueCell::setValueLabelBlock(ValueLabelBlock block) {
    willChangeValueForKey(ns("valueLabelBlock"));
    valueLabelBlock_ = std::move(block);
    didChangeValueForKey(ns("valueLabelBlock"));
}

void KBuildableTableViewMultiValueCell::observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath,
                                                                                    const Id&, const Ref<NSDictionary>&,
                                                                                    void*) {
    // Only "values" rebuilds the rows; the other two keys keep the rows and only relabel them and
    // move the check mark.
    if (keyPath->isEqualToString("values")) {
        rebuildValues();
    } else {
        updateUserInterface();
    }
}

void KBuildableTableViewMultiValueCell::selfDidSelect(const Ref<NSNotification>&) {
    auto navigation = navigationController();
    K_ASSERT(navigation, "You must set .navigationController");
    auto screen = valuesViewController();
    auto item = screen->navigationItem();
    if (!item->title() || item->title()->length() == 0) item->setTitle(cellView()->textLabel()->text());
    // Taken before the push, so the row receives the push's will-show for its own list and passes
    // it on to the delegate it found.
    takeNavigationDelegate(navigation);
    navigation->pushViewController(screen, true);
}

void KBuildableTableViewMultiValueCell::valueCellDidSelect(const Ref<NSNotification>& notification) {
    auto chosen = as<KBuildableTableViewCell>(notification->object());
    if (!chosen) return;
    // The chosen row's userInfo is the value it was built for in rebuildValues; setting it
    // relabels everything through the observation.
    setSelectedValue(chosen->userInfo());
    valuesTableView()->controller()->deselectCellAnimated(chosen, true);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    // Runs after the pop has been asked for; if the pop's will-show already gave the place back,
    // this call returns at once.
    giveBackNavigationDelegate();
}
