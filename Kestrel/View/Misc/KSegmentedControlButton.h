#pragma once
// A control that looks like a one-segment segmented control and behaves as a button: tapping its
// segment sends the button's touch-up-inside actions and leaves no segment selected.

#include "Platform/UIKit/UISegmentedControl.h"

class KSegmentedControlButton : public UIControl {
    K_CLASS(KSegmentedControlButton, UIControl)
    static Ref<KSegmentedControlButton> button();
    void initWithFrame(CGRect frame) override;
    void setupKSegmentedControlButton();

    // Title and image of the one segment; setting one replaces the other.
    Ref<NSString> title();
    void setTitle(const Ref<NSString>& title);
    Ref<UIImage> image();
    void setImage(const Ref<UIImage>& image);
    // The segment's enabled state; the control's own is left alone.
    bool isEnabled();
    void setEnabled(bool enabled) override;
    Ref<UIColor> tintColor();
    void setTintColor(const Ref<UIColor>& color) override;

    // Made on first use: one empty segment, none selected.
    const Ref<UISegmentedControl>& segmentedControl();
    // The frame takes the segmented control's size at the same origin.
    void resizeToFit();
    void segmentedControlValueChanged(const Id& sender);

protected:
    KSegmentedControlButton() = default;

private:
    Ref<UISegmentedControl> segmentedControl_;
};
