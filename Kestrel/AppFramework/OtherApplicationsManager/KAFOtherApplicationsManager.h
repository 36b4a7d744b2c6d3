#pragma once
// The other-applications manager ("otherApplicationsManager"): the button of every screen that shows
// the maker's other applications (a bar button item and a segmented-control button, made on first
// request from the configuration), and the one page that shows them (KAFOtherApplicationsViewController,
// made on first request and kept). A press presents the page from the current view controller (by
// default the root controller of the view component's user interface) in the configured presentation
// style: pushed on it when it is a navigation controller, or presented modally from it, animated or not.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIKitFwd.h"

class KSegmentedControlButton;

extern const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushAnimated;
extern const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushNoAnimated;
extern const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleViewControllerModalAnimated;
extern const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleViewControllerModalNoAnimated;

class KAFOtherApplicationsManager : public KAFContextComponent {
    K_CLASS(KAFOtherApplicationsManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("otherApplicationsManager"); }
    // The button actions in the class's method table.
    static void registerMethods();

    // Held without owning it; while unset, the root view controller of the view component's interface.
    Ref<UIViewController> currentViewController();
    void setCurrentViewController(const Ref<UIViewController>& controller) { currentViewController_ = controller; }
    // While unset, "KAF.context.components.otherApplicationsManager.presentationStyle".
    Ref<NSString> presentationStyle();
    void setPresentationStyle(const Ref<NSString>& style) { presentationStyle_ = style; }

    Ref<UIBarButtonItem> barButtonItem();
    Ref<KSegmentedControlButton> segmentedControlButton();
    Ref<UIViewController> otherApplicationsViewController();

    // Raise KInvalidArgumentException for a style that is none of the four, and for a push style without
    // a navigation controller or a modal style without a current controller.
    void presentOtherApplicationsViewController();
    void dismissOtherApplicationsViewController();
    void barButtonItemAction();
    void segmentedControlButtonTouchUpInsideEvent();

protected:
    KAFOtherApplicationsManager() = default;

private:
    // The current controller, and whether the style pushes and animates; raises when the style is none of
    // the four or the controller cannot take it.
    Ref<UIViewController> presenter(const char* selector, bool* push, bool* animated);

    Weak<UIViewController> currentViewController_;
    Ref<NSString> presentationStyle_;
    Ref<UIBarButtonItem> barButtonItem_;
    Ref<KSegmentedControlButton> segmentedControlButton_;
    Ref<UIViewController> otherApplicationsViewController_;
};
