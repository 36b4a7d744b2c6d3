#pragma once
// The first-time appearance hooks of the enhanced container controllers: each appearance method calls
// the platform's, then, the first time only, the matching hook; the did-hooks set the flags.

#include "Kestrel/View/Misc/KEnhancedUIViewController.h"

template <class Controller>
class KFirstTimeAppearance : public Controller, public KEnhancedUIViewControllerProtocol {
public:
    void viewWillAppear(bool animated) override {
        Controller::viewWillAppear(animated);
        if (!viewHasAlreadyAppeared_) viewWillAppearFirstTime(animated);
    }
    void viewDidAppear(bool animated) override {
        Controller::viewDidAppear(animated);
        if (!viewHasAlreadyAppeared_) {
            viewHasAlreadyAppeared_ = true;
            viewDidAppearFirstTime(animated);
        }
    }
    void viewWillDisappear(bool animated) override {
        Controller::viewWillDisappear(animated);
        if (!viewHasAlreadyDisappeared_) viewWillDisappearFirstTime(animated);
    }
    void viewDidDisappear(bool animated) override {
        Controller::viewDidDisappear(animated);
        if (!viewHasAlreadyDisappeared_) {
            viewHasAlreadyDisappeared_ = true;
            viewDidDisappearFirstTime(animated);
        }
    }
protected:
    KFirstTimeAppearance() = default;
    // The set-up of both containers: flags NO, centre made.
    void setupFirstTimeAppearance() {
        viewHasAlreadyAppeared_ = false;
        viewHasAlreadyDisappeared_ = false;
        notificationCenter();
    }
};
