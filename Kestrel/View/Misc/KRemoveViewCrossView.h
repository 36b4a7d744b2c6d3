#pragma once
// The fixed 25 x 25 close cross: a red disc with a white rim and a white cross, covered by a transparent
// button to which the owner adds its own target and action.

#include "Platform/UIKit/UIButton.h"

class KRemoveViewCrossView : public UIView {
    K_CLASS(KRemoveViewCrossView, UIView)
    static Ref<KRemoveViewCrossView> crossWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    void initt();

    const Ref<UIButton>& button() const { return button_; }
    // Keeps the origin; the size stays 25 x 25.
    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;

protected:
    KRemoveViewCrossView() = default;

private:
    Ref<UIButton> button_;
};
