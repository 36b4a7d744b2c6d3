/*
 * Implements the enhanced view controller. Initialisation picks the interface file from the class
 * name or its iPad variant, then setupKEnhancedUIViewController resets the appearance flags and
 * bar settings and makes the controller's notification centre. Each appearance callback first
 * calls the platform's, then posts its notification on that centre, then calls the matching
 * first-time hook until the first did-appear or did-disappear sets its flag. viewWillAppear
 * records whether the navigation controller's bars were hidden and applies the requested
 * visibility. viewWillDisappear puts them back, so it relies on the records taken at will-appear.
 */
#include "Kestrel/View/Misc/KEnhancedUIViewController.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/Foundation/NSNotificationCenter.h"

const Ref<NSString> KEnhancedUIViewControllerViewWillAppearNotification = ns("KEnhancedUIViewControllerViewWillAppearNotification");
const Ref<NSString> KEnhancedUIViewControllerViewDidAppearNotification = ns("KEnhancedUIViewControllerViewDidAppearNotification");
const Ref<NSString> KEnhancedUIViewControllerViewWillDisappearNotification = ns("KEnhancedUIViewControllerViewWillDisappearNotification");
const Ref<NSString> KEnhancedUIViewControllerViewDidDisappearNotification = ns("KEnhancedUIViewControllerViewDidDisappearNotification");

K_DEFINE_CLASS(KEnhancedUIViewController)

void KEnhancedUIViewController::initWithDefaultNibNameAndBundle() {
    Ref<NSString> name = className();
    // Strips the 10 characters of "Controller": a class named "SettingsViewController" loads
    // "SettingsView", and a name without that suffix is used whole.
    if (name->hasSuffix("Controller")) name = name->substringToIndex(name->length() - 10);
    initWithNibName(name, NSBundle::mainBundle());
}

void KEnhancedUIViewController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    Ref<NSString> name = nibName;
    // Runs only on the pad idiom and only for a name not already ending in "~ipad", so "Foo~ipad"
    // never becomes "Foo~ipad~ipad"; a nil name skips the check.
    if (name && UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad && !name->hasSuffix("~ipad")) {
        Ref<NSBundle> resources = as<NSBundle>(bundle);
        // A bundle argument that is not an NSBundle falls back to the main bundle for this lookup
        // only; the platform initialiser below still gets the original bundle.
        if (!resources) resources = NSBundle::mainBundle();
        auto variant = name->stringByAppendingString("~ipad");
        // The variant is used only when its nib resource is found; otherwise the plain name stays,
        // so "Settings" stays when no "Settings~ipad" nib exists.
        if (resources && resources->pathForResourceOfType(variant, ns("nib"))) name = variant;
    }
    UIViewController::initWithNibName(name, bundle);
    // Runs after the platform initialiser, so the flags and defaults set here are the ones in
    // force.
    setupKEnhancedUIViewController();
}

void KEnhancedUIViewController::setupKEnhancedUIViewController() {
    // Until a setter asks, neither bar is managed; both targets default to hidden and animated,
    // and both records start as hidden.
    viewHasAlreadyAppeared_ = false;
    viewHasAlreadyDisappeared_ = false;
    shouldModifyNavigationBarVisibility_ = false;
    shouldHideNavigationBar_ = true;
    shouldAnimateNavigationBarVisiblityChange_ = true;
    navigationBarWasPreviouslyHidden_ = true;
    shouldModifyToolbarVisibility_ = false;
    shouldHideToolbar_ = true;
    shouldAnimateToolbarVisiblityChange_ = true;
    toolbarWasPreviouslyHidden_ = true;
    // Called for its side effect, so the centre exists before the first appearance posts on it.
    notificationCenter();
}

void KEnhancedUIViewController::post(const Ref<NSString>& name) {
    // The controller itself is the notification's object, with no userInfo.
    notificationCenter()->postNotificationName(name, self());
}

void KEnhancedUIViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        // The record is taken on every appearance, before any change, so the matching
        // will-disappear restores what the bar was before this controller showed.
        navigationBarWasPreviouslyHidden_ = navigation->isNavigationBarHidden();
        // The bar changes only when it is managed and differs from the target. For example, with
        // the bar shown and shouldHideNavigationBar_ true, it is hidden now, and the recorded
        // false makes will-disappear show it again.
        if (shouldModifyNavigationBarVisibility_ && navigation->isNavigationBarHidden() != shouldHideNavigationBar_) {
            navigation->setNavigationBarHidden(shouldHideNavigationBar_, shouldAnimateNavigationBarVisiblityChange_);
        }
        toolbarWasPreviouslyHidden_ = navigation->isToolbarHidden();
        if (shouldModifyToolbarVisibility_ && navigation->isToolbarHidden() != shouldHideToolbar_) {
            navigation->setToolbarHidden(shouldHideToolbar_, shouldAnimateToolbarVisiblityChange_);
        }
    } else {
        // Outside a navigation controller there are no bars: they read as shown.
        navigationBarWasPreviouslyHidden_ = false;
        toolbarWasPreviouslyHidden_ = false;
    }
    post(KEnhancedUIViewControllerViewWillAppearNotification);
    // The flag is set only in viewDidAppear, so two will-appears before any did-appear call this
    // hook twice.
    if (!viewHasAlreadyAppeared_) viewWillAppearFirstTime(animated);
}

void KEnhancedUIViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    post(KEnhancedUIViewControllerViewDidAppearNotification);
    if (!viewHasAlreadyAppeared_) {
        // Set before the hook, so an appearance triggered from inside the hook does not call it
        // again.
        viewHasAlreadyAppeared_ = true;
        viewDidAppearFirstTime(animated);
    }
}

void KEnhancedUIViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        // Restores only when the bar is managed and the target differs from the record, that is,
        // when will-appear had changed the bar. The test compares the target, not the current bar,
        // so a bar changed elsewhere meanwhile is still reset to the record.
        if (shouldModifyNavigationBarVisibility_ && shouldHideNavigationBar_ != navigationBarWasPreviouslyHidden_) {
            navigation->setNavigationBarHidden(navigationBarWasPreviouslyHidden_, shouldAnimateNavigationBarVisiblityChange_);
        }
        if (shouldModifyToolbarVisibility_ && shouldHideToolbar_ != toolbarWasPreviouslyHidden_) {
            navigation->setToolbarHidden(toolbarWasPreviouslyHidden_, shouldAnimateToolbarVisiblityChange_);
        }
    }
    post(KEnhancedUIViewControllerViewWillDisappearNotification);
    if (!viewHasAlreadyDisappeared_) viewWillDisappearFirstTime(animated);
}

void KEnhancedUIViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    post(KEnhancedUIViewControllerViewDidDisappearNotification);
    if (!viewHasAlreadyDisappeared_) {
        viewHasAlreadyDisappeared_ = true;
        viewDidDisappearFirstTime(animated);
    }
}

void KEnhancedUIViewController::setShouldHideNavigationBar(bool hide) {
    shouldHideNavigationBar_ = hide;
    // Setting either value turns management on; only setup sets it back to false.
    shouldModifyNavigationBarVisibility_ = true;
}

void KEnhancedUIViewController::setShouldHideToolbar(bool hide) {
    shouldHideToolbar_ = hide;
    shouldModifyToolbarVisibility_ = true;
}
