#pragma once
// The spinning activity indicator: twelve spokes that turn while it animates; hidden while stopped when
// it hides when stopped.

#include "Platform/UIKit/UIView.h"

enum UIActivityIndicatorViewStyle : NSInteger {
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView {
    K_CLASS(UIActivityIndicatorView, UIView)
    static Ref<UIActivityIndicatorView> indicatorWithStyle(UIActivityIndicatorViewStyle style);
    void initWithFrame(CGRect frame) override;
    // A view of the style's size (37 points for the large style, 20 otherwise).
    void initWithActivityIndicatorStyle(UIActivityIndicatorViewStyle style);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    const Ref<UIColor>& color() const { return color_; }
    void setColor(const Ref<UIColor>& color);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;

protected:
    UIActivityIndicatorView() = default;

private:
    UIActivityIndicatorViewStyle style_ = UIActivityIndicatorViewStyleWhite;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    Ref<UIColor> color_;
};
