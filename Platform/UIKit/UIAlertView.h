#pragma once
// The older alert: a title, a message and buttons in the middle of the window, with a delegate told of
// its presentation, the button tapped and its dismissal.

#include "Platform/UIKit/UIAlertContentView.h"

class UIAlertView;

enum UIAlertViewStyle : NSInteger {
    UIAlertViewStyleDefault = 0,
    UIAlertViewStyleSecureTextInput = 1,
    UIAlertViewStylePlainTextInput = 2,
    UIAlertViewStyleLoginAndPasswordInput = 3,
};

// Every method is optional.
class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(const Ref<UIAlertView>& alertView, NSInteger buttonIndex);
    virtual void alertViewCancel(const Ref<UIAlertView>& alertView);
    virtual void willPresentAlertView(const Ref<UIAlertView>& alertView);
    virtual void didPresentAlertView(const Ref<UIAlertView>& alertView);
    virtual void alertViewWillDismissWithButtonIndex(const Ref<UIAlertView>& alertView, NSInteger buttonIndex);
    virtual void alertViewDidDismissWithButtonIndex(const Ref<UIAlertView>& alertView, NSInteger buttonIndex);
    virtual bool alertViewShouldEnableFirstOtherButton(const Ref<UIAlertView>& alertView);
};

class UIAlertView : public UIAlertContentView {
    K_CLASS(UIAlertView, UIAlertContentView)
    // A cancel button (when given) first, then the others.
    static Ref<UIAlertView> alertViewWithTitle(const Ref<NSString>& title, const Ref<NSString>& message,
                                               const Weak<UIAlertViewDelegate>& delegate,
                                               const Ref<NSString>& cancelButtonTitle,
                                               const std::vector<Ref<NSString>>& otherButtonTitles = {});
    void initWithTitle(const Ref<NSString>& title, const Ref<NSString>& message,
                       const Weak<UIAlertViewDelegate>& delegate, const Ref<NSString>& cancelButtonTitle,
                       const std::vector<Ref<NSString>>& otherButtonTitles);

    Ref<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UIAlertViewDelegate>& delegate) { delegate_ = delegate; }
    NSInteger firstOtherButtonIndex() const;
    UIAlertViewStyle alertViewStyle() const { return alertViewStyle_; }
    void setAlertViewStyle(UIAlertViewStyle style) { alertViewStyle_ = style; }

    // Shows the alert over the key window.
    void show();
    // Dismisses in code: no button is reported as tapped.
    void dismissWithClickedButtonIndex(NSInteger buttonIndex, bool animated);

protected:
    UIAlertView() = default;
    void alertWillPresent() override;
    void alertDidPresent() override;
    void alertClickedButton(NSInteger index) override;
    void alertWillDismiss(NSInteger index) override;
    void alertDidDismiss(NSInteger index) override;

private:
    Weak<UIAlertViewDelegate> delegate_;
    UIAlertViewStyle alertViewStyle_ = UIAlertViewStyleDefault;
};
