#pragma once
// What alerts and action sheets show: a title, a message and a column of buttons, in a box in the middle
// of the window (alerts) or at its bottom (action sheets), over a dimmed window. A tap on a button, by
// position through the window or by index or title from a test or the headless driver, goes to
// buttonTapped. The view is the base of UIAlertView and UIActionSheet and the content of alert
// controllers; the window lists the visible ones (UIWindow::visibleAlerts).

#include <functional>
#include <vector>

#include "Platform/UIKit/UIStringDrawing.h"
#include "Platform/UIKit/UIView.h"

class UIAlertContentView : public UIView {
    K_CLASS(UIAlertContentView, UIView)
    enum class Style { Alert, Sheet };
    static Ref<UIAlertContentView> viewWithStyle(Style style);

    Style style() const { return style_; }
    void setStyle(Style style);
    const Ref<NSString>& title() const { return title_; }
    void setTitle(const Ref<NSString>& title);
    const Ref<NSString>& message() const { return message_; }
    void setMessage(const Ref<NSString>& message);
    // Answers the new button's index.
    NSInteger addButtonWithTitle(const Ref<NSString>& title);
    NSInteger numberOfButtons() const { return NSInteger(buttons_.size()); }
    Ref<NSString> buttonTitleAtIndex(NSInteger index) const;
    std::vector<Ref<NSString>> buttonTitles() const { return buttons_; }
    NSInteger cancelButtonIndex() const { return cancelButtonIndex_; }
    void setCancelButtonIndex(NSInteger index);
    NSInteger destructiveButtonIndex() const { return destructiveButtonIndex_; }
    void setDestructiveButtonIndex(NSInteger index);

    // Shown and not being dismissed.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    // A tap on a button; NO (and nothing happens) when the alert is not visible or has no such button.
    bool tapButtonAtIndex(NSInteger index);
    bool tapButtonWithTitle(const Ref<NSString>& title);
    // What a tap does: the handler, else nothing (subclasses tell their delegates).
    virtual void buttonTapped(NSInteger index);
    void setTapHandler(std::function<void(NSInteger)> handler) { tapHandler_ = std::move(handler); }

    // The box's frame and each button's, in the view's coordinates.
    CGRect boxRect() const;
    CGRect buttonRect(NSInteger index) const;
    void drawRect(CGRect rect) override;
    void touchesEnded(const Ref<NSSet>& touches, const Ref<UIEvent>& event) override;
    void touchesBegan(const Ref<NSSet>&, const Ref<UIEvent>&) override {}

protected:
    UIAlertContentView() = default;
    // Covers the window (or the view's window) and marks the alert visible; NO when already visible.
    bool showOver(const Ref<UIView>& view);
    // Takes the alert off screen.
    void hide();

    // The life of an alert view or action sheet: presenting tells will-present at once and did-present on
    // the run loop's next pass; a tapped button is reported, then the alert dismisses itself with that
    // index; dismissing tells will-dismiss at once, and takes the alert off screen and tells
    // did-dismiss on the next pass. Subclasses tell their delegates in the hooks. As the platform's
    // alerts do, a presented alert keeps itself alive until it has told did-dismiss.
    void presentOver(const Ref<UIView>& view);
    void dismissWithButtonIndex(NSInteger index);
    virtual void alertWillPresent() {}
    virtual void alertDidPresent() {}
    virtual void alertClickedButton(NSInteger) {}
    virtual void alertWillDismiss(NSInteger) {}
    virtual void alertDidDismiss(NSInteger) {}
    bool usesAlertLife_ = false;

private:
    // The title's and the message's layouts for the view's height, made once until the texts, the
    // buttons, the style or the height change. The box is no taller than the view (the screen before the
    // view is shown), so the texts get the lines left beside the buttons: the title up to half of them
    // when there is a message, the message the rest, each cut short with "..." past its lines. Only
    // those lines are laid out, however long the texts.
    struct TextLayouts {
        bool valid = false;
        CGFloat height = 0;
        UITextLayout title;
        UITextLayout message;
    };
    const TextLayouts& textLayouts() const;
    void textsChanged();
    CGFloat textHeight() const;

    Style style_ = Style::Alert;
    Ref<NSString> title_;
    Ref<NSString> message_;
    std::vector<Ref<NSString>> buttons_;
    NSInteger cancelButtonIndex_ = -1;
    NSInteger destructiveButtonIndex_ = -1;
    bool visible_ = false;
    std::function<void(NSInteger)> tapHandler_;
    Ref<UIAlertContentView> presentedSelf_;
    mutable TextLayouts textLayouts_;
};
