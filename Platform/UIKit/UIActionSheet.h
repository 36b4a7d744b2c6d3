#pragma once
// The older action sheet: buttons at the bottom of the window, one of them possibly destructive, with a
// delegate told of its presentation, the button tapped and its dismissal.

#include "Platform/UIKit/UIAlertContentView.h"

class UIActionSheet;
class UIBarButtonItem;

enum UIActionSheetStyle : NSInteger {
    UIActionSheetStyleAutomatic = -1,
    UIActionSheetStyleDefault = 0,
    UIActionSheetStyleBlackTranslucent = 2,
    UIActionSheetStyleBlackOpaque = 1,
};

// Every method is optional.
class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(const Ref<UIActionSheet>& actionSheet, NSInteger buttonIndex);
    virtual void actionSheetCancel(const Ref<UIActionSheet>& actionSheet);
    virtual void willPresentActionSheet(const Ref<UIActionSheet>& actionSheet);
    virtual void didPresentActionSheet(const Ref<UIActionSheet>& actionSheet);
    virtual void actionSheetWillDismissWithButtonIndex(const Ref<UIActionSheet>& actionSheet, NSInteger buttonIndex);
    virtual void actionSheetDidDismissWithButtonIndex(const Ref<UIActionSheet>& actionSheet, NSInteger buttonIndex);
};

class UIActionSheet : public UIAlertContentView {
    K_CLASS(UIActionSheet, UIAlertContentView)
    // The destructive button first, then the others, then the cancel button, each when given.
    static Ref<UIActionSheet> actionSheetWithTitle(const Ref<NSString>& title,
                                                   const Weak<UIActionSheetDelegate>& delegate,
                                                   const Ref<NSString>& cancelButtonTitle,
                                                   const Ref<NSString>& destructiveButtonTitle,
                                                   const std::vector<Ref<NSString>>& otherButtonTitles = {});
    void initWithTitle(const Ref<NSString>& title, const Weak<UIActionSheetDelegate>& delegate,
                       const Ref<NSString>& cancelButtonTitle, const Ref<NSString>& destructiveButtonTitle,
                       const std::vector<Ref<NSString>>& otherButtonTitles);

    Ref<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UIActionSheetDelegate>& delegate) { delegate_ = delegate; }
    NSInteger firstOtherButtonIndex() const;
    UIActionSheetStyle actionSheetStyle() const { return actionSheetStyle_; }
    void setActionSheetStyle(UIActionSheetStyle style) { actionSheetStyle_ = style; }

    // Each shows the sheet at the bottom of the window of the view (or of the key window).
    void showInView(const Ref<UIView>& view);
    void showFromToolbar(const Ref<UIView>& toolbar) { showInView(toolbar); }
    void showFromTabBar(const Ref<UIView>& tabBar) { showInView(tabBar); }
    void showFromBarButtonItem(const Ref<UIBarButtonItem>& item, bool animated);
    void showFromRect(CGRect rect, const Ref<UIView>& view, bool animated);
    // Dismisses in code: no button is reported as tapped.
    void dismissWithClickedButtonIndex(NSInteger buttonIndex, bool animated);

protected:
    UIActionSheet() = default;
    void alertWillPresent() override;
    void alertDidPresent() override;
    void alertClickedButton(NSInteger index) override;
    void alertWillDismiss(NSInteger index) override;
    void alertDidDismiss(NSInteger index) override;

private:
    Weak<UIActionSheetDelegate> delegate_;
    UIActionSheetStyle actionSheetStyle_ = UIActionSheetStyleAutomatic;
};
