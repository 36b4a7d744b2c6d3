#pragma once
// A test fixture for user-interface tests: the test's environment (support/TestEnvironment.h) with the
// virtual clock, a fresh run loop, animation engine and transaction state, a fresh application object and
// the phone's main screen. Time moves only through advance(); animations report their starts and ends as
// the clock passes them.

#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "tests/support/VirtualTime.h"

class UITestCase : public VirtualTimeTest {};
