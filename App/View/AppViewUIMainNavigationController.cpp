/*
 * Hosts and chains the application's screens. Initialization keeps the main component weakly,
 * shows the toolbar, resolves the scan sound's bundle path and pushes the first screen. Each
 * screen calls pushNextViewController when it finishes; that method picks the next screen from the
 * finished one's class and returns to the root when there is none. viewDidLoad sets the appearance
 * that every bar in the process uses.
 */
#include "App/View/AppViewUIMainNavigationController.h"

#include "App/Context/AppContext.h"
#include "App/View/AppViewUIResultViewController.h"
#include "App/View/AppViewUIScreens.h"
#include "App/View/AppViewUIVexloViewController.h"
#include "App/View/AppViewUIVoiceRecordViewController.h"
#include "Kestrel/AppFramework/CapabilitiesDetector/KAFCapabilitiesDetector.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsManager.h"
#include "Kestrel/AppFramework/UpgradeManager/KAFUpgradeManager.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIToolbar.h"

K_DEFINE_CLASS(AppViewUIMainNavigationController)

void AppViewUIMainNavigationController::initWithMainUIComponent(const Ref<KAFViewUIComponent>& component) {
    initWithNibName(nullptr, nullptr);
    mainUIComponent_ = component;
    setToolbarHidden(false);
    if (Ref<KAFConfig> config = AppConfig()) {
        // Rewrites the configured scan sound file name into its path inside the main bundle before
        // the scan screen is pushed; this is skipped when there is no configuration.
        config->NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(
            ns("App.view.mainUI.vexlo.scanSound.URL"), NSBundle::mainBundle());
    }
    // A nil current screen means the start, so this pushes the scan screen, which stays the root.
    pushNextViewController(nullptr, false);
}

void AppViewUIMainNavigationController::viewDidLoad() {
    KAFViewBasicNavigationController::viewDidLoad();
    // The appearance of every bar and bar button of the application, this controller's and any other's
    // (the adverts', the panels'): its own bars take it when they enter the window.
    Ref<UIColor> green = colorWithRGBAHex(0x00FF00FF);
    // These are set through the appearance proxies, so bars made later take the colours too.
    UINavigationBar::appearance().barTintColor = green;
    UIToolbar::appearance().barTintColor = green;
    UIBarButtonItem::appearance().tintColor = UIColor::blackColor();
}

namespace {
// Makes the screen and runs its init, so the caller receives a ready controller.
template <class Screen>
Ref<UIViewController> newScreen() {
    auto screen = make<Screen>();
    screen->init();
    return screen;
}
}  // namespace

void AppViewUIMainNavigationController::pushNextViewController(const Ref<UIViewController>& current,
                                                               bool animated) {
    Ref<KAFContext> context = AppContext::sharedContext();
    Ref<UIViewController> next;
    try {
        // The transitions are nil to scan, scan to voice-record or result, and voice-record to
        // result. A result screen, or any other class, leaves next nil.
        if (!current) {
            next = newScreen<AppViewUIVexloViewController>();
        } else if (current->isKindOf<AppViewUIVexloViewController>()) {
            // A disabled detector counts as a device without input.
            Ref<KAFCapabilitiesDetector> detector = context->capabilitiesDetector();
            bool input = detector && detector->audio_isInputAvailable();
            next = input ? newScreen<AppViewUIVoiceRecordViewController>()
                         : newScreen<AppViewUIResultViewController>();
        } else if (current->isKindOf<AppViewUIVoiceRecordViewController>()) {
            next = newScreen<AppViewUIResultViewController>();
        }
    } catch (const std::exception& e) {
        // A screen whose making throws is logged and treated as the end of the chain, so the user
        // lands on the root.
        AppLogCaughtException(this, "Making the next screen", e);
        next = nullptr;
    }
    if (!next) {
        // Going back reuses the existing scan screen at the root instead of making a new one.
        popToRootViewControllerAnimated(animated);
        return;
    }
    Ref<UINavigationItem> item = next->navigationItem();
    // Each bar button is set only when its manager exists in the context.
    if (Ref<KAFUpgradeManager> upgrade = context->upgradeManager())
        item->setLeftBarButtonItem(upgrade->barButtonItem());
    if (Ref<KAFOtherApplicationsManager> other = context->otherApplicationsManager()) {
        item->setRightBarButtonItem(other->barButtonItem());
    }
    pushViewController(next, animated);
}
