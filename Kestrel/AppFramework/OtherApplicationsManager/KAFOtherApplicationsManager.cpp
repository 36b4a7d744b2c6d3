/*
 * Presents and dismisses the other-applications view controller over the application's current
 * controller, in one of four configured styles: pushed on a navigation controller or shown
 * modally, each with or without animation. presenter() turns the configured style name into push
 * and animated flags, and raises KInvalidArgumentException when the style is unknown or the
 * current controller does not suit it. Presenting and dismissing both go through presenter(), so
 * each uses the style and controller current at its call. The bar button item and the segmented
 * control button are registered by selector name and both present. The buttons and the view
 * controller are made on first request and kept.
 */
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsManager.h"

#include <utility>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFComponentButtons.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewController.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(KAFOtherApplicationsManager)

const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushAnimated =
    ns("KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushAnimated");
const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushNoAnimated =
    ns("KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushNoAnimated");
const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleViewControllerModalAnimated =
    ns("KAFOtherApplicationsManagerPresentationStyleViewControllerModalAnimated");
const Ref<NSString> KAFOtherApplicationsManagerPresentationStyleViewControllerModalNoAnimated =
    ns("KAFOtherApplicationsManagerPresentationStyleViewControllerModalNoAnimated");

namespace {
// The configured value must equal one of the four style constants exactly; anything else,
// including nil, raises in presenter().
const Ref<NSString> kPresentationStyleKeyPath = ns("KAF.context.components.otherApplicationsManager.presentationStyle");
const Ref<NSString> kBarButtonItemKeyPath = ns("KAF.context.components.otherApplicationsManager.barButtonItem");
const Ref<NSString> kSegmentedControlButtonKeyPath =
    ns("KAF.context.components.otherApplicationsManager.segmentedControlButton");

// Adapter for the method table that ignores the sender argument and calls a member taking no
// arguments.
template <void (KAFOtherApplicationsManager::*method)()>
Id action(NSObject& receiver, const Id&) {
    (static_cast<KAFOtherApplicationsManager&>(receiver).*method)();
    return nullptr;
}
}  // namespace

// Registers the two button actions by selector name; both lead to
// presentOtherApplicationsViewController.
void KAFOtherApplicationsManager::registerMethods() {
    classObject()->addMethod("barButtonItemAction", &action<&KAFOtherApplicationsManager::barButtonItemAction>);
    classObject()->addMethod("segmentedControlButtonTouchUpInsideEvent",
                             &action<&KAFOtherApplicationsManager::segmentedControlButtonTouchUpInsideEvent>);
}

// currentViewController_ is reached through lock(). Once the controller it held is gone, the root
// view controller of the view's UI is looked up again and remembered.
Ref<UIViewController> KAFOtherApplicationsManager::currentViewController() {
    Ref<UIViewController> controller = currentViewController_.lock();
    if (controller) return controller;
    Ref<KAFContext> ctx = context();
    Ref<KAFView> view = ctx ? ctx->view() : nullptr;
    Ref<KAFViewUI> ui = view ? view->UI() : nullptr;
    controller = ui ? ui->rootViewController() : nullptr;
    currentViewController_ = controller;
    return controller;
}

// A nil setting is not cached, so later calls read the configuration again.
Ref<NSString> KAFOtherApplicationsManager::presentationStyle() {
    if (!presentationStyle_) {
        Ref<KAFContext> ctx = context();
        presentationStyle_ = ctx ? as<NSString>(ctx->config()->settingForKeyPath(kPresentationStyleKeyPath)) : nullptr;
    }
    return presentationStyle_;
}

// Built once from the configured description under its key path, then reused.
Ref<UIBarButtonItem> KAFOtherApplicationsManager::barButtonItem() {
    if (!barButtonItem_) barButtonItem_ = KAFComponentBarButtonItem(*this, kBarButtonItemKeyPath);
    return barButtonItem_;
}

Ref<KSegmentedControlButton> KAFOtherApplicationsManager::segmentedControlButton() {
    if (!segmentedControlButton_) {
        segmentedControlButton_ = KAFComponentSegmentedControlButton(*this, kSegmentedControlButtonKeyPath);
    }
    return segmentedControlButton_;
}

// Made once with this manager and reused, so every present shows the same controller instance.
Ref<UIViewController> KAFOtherApplicationsManager::otherApplicationsViewController() {
    if (!otherApplicationsViewController_) {
        otherApplicationsViewController_ =
            KAFOtherApplicationsViewController::controllerWithManager(self<KAFOtherApplicationsManager>());
    }
    return otherApplicationsViewController_;
}

// The table maps each style constant to {push, animated}. The loop sets the out flags on a match;
// no match raises naming ".presentationStyle". For example, "...PushNoAnimated" yields push=true
// and animated=false.
Ref<UIViewController> KAFOtherApplicationsManager::presenter(const char* selector, bool* push, bool* animated) {
    const std::pair<const Ref<NSString>*, std::pair<bool, bool>> styles[] = {
        {&KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushAnimated, {true, true}},
        {&KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushNoAnimated, {true, false}},
        {&KAFOtherApplicationsManagerPresentationStyleViewControllerModalAnimated, {false, true}},
        {&KAFOtherApplicationsManagerPresentationStyleViewControllerModalNoAnimated, {false, false}},
    };
    Ref<UIViewController> controller = currentViewController();
    Ref<NSString> style = presentationStyle();
    bool known = false;
    for (const auto& [name, kind] : styles) {
        if (style && style->isEqualToString(*name)) {
            known = true;
            *push = kind.first;
            *animated = kind.second;
        }
    }
    if (!known) {
        KInvalidArgumentException::exceptionWithArgumentName(".presentationStyle", style, this, selector, nullptr).raise();
    }
    // A push style needs a navigation controller; a modal style needs any non-nil controller. For
    // example, a push style over a plain root controller raises here with both the controller and
    // the style in the message.
    if (*push ? !as<UINavigationController>(controller) : !controller) {
        KInvalidArgumentException::exceptionWithArgumentName(".currentViewController & .presentationStyle",
                                                             NSString::stringWithFormat("%@ & %@", controller, style),
                                                             this, selector, nullptr)
            .raise();
    }
    return controller;
}

void KAFOtherApplicationsManager::presentOtherApplicationsViewController() {
    KAFLogMethodCall(this, "presentOtherApplicationsViewController");
    bool push = false, animated = false;
    Ref<UIViewController> controller = presenter("presentOtherApplicationsViewController", &push, &animated);
    // presenter() has already checked that the controller is a navigation controller whenever push
    // is true.
    if (push) {
        as<UINavigationController>(controller)->pushViewController(otherApplicationsViewController(), animated);
    } else {
        // Modal presentation passes an empty completion block.
        controller->presentViewController(otherApplicationsViewController(), animated, [] {});
    }
}

// Dismissal uses the style configured now. Pop removes the navigation controller's top controller;
// modal dismissal removes whatever that controller presented.
void KAFOtherApplicationsManager::dismissOtherApplicationsViewController() {
    KAFLogMethodCall(this, "dismissOtherApplicationsViewController");
    bool push = false, animated = false;
    Ref<UIViewController> controller = presenter("dismissOtherApplicationsViewController", &push, &animated);
    if (push) {
        as<UINavigationController>(controller)->popViewControllerAnimated(animated);
    } else {
        controller->dismissViewControllerAnimated(animated, nullptr);
    }
}

// Both button actions present; neither one dismisses.
void KAFOtherApplicationsManager::barButtonItemAction() { presentOtherApplicationsViewController(); }
void KAFOtherApplicationsManager::segmentedControlButtonTouchUpInsideEvent() { presentOtherApplicationsViewController(); }
