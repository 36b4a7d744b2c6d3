/*
 * Carries out the launch-then-main sequence. Each interface is made lazily from its configured
 * class, observed for its four steps on the context's notification centre, and then shown or
 * hidden. The observers turn a component's steps into this object's own notifications and move the
 * key window's root view controller. The launch interface's did-hide is what shows the main one,
 * so showMain(false) only starts that hide. The flags launchShowing_ and hideLaunchWhenShown_ put
 * off a hide that is asked for while the launch interface is still showing.
 */
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"

#include <exception>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

// The names passed to post(), each posted with this object as sender.
const Ref<NSString> KAFViewUILaunchWillShowNotification = ns("KAFViewUILaunchWillShowNotification");
const Ref<NSString> KAFViewUILaunchDidShowNotification = ns("KAFViewUILaunchDidShowNotification");
const Ref<NSString> KAFViewUILaunchWillHideNotification = ns("KAFViewUILaunchWillHideNotification");
const Ref<NSString> KAFViewUILaunchDidHideNotification = ns("KAFViewUILaunchDidHideNotification");
const Ref<NSString> KAFViewUIMainWillShowNotification = ns("KAFViewUIMainWillShowNotification");
const Ref<NSString> KAFViewUIMainDidShowNotification = ns("KAFViewUIMainDidShowNotification");
const Ref<NSString> KAFViewUIMainWillHideNotification = ns("KAFViewUIMainWillHideNotification");
const Ref<NSString> KAFViewUIMainDidHideNotification = ns("KAFViewUIMainDidHideNotification");

K_DEFINE_CLASS(KAFViewUI)

namespace {
const Ref<NSString> kLaunchClassKeyPath = KAFView::settingKeyPath(KAFView::componentName(), "UI.launch.class");
const Ref<NSString> kMainClassKeyPath = KAFView::settingKeyPath(KAFView::componentName(), "UI.main.class");
}  // namespace

Ref<KAFViewUI> KAFViewUI::UIWithView(const Ref<KAFView>& view) {
    auto UI = make<KAFViewUI>();
    UI->initWithView(view);
    return UI;
}

void KAFViewUI::initWithView(const Ref<KAFView>& view) { view_ = view; }

KAFViewUI::~KAFViewUI() {
    // Removes every registration of this object, whatever component it watched; with the view or
    // context already gone there is no centre and nothing is removed.
    if (Ref<NSNotificationCenter> c = center()) c->removeObserver(this);
    // The window gives up the controller this object gave it, unless another has taken its place since:
    // a window that outlives the interfaces does not keep showing one of them.
    Ref<UIWindow> window = window_.lock();
    if (!window || !rootViewController_ || window->rootViewController() != rootViewController_) return;
    // A failure while the window lets go is logged and swallowed, because an exception leaving a
    // destructor would end the program.
    try {
        window->setRootViewController(nullptr);
    } catch (const std::exception& e) {
        NSLog("The root view controller could not be cleared: %s", e.what());
    }
}

Ref<NSNotificationCenter> KAFViewUI::center() const {
    auto v = view();
    // Nil when the view or its context is gone; callers then skip observing, removal and posting.
    auto ctx = v ? v->context() : nullptr;
    return ctx ? ctx->notificationCenter() : nullptr;
}

Ref<KAFViewUIComponent> KAFViewUI::makeComponent(const Ref<NSString>& keyPath, const char* selector) {
    Ref<KAFConfig> config = view()->context()->config();
    Class cls = config->classForKeyPath(keyPath);
    // Only a registered class of the user-interface family is made.
    auto isValid = [](const Class& c) { return c && c->isSubclassOfClass(KAFViewUIComponent::classObject()) && c->canAlloc(); };
    // A class that the server named and that cannot be made gives way to the shipped one.
    if (!isValid(cls) && config->isChangedFromShippedAtKeyPath(keyPath)) {
        NSLog("The merged setting at %@ names no user interface; the shipped one is made", keyPath);
        auto shipped = as<NSString>(config->shippedObjectForKeyPath(keyPath));
        // The shipped value must be a class name string; anything else leaves cls nil, and the
        // check below then throws.
        cls = shipped ? NSClassFromString(shipped) : nullptr;
    }
    bool valid = isValid(cls);
    // Throws when valid is false; selector names the accessor, launch or main, that asked for the
    // component.
    KInvalidArgumentException::throwExceptionWithArgumentName("configuration.plist:" + keyPath->utf8(), cls, this,
                                                              selector, nullptr, valid);
    auto component = as<KAFViewUIComponent>(cls->alloc());
    component->initWithUI(self<KAFViewUI>());
    return component;
}

Ref<KAFViewUIComponent> KAFViewUI::launch() {
    // Made once and kept; a throw leaves launch_ empty, so the next call tries again.
    if (!launch_) launch_ = makeComponent(kLaunchClassKeyPath, "launch");
    return launch_;
}

Ref<KAFViewUIComponent> KAFViewUI::main() {
    if (!main_) main_ = makeComponent(kMainClassKeyPath, "main");
    return main_;
}

void KAFViewUI::setRootViewController(const Ref<UIViewController>& controller) {
    KAFLogMethodCall(this, "setRootViewController:");
    // Setting the same controller again logs nothing and leaves the window untouched.
    if (controller == rootViewController_) return;
    // An empty tag list, so that the level is read.
    KAFLogMessage(this, NSString::stringWithFormat("%@", controller), NSArray::array(), ns(6));
    rootViewController_ = controller;
    auto v = view();
    // With no key window the controller is only remembered, and window_ keeps whatever window it
    // held before.
    if (Ref<UIWindow> window = v ? v->keyWindow() : nullptr) {
        window->setRootViewController(controller);
        window_ = window;
    }
}

void KAFViewUI::observe(const Ref<KAFViewUIComponent>& component, Observer willShow, Observer didShow,
                        Observer willHide, Observer didHide) {
    Ref<NSNotificationCenter> c = center();
    if (!c) return;
    // All four observers are tied to this component as sender, so another component's steps never
    // reach these methods.
    auto me = self<KAFViewUI>();
    c->addObserver(me, willShow, KAFViewUIComponentWillShowNotification, component);
    c->addObserver(me, didShow, KAFViewUIComponentDidShowNotification, component);
    c->addObserver(me, willHide, KAFViewUIComponentWillHideNotification, component);
    c->addObserver(me, didHide, KAFViewUIComponentDidHideNotification, component);
}

void KAFViewUI::stopObserving(const Ref<KAFViewUIComponent>& component) {
    Ref<NSNotificationCenter> c = center();
    if (!c) return;
    for (const Ref<NSString>& name : {KAFViewUIComponentWillShowNotification, KAFViewUIComponentDidShowNotification,
                                      KAFViewUIComponentWillHideNotification, KAFViewUIComponentDidHideNotification}) {
        c->removeObserver(this, name, component.get());
    }
}

void KAFViewUI::post(const Ref<NSString>& name) {
    if (Ref<NSNotificationCenter> c = center()) c->postNotificationName(name, self());
}

void KAFViewUI::makeKeyWindowVisible() {
    auto v = view();
    // Does nothing when there is no view or no key window.
    if (Ref<UIWindow> window = v ? v->keyWindow() : nullptr) window->makeKeyAndVisible();
}

void KAFViewUI::showLaunch() {
    KAFLogMethodCall(this, "showLaunch");
    Ref<KAFViewUIComponent> component = launch();
    // Observers are registered before show(), so the will-show step that sets the root view
    // controller is caught.
    observe(component, &KAFViewUI::launchWillShow, &KAFViewUI::launchDidShow, &KAFViewUI::launchWillHide,
            &KAFViewUI::launchDidHide);
    component->show();
    makeKeyWindowVisible();
}

void KAFViewUI::showMain(bool immediately) {
    KAFLogMethodCall(this, "showMain:");
    Ref<KAFViewUIComponent> component = main();
    observe(component, &KAFViewUI::mainWillShow, &KAFViewUI::mainDidShow, &KAFViewUI::mainWillHide,
            &KAFViewUI::mainDidHide);
    if (immediately) {
        component->show();
        makeKeyWindowVisible();
    } else if (launchShowing_) {
        // Hiding now would run the hide under the show and announce the launch's did-show after the main
        // interface: it hides once it has shown.
        hideLaunchWhenShown_ = true;
    } else {
        // The launch interface is not in its show, so it hides now; its did-hide then shows the
        // main interface.
        launch()->hide();
    }
}

void KAFViewUI::launchWillShow(const Ref<NSNotification>&) {
    // Set before the root view controller is handed over and held until did-show, so a
    // showMain(false) in between defers the hide.
    launchShowing_ = true;
    setRootViewController(launch()->viewController());
    post(KAFViewUILaunchWillShowNotification);
}

void KAFViewUI::launchDidShow(const Ref<NSNotification>&) {
    launchShowing_ = false;
    post(KAFViewUILaunchDidShowNotification);
    // A hide asked for during the show runs only after did-show has been posted, which keeps
    // launch did-show ahead of launch will-hide.
    if (hideLaunchWhenShown_) {
        hideLaunchWhenShown_ = false;
        launch()->hide();
    }
}

void KAFViewUI::launchWillHide(const Ref<NSNotification>&) { post(KAFViewUILaunchWillHideNotification); }

void KAFViewUI::launchDidHide(const Ref<NSNotification>&) {
    Ref<KAFViewUIComponent> component = launch();
    // The launch observers go first, so no later launch step reaches this object; the root is
    // cleared and announced before the main interface's will-show sets the new one.
    stopObserving(component);
    setRootViewController(nullptr);
    post(KAFViewUILaunchDidHideNotification);
    main()->show();
}

void KAFViewUI::mainWillShow(const Ref<NSNotification>&) {
    setRootViewController(main()->viewController());
    post(KAFViewUIMainWillShowNotification);
}

void KAFViewUI::mainDidShow(const Ref<NSNotification>&) { post(KAFViewUIMainDidShowNotification); }

void KAFViewUI::mainWillHide(const Ref<NSNotification>&) { post(KAFViewUIMainWillHideNotification); }

void KAFViewUI::mainDidHide(const Ref<NSNotification>&) {
    stopObserving(main());
    setRootViewController(nullptr);
    post(KAFViewUIMainDidHideNotification);
}
