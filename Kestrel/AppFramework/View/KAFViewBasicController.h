#pragma once
// The bases of the framework's and the application's controllers: an enhanced view controller and an
// enhanced navigation controller that log their appearance callbacks and memory warnings, leave the
// autorotation questions to the shared context's view component (no rotation, no orientation while
// there is none), and stop observing the shared context's centre when they go, so that subclasses may
// observe there freely.

#include "Kestrel/View/Misc/KEnhancedUINavigationController.h"
#include "Kestrel/View/Misc/KEnhancedUIViewController.h"

// What both bases add to their enhanced controller.
template <class Controller>
class KAFViewBasicController : public Controller {
public:
    ~KAFViewBasicController() override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    bool shouldAutorotate() override;
    NSUInteger supportedInterfaceOrientations() override;

protected:
    KAFViewBasicController() = default;
};

extern template class KAFViewBasicController<KEnhancedUIViewController>;
extern template class KAFViewBasicController<KEnhancedUINavigationController>;
