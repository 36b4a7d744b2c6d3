#pragma once
// A test fixture for user-interface tests: the virtual clock with a fresh run loop, a fresh animation
// engine and transaction state, a fresh application object and the phone's main screen. Time moves
// only through advance(); animations report their starts and ends as the clock passes them.

#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "support/VirtualTime.h"

class UITestCase : public VirtualTimeTest {
protected:
    void SetUp() override {
        VirtualTimeTest::SetUp();
        resetInterface();
    }
    void TearDown() override {
        resetInterface();
        VirtualTimeTest::TearDown();
    }
    static void resetInterface() {
        CAAnimationEngine::shared().reset();
        CATransaction::reset();
        UIApplication::resetSharedApplication();
        UIScreen::resetMainScreen();
    }
};
