// The multi-value row as the navigation controller's delegate while its list shows: it passes the events
// on to the delegate it found and gives that one its place back when the list leaves.

#include "Kestrel/View/Table/Buildable/Cell/KBuildableTableViewMultiValueCell.h"

#include "Kestrel/View/Table/Buildable/KBuildableTableViewController.h"
#include "Kestrel/View/Table/Buildable/KBuildableTableViewSection.h"

void KBuildableTableViewMultiValueCell::navigationControllerWillShowViewController(
    const Ref<UINavigationController>& navigationController, const Ref<UIViewController>& viewController,
    bool animated) {
    // Clears this row's selection highlight in its own table whenever the navigation shows any
    // screen.
    if (auto section = this->section()) {
        if (auto controller = section->controller())
            controller->deselectCellAnimated(self<KBuildableTableViewCell>(), true);
    }
    // Each event also reaches the delegate that was there before the row took the place, for as
    // long as that delegate lives.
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
    // Taking twice from the same navigation does nothing, so the recorded previous delegate is
    // never overwritten by the row itself.
    if (isNavigationDelegate_ && delegatedNavigation_.lock() == navigation) return;
    // A place held on another navigation is released first.
    giveBackNavigationDelegate();
    previousNavigationDelegate_ = navigation->delegate();
    delegatedNavigation_ = navigation;
    isNavigationDelegate_ = true;
    navigation->setDelegate(std::dynamic_pointer_cast<UINavigationControllerDelegate>(self()));
}

void KBuildableTableViewMultiValueCell::giveBackNavigationDelegate() {
    // The flag and both references are cleared before anything else, so a second call, or a
    // navigation that is gone, leaves nothing held.
    if (!isNavigationDelegate_) return;
    isNavigationDelegate_ = false;
    auto navigation = delegatedNavigation_.lock();
    auto previous = previousNavigationDelegate_;
    previousNavigationDelegate_.reset();
    delegatedNavigation_.reset();
    if (!navigation) return;
    auto current = navigation->delegate();
    // The previous delegate is restored only while this row is still the delegate; one set by
    // someone else in the meantime stays.
    if (current.get() == static_cast<UINavigationControllerDelegate*>(this)) navigation->setDelegate(previous);
}
