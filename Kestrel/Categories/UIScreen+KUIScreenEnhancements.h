#pragma once
// Screen geometry in the interface's orientation.

#include "Platform/UIKit/UIScreen.h"

// The screen's bounds (application frame), with width and height exchanged while the application's
// status bar is in one of the two landscape orientations.
CGRect boundsCorrectedForOrientation(const Ref<UIScreen>& screen);
CGRect applicationFrameCorrectedForOrientation(const Ref<UIScreen>& screen);
