#pragma once
// Progress views: a track with a filled part that shows a progress from 0 to 1, in the default style
// or the bar style (the style of toolbars).

#include "Platform/UIKit/UIView.h"

enum UIProgressViewStyle : NSInteger {
    UIProgressViewStyleDefault = 0,
    UIProgressViewStyleBar = 1,
};

class UIProgressView : public UIView {
    K_CLASS(UIProgressView, UIView)
    static Ref<UIProgressView> progressViewWithStyle(UIProgressViewStyle style);
    // A view of the standard size (150 wide, 2 high) in the style.
    virtual void initWithProgressViewStyle(UIProgressViewStyle style);

    UIProgressViewStyle progressViewStyle() const { return progressViewStyle_; }
    void setProgressViewStyle(UIProgressViewStyle style);
    // The progress, kept within 0 to 1.
    float progress() const { return progress_; }
    void setProgress(float progress, bool animated = false);
    // Colours of the filled part and of the track; nil gives the style's.
    const Ref<UIColor>& progressTintColor() const { return progressTintColor_; }
    void setProgressTintColor(const Ref<UIColor>& color);
    const Ref<UIColor>& trackTintColor() const { return trackTintColor_; }
    void setTrackTintColor(const Ref<UIColor>& color);

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

    // The height of a progress view, whatever the frame asks for.
    static constexpr CGFloat kHeight = 2;

protected:
    UIProgressView() = default;

private:
    UIProgressViewStyle progressViewStyle_ = UIProgressViewStyleDefault;
    float progress_ = 0;
    Ref<UIColor> progressTintColor_;
    Ref<UIColor> trackTintColor_;
};
