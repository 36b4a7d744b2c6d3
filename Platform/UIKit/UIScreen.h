#pragma once
// The device's screen: a phone's, 320 x 568 points at scale 2, unless a test or the program sets another.

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

class UIScreen : public NSObject {
    K_CLASS(UIScreen, NSObject)
    static Ref<UIScreen> mainScreen();
    // The screens attached to the device: the headless device has its main screen only.
    static Ref<NSArray> screens();
    // Replaces the main screen's size (points) and scale; resetMainScreen brings back the phone's.
    static void configureMainScreen(CGSize size, CGFloat scale);
    static void resetMainScreen();

    CGRect bounds() const { return {{0, 0}, size_}; }
    // The bounds less the status bar's 20 points at the top.
    CGRect applicationFrame() const { return {{0, 20}, {size_.width, size_.height - 20}}; }
    CGFloat scale() const { return scale_; }

protected:
    UIScreen() = default;

private:
    CGSize size_{320, 568};
    CGFloat scale_ = 2;
};
