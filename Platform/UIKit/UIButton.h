/*
 * Declares the button types and the button class. buttonType_ is fixed when the button is made,
 * because makeButton sets it before initWithFrame. The per-state maps use the exact state bitmask
 * as their key, so a combined state is its own key, and lookup supplies the fallbacks. The
 * current* accessors resolve each value for state(). The highlight and disabled flags are stored
 * with their defaults and returned as set.
 */
#pragma once
// Buttons: a control with a title label, an image view and a background image, each chosen per control
// state (falling back to the normal state's), laid out in the middle of the content rectangle.

#include <map>

#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"

// System and RoundedRect share the value 1, so they are the same type. Any type other than Custom
// gets the 15-point font and the 30-point minimum height.
enum UIButtonType : NSInteger {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
    UIButtonTypeRoundedRect = 1,
    UIButtonTypeDetailDisclosure = 2,
    UIButtonTypeInfoLight = 3,
    UIButtonTypeInfoDark = 4,
    UIButtonTypeContactAdd = 5,
};

class UIButton : public UIControl {
    K_CLASS(UIButton, UIControl)
    static Ref<UIButton> buttonWithType(UIButtonType type);
    void initWithFrame(CGRect frame) override;

    UIButtonType buttonType() const { return buttonType_; }

    void setTitle(const Ref<NSString>& title, NSUInteger state);
    Ref<NSString> titleForState(NSUInteger state) const;
    void setTitleColor(const Ref<UIColor>& color, NSUInteger state);
    Ref<UIColor> titleColorForState(NSUInteger state) const;
    void setTitleShadowColor(const Ref<UIColor>& color, NSUInteger state);
    Ref<UIColor> titleShadowColorForState(NSUInteger state) const;
    void setImage(const Ref<UIImage>& image, NSUInteger state);
    Ref<UIImage> imageForState(NSUInteger state) const;
    void setBackgroundImage(const Ref<UIImage>& image, NSUInteger state);
    Ref<UIImage> backgroundImageForState(NSUInteger state) const;
    // Each of these resolves its value through the lookup fallbacks for the state the control is
    // in now.
    Ref<NSString> currentTitle() const { return titleForState(state()); }
    Ref<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    Ref<UIImage> currentImage() const { return imageForState(state()); }
    Ref<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Null until initWithFrame has run.
    const Ref<UILabel>& titleLabel() const { return titleLabel_; }
    const Ref<UIImageView>& imageView() const { return imageView_; }
    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);
    bool reversesTitleShadowWhenHighlighted() const { return reversesTitleShadow_; }
    void setReversesTitleShadowWhenHighlighted(bool v) { reversesTitleShadow_ = v; }
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool v) { adjustsImageWhenHighlighted_ = v; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool v) { adjustsImageWhenDisabled_ = v; }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool v) { showsTouchWhenHighlighted_ = v; }
    // Also refreshes the shown content, because system title colours are derived from the tint.
    void setTintColor(const Ref<UIColor>& color) override;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;

protected:
    // Protected, so buttons are made through buttonWithType or makeButton.
    UIButton() = default;
    void stateDidChange() override;
    // A button of a subclass with the type, made and initialised as buttonWithType makes its own.
    template <class T>
    static Ref<T> makeButton(UIButtonType type) {
        auto button = make<T>();
        button->buttonType_ = type;
        // initWithFrame reads buttonType_ for the font and title colour, which is why the type is
        // assigned first.
        button->initWithFrame(CGRectZero);
        return button;
    }

private:
    void updateContent();
    template <class T>
    static Ref<T> lookup(const std::map<NSUInteger, Ref<T>>& values, NSUInteger state);

    UIButtonType buttonType_ = UIButtonTypeCustom;
    // Each key is a whole state bitmask, so Highlighted and Selected | Highlighted are stored
    // apart.
    std::map<NSUInteger, Ref<NSString>> titles_;
    std::map<NSUInteger, Ref<UIColor>> titleColors_;
    std::map<NSUInteger, Ref<UIColor>> titleShadowColors_;
    std::map<NSUInteger, Ref<UIImage>> images_;
    std::map<NSUInteger, Ref<UIImage>> backgroundImages_;
    Ref<UILabel> titleLabel_;
    Ref<UIImageView> imageView_;
    Ref<UIImageView> backgroundView_;
    UIEdgeInsets contentEdgeInsets_;
    UIEdgeInsets titleEdgeInsets_;
    UIEdgeInsets imageEdgeInsets_;
    bool reversesTitleShadow_ = false;
    // Images adjust when highlighted or disabled unless told not to; title shadows are not
    // reversed, and touches are not shown.
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
};
