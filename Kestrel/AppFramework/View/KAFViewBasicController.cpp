/*
 * Adds lifecycle logging and autorotation answers to controller base classes through one template.
 * Each view lifecycle override calls the base class first and then logs. The autorotation answers
 * are forwarded to the shared context's view component. Without a shared context or view
 * component, autorotation is refused: false, and a mask of 0.
 */
#include "Kestrel/AppFramework/View/KAFViewBasicController.h"

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIViewController.h"

namespace {
// The shared context's view component; nil while there is none.
Ref<KAFView> sharedViewComponent() {
    // Looked up on every call rather than cached, so a view component made after the controller
    // still answers.
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    return context ? context->view() : nullptr;
}
}  // namespace

template <class Controller>
KAFViewBasicController<Controller>::~KAFViewBasicController() {
    if (const Ref<KAFContext>& context = KAFContext::existingSharedContext()) {
        // Nothing is removed when there is no shared context.
        context->notificationCenter()->removeObserver(this);
    }
}

template <class Controller>
void KAFViewBasicController<Controller>::viewWillAppear(bool animated) {
    Controller::viewWillAppear(animated);
    KAFLogMethodCall(this, "viewWillAppear:");
}

template <class Controller>
void KAFViewBasicController<Controller>::viewDidAppear(bool animated) {
    Controller::viewDidAppear(animated);
    KAFLogMethodCall(this, "viewDidAppear:");
}

template <class Controller>
void KAFViewBasicController<Controller>::viewWillDisappear(bool animated) {
    Controller::viewWillDisappear(animated);
    KAFLogMethodCall(this, "viewWillDisappear:");
}

template <class Controller>
void KAFViewBasicController<Controller>::viewDidDisappear(bool animated) {
    Controller::viewDidDisappear(animated);
    KAFLogMethodCall(this, "viewDidDisappear:");
}

template <class Controller>
void KAFViewBasicController<Controller>::didReceiveMemoryWarning() {
    Controller::didReceiveMemoryWarning();
    KAFLogMethodCall(this, "didReceiveMemoryWarning");
}

template <class Controller>
bool KAFViewBasicController<Controller>::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    Ref<KAFView> view = sharedViewComponent();
    // The view ignores the controller argument and answers from the configuration of the device
    // kind.
    return view && view->viewControllerShouldAutorotateToInterfaceOrientation(this->template self<UIViewController>(),
                                                                              orientation);
}

template <class Controller>
bool KAFViewBasicController<Controller>::shouldAutorotate() {
    Ref<KAFView> view = sharedViewComponent();
    return view && view->viewControllerShouldAutorotate(this->template self<UIViewController>());
}

template <class Controller>
NSUInteger KAFViewBasicController<Controller>::supportedInterfaceOrientations() {
    Ref<KAFView> view = sharedViewComponent();
    // 0 means no orientation is supported while there is no view component.
    return view ? view->viewControllerSupportedInterfaceOrientations(this->template self<UIViewController>()) : 0;
}

// Explicit instantiations: the member definitions exist only in this file, so these two are the
// only controller bases that link.
template class KAFViewBasicController<KEnhancedUIViewController>;
template class KAFViewBasicController<KEnhancedUINavigationController>;
