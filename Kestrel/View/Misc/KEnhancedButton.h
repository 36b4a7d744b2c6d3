#pragma once
// A button that carries free data of its owner.

#include "Platform/UIKit/UIButton.h"

class KEnhancedButton : public UIButton {
    K_CLASS(KEnhancedButton, UIButton)
    static Ref<KEnhancedButton> buttonWithType(UIButtonType type) { return makeButton<KEnhancedButton>(type); }

    const Id& userInfo() const { return userInfo_; }
    void setUserInfo(const Id& userInfo) { userInfo_ = userInfo; }

protected:
    KEnhancedButton() = default;

private:
    Id userInfo_;
};
