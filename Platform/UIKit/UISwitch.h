#pragma once
// Switches: an on/off control drawn as a rounded track with a round knob, green while on. A tap flips
// it and sends the value-changed actions; setOn in code sends none.

#include "Platform/UIKit/UIControl.h"

class UISwitch : public UIControl {
    K_CLASS(UISwitch, UIControl)
    static Ref<UISwitch> switchWithFrame(CGRect frame);
    // The switch's own size (51 x 31) at the frame's origin.
    void initWithFrame(CGRect frame) override;

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;

protected:
    UISwitch() = default;

private:
    bool on_ = false;
};
