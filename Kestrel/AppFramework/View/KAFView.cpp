/*
 * Serves the view component: it sets up the launch sequence when did-finish-launching arrives and
 * answers autorotation from the configuration. Autorotation settings are read under keys ending in
 * deviceKind(). The supported orientations are an array of numbers or numeric texts, used either
 * as a membership test or turned into a bit mask. UI and helper are made on first use and then
 * cached.
 */
#include "Kestrel/AppFramework/View/KAFView.h"

#include <cstdint>
#include <string>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFViewHelper.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KAFView)

namespace {
// Built once at static initialisation from the component name.
const Ref<NSString> kSkipLaunchKeyPath = KAFView::settingKeyPath(KAFView::componentName(), "UI.skipLaunch");

// An element of a configured array read as the platform's intValue reads a number or a numeric text.
int intValueOfElement(const Id& element) {
    // Example: @3 and "3" both give 3; any other kind of object gives 0.
    if (auto number = as<NSNumber>(element)) return number->intValue();
    if (auto text = as<NSString>(element)) return text->intValue();
    return 0;
}
}  // namespace

void KAFView::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    mainScreen_ = UIScreen::mainScreen();
    context->notificationCenter()->addObserver(self<KAFView>(), &KAFView::appLifecycleApplicationDidFinishLaunchingWithOptions,
                                               KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification,
                                               context->appLifecycle());
}

KAFView::~KAFView() {
    if (auto ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

Ref<KAFViewUI> KAFView::UI() {
    if (!UI_) UI_ = KAFViewUI::UIWithView(self<KAFView>());
    return UI_;
}

Ref<KAFViewHelper> KAFView::helper() {
    if (!helper_) helper_ = KAFViewHelper::helperWithView(self<KAFView>());
    return helper_;
}

NSInteger KAFView::deviceKind() const { return UIDevice::currentDevice()->userInterfaceIdiom(); }

Ref<NSArray> KAFView::supportedInterfaceOrientations() {
    // Example: on device kind 1 the key ends in "autorotation.supportedInterfaceOrientations.1".
    return context()->config()->NSArrayForKeyPath(settingKeyPath(
        componentName(), "autorotation.supportedInterfaceOrientations." + std::to_string(deviceKind())));
}

NSUInteger KAFView::supportedInterfaceOrientationMask() {
    NSUInteger mask = 0;
    Ref<NSArray> orientations = supportedInterfaceOrientations();
    // No setting gives an empty mask of 0.
    if (!orientations) return mask;
    for (const Id& element : *orientations) {
        // The orientation modulo 256; shifts past the mask's 32 bits add nothing.
        auto shift = static_cast<uint8_t>(intValueOfElement(element));
        if (shift < 32) mask |= NSUInteger(1) << shift;
    }
    return mask;
}

bool KAFView::viewControllerShouldAutorotateToInterfaceOrientation(const Ref<UIViewController>&,
                                                                   UIInterfaceOrientation orientation) {
    KAFLogMethodCall(this, "viewController:shouldAutorotateToInterfaceOrientation:");
    Ref<NSArray> orientations = supportedInterfaceOrientations();
    if (!orientations) return false;
    for (const Id& element : *orientations) {
        // Unlike the mask, this compares the plain int value with no modulo, so an element of 260
        // never matches here.
        if (intValueOfElement(element) == orientation) return true;
    }
    return false;
}

bool KAFView::viewControllerShouldAutorotate(const Ref<UIViewController>&) {
    return context()->config()->BOOLForKeyPath(
        settingKeyPath(componentName(), "autorotation.shouldAutorotate." + std::to_string(deviceKind())));
}

NSUInteger KAFView::viewControllerSupportedInterfaceOrientations(const Ref<UIViewController>&) {
    return supportedInterfaceOrientationMask();
}

NSUInteger KAFView::windowSupportedInterfaceOrientations(const Ref<UIWindow>&) {
    return supportedInterfaceOrientationMask();
}

void KAFView::appLifecycleApplicationDidFinishLaunchingWithOptions(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "appLifecycleApplicationDidFinishLaunchingWithOptions:");
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // The window is decorated before either interface shows, on both branches below.
    helper()->decorateUIWindow(keyWindow_);
    // The skip path shows the main interface with true and registers no observer, so neither
    // UILaunchDidShow nor deviceLoginDidEnd runs later.
    if (ctx->config()->BOOLForKeyPath(kSkipLaunchKeyPath)) {
        UI()->showMain(true);
        return;
    }
    // Only one of the two observers is registered. It is added before showLaunch, so a
    // notification posted while the launch interface shows is not missed.
    if (Ref<KAFContextComponent> deviceLogin = KAFDeviceLoginToWaitFor(ctx, this)) {
        ctx->notificationCenter()->addObserver(self<KAFView>(), &KAFView::deviceLoginDidEnd,
                                               KAFDeviceLoginDidEndNotification, deviceLogin);
    } else {
        ctx->notificationCenter()->addObserver(self<KAFView>(), &KAFView::UILaunchDidShow,
                                               KAFViewUILaunchDidShowNotification, UI());
    }
    UI()->showLaunch();
}

void KAFView::UILaunchDidShow(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "UILaunchDidShow:");
    // The launch path's switch, with false rather than the skip path's true.
    UI()->showMain(false);
}

void KAFView::deviceLoginDidEnd(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "deviceLoginDidEnd:");
    UI()->showMain(false);
}
