#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewMultiValueCell.h"

#include "Kestrel/Categories/NSObject+KNSObjectEnhancements.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableView.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITableViewCell.h"

K_DEFINE_CLASS(KBuildableTableViewMultiValueCell)

namespace {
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
    setValueLabelBlock([](const Id& value) { return NSString::stringWithFormat("%@", value); });
    addObserverForKeyPaths(me, me, observedKeyPaths(), NSKeyValueObservingOptions(0), nullptr);
}

KBuildableTableViewMultiValueCell::~KBuildableTableViewMultiValueCell() {
    // A destroyed row never stays the delegate: the one it found gets its place back.
    if (!isNavigationDelegate_) return;
    auto navigation = delegatedNavigation_.lock();
    if (navigation && !navigation->delegate()) navigation->setDelegate(previousNavigationDelegate_);
}

Ref<UIViewController> KBuildableTableViewMultiValueCell::valuesViewController() {
    if (!valuesViewController_) {
        auto controller = UIViewController::controller();
        auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
        auto table = valuesTableView();
        table->setFrame(view->bounds());
        view->addSubview(table);
        controller->setView(view);
        valuesViewController_ = controller;
    }
    return valuesViewController_;
}

Ref<KBuildableTableView> KBuildableTableViewMultiValueCell::valuesTableView() {
    if (!valuesTableView_) {
        valuesTableView_ =
            KBuildableTableView::buildableTableViewWithFrame(UIScreen::mainScreen()->bounds(), UITableViewStyleGrouped);
        valuesTableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    return valuesTableView_;
}

Ref<NSString> KBuildableTableViewMultiValueCell::labelFor(const Id& value) const {
    return valueLabelBlock_ ? valueLabelBlock_(value) : nullptr;
}

void KBuildableTableViewMultiValueCell::updateUserInterface() {
    if (auto section = valuesTableView()->controller()->firstSection()) {
        auto cells = section->cells();
        for (const Id& object : *cells) {
            auto cell = as<KBuildableTableViewCell>(object);
            auto view = cell->cellView();
            view->textLabel()->setText(labelFor(cell->userInfo()));
            bool chosen = cell->userInfo() && cell->userInfo()->isEqual(selectedValue_);
            view->setAccessoryType(chosen ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
        }
    }
    auto view = cellView();
    if (auto detail = view->detailTextLabel()) {
        detail->setText(labelFor(selectedValue_));
        view->setNeedsLayout();
    }
}

void KBuildableTableViewMultiValueCell::rebuildValues() {
    auto section = KBuildableTableViewSection::section();
    auto me = self<KBuildableTableViewMultiValueCell>();
    if (values_) {
        for (const Id& value : *values_) {
            auto cell = KBuildableTableViewCell::cell();
            cell->setupForCellStyle(1);
            cell->setUserInfo(value);
            cell->notificationCenter()->addObserver(me, &KBuildableTableViewMultiValueCell::valueCellDidSelect,
                                                    KBuildableTableViewCellDidSelectNotification, cell);
            section->addCell(cell);
        }
    }
    auto table = valuesTableView();
    table->controller()->removeAllSectionsWithAnimation(UITableViewRowAnimationNone);
    table->controller()->addSection(section);
    updateUserInterface();
    table->reloadData();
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
    takeNavigationDelegate(navigation);
    navigation->pushViewController(screen, true);
}

void KBuildableTableViewMultiValueCell::valueCellDidSelect(const Ref<NSNotification>& notification) {
    auto chosen = as<KBuildableTableViewCell>(notification->object());
    if (!chosen) return;
    setSelectedValue(chosen->userInfo());
    valuesTableView()->controller()->deselectCellAnimated(chosen, true);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    giveBackNavigationDelegate();
}

void KBuildableTableViewMultiValueCell::navigationControllerWillShowViewController(
    const Ref<UINavigationController>& navigationController, const Ref<UIViewController>& viewController,
    bool animated) {
    if (auto section = this->section()) {
        if (auto controller = section->controller())
            controller->deselectCellAnimated(self<KBuildableTableViewCell>(), true);
    }
    if (auto previous = previousNavigationDelegate_.lock()) {
        previous->navigationControllerWillShowViewController(navigationController, viewController, animated);
    }
    // Any other screen shown means the list is leaving.
    if (viewController != valuesViewController_) giveBackNavigationDelegate();
}

void KBuildableTableViewMultiValueCell::navigationControllerDidShowViewController(
    const Ref<UINavigationController>& navigationController, const Ref<UIViewController>& viewController,
    bool animated) {
    if (auto previous = previousNavigationDelegate_.lock()) {
        previous->navigationControllerDidShowViewController(navigationController, viewController, animated);
    }
}

void KBuildableTableViewMultiValueCell::takeNavigationDelegate(const Ref<UINavigationController>& navigation) {
    if (isNavigationDelegate_ && delegatedNavigation_.lock() == navigation) return;
    giveBackNavigationDelegate();
    previousNavigationDelegate_ = navigation->delegate();
    delegatedNavigation_ = navigation;
    isNavigationDelegate_ = true;
    navigation->setDelegate(std::dynamic_pointer_cast<UINavigationControllerDelegate>(self()));
}

void KBuildableTableViewMultiValueCell::giveBackNavigationDelegate() {
    if (!isNavigationDelegate_) return;
    isNavigationDelegate_ = false;
    auto navigation = delegatedNavigation_.lock();
    auto previous = previousNavigationDelegate_;
    previousNavigationDelegate_.reset();
    delegatedNavigation_.reset();
    if (!navigation) return;
    auto current = navigation->delegate();
    if (current.get() == static_cast<UINavigationControllerDelegate*>(this)) navigation->setDelegate(previous);
}
