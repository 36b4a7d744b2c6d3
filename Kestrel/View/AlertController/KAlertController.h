#pragma once
// The one object through which the library shows an alert or an action sheet: with the platform's alert
// controller when its class exists (NSClassFromString("UIAlertController")), otherwise with an action
// sheet (style 0) or an alert view (style 1) built from the same title, message and actions. A
// delegate, held without being owned, hears of presentation and dismissal and may take over the
// handling of the chosen action; without a delegate nothing is told and every action's own handler runs.
// A presented controller keeps itself alive until it has been dismissed, so its maker may let go of it
// after present(); once it is gone, nothing but its maker's references keep it.

#include <vector>

#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/UIKit/UIActionSheet.h"
#include "Platform/UIKit/UIAlertController.h"
#include "Platform/UIKit/UIAlertView.h"
#include "Platform/UIKit/UIBarButtonItem.h"

class KAlertController;

// The action is nil when the alert was dismissed in code.
class KAlertControllerDelegate {
public:
    virtual ~KAlertControllerDelegate() = default;
    virtual void alertControllerWillPresent(const Ref<KAlertController>& controller) = 0;
    virtual void alertControllerDidPresent(const Ref<KAlertController>& controller) = 0;
    virtual void alertControllerWillDismissWithAction(const Ref<KAlertController>& controller,
                                                      const Ref<KAlertAction>& action) = 0;
    virtual void alertControllerDidDismissWithAction(const Ref<KAlertController>& controller,
                                                     const Ref<KAlertAction>& action) = 0;
    virtual bool alertControllerCanHandleAction(const Ref<KAlertController>& controller,
                                                const Ref<KAlertAction>& action) = 0;
    virtual void alertControllerHandleAction(const Ref<KAlertController>& controller, const Ref<KAlertAction>& action) = 0;
};

// The numbering of the platform's alert controller styles.
enum KAlertControllerStyle : int32_t {
    KAlertControllerStyleActionSheet = 0,
    KAlertControllerStyleAlert = 1,
};

class KAlertController : public NSObject, public UIAlertViewDelegate, public UIActionSheetDelegate {
    K_CLASS(KAlertController, NSObject)
    static Ref<KAlertController> alertControllerWithTitle(const Ref<NSString>& title, const Ref<NSString>& message,
                                                          int32_t preferredStyle);
    void initWithTitle(const Ref<NSString>& title, const Ref<NSString>& message, int32_t preferredStyle);

    const Ref<NSString>& title() const { return title_; }
    void setTitle(const Ref<NSString>& title);
    const Ref<NSString>& message() const { return message_; }
    void setMessage(const Ref<NSString>& message);
    Ref<NSArray> actions() const { return actions_; }
    void addAction(const Ref<KAlertAction>& action);
    // The action at the index; nil when the index is negative or too large.
    Ref<KAlertAction> actionAtIndex(NSInteger index) const;

    Ref<UIViewController> parentViewController() const { return parentViewController_.lock(); }
    void setParentViewController(const Ref<UIViewController>& controller) { parentViewController_ = controller; }
    Ref<KAlertControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KAlertControllerDelegate>& delegate) { delegate_ = delegate; }
    // Stored only: native objects already made keep their style.
    int32_t prefrerredStyle() const { return prefrerredStyle_; }
    void setPrefrerredStyle(int32_t style) { prefrerredStyle_ = style; }

    // Applied when the platform alert controller is presented.
    NSUInteger popoverPresentationPermittedArrowDirections() const { return arrowDirections_; }
    void setPopoverPresentationPermittedArrowDirections(NSUInteger directions) { arrowDirections_ = directions; }
    Ref<UIBarButtonItem> popoverPresentationBarButtonItem() const { return barButtonItem_.lock(); }
    void setPopoverPresentationBarButtonItem(const Ref<UIBarButtonItem>& item) { barButtonItem_ = item; }
    Ref<UIView> popoverPresentationSourceView() const { return sourceView_.lock(); }
    void setPopoverPresentationSourceView(const Ref<UIView>& view) { sourceView_ = view; }
    CGRect popoverPresentationSourceRect() const { return sourceRect_; }
    void setPopoverPresentationSourceRect(CGRect rect) { sourceRect_ = rect; }

    // The native objects, each made on first request (the alert controller only when its class exists).
    Ref<UIAlertController> alertController();
    Ref<UIAlertView> alertView();
    Ref<UIActionSheet> actionSheet();

    bool isVisible();
    // Assertions "Already visible" / "Not currently visible", and the parent's.
    void present(bool animated);
    void dismiss(bool animated);

    void addInternalActionToAlertController(const Ref<KAlertAction>& action);
    void addInternalActionToActionSheet(const Ref<KAlertAction>& action);
    void addInternalActionToAlertView(const Ref<KAlertAction>& action);
    void willPresent();
    void didPresent();
    void handleAction(const Ref<KAlertAction>& action);
    // handleAction, then didDismissWithAction, which also runs when the handling raises.
    void handleActionThenDidDismiss(const Ref<KAlertAction>& action);
    void willDismissWithAction(const Ref<KAlertAction>& action);
    void didDismissWithAction(const Ref<KAlertAction>& action);

    // The older alerts' delegate methods.
    void willPresentAlertView(const Ref<UIAlertView>& alertView) override;
    void didPresentAlertView(const Ref<UIAlertView>& alertView) override;
    void alertViewWillDismissWithButtonIndex(const Ref<UIAlertView>& alertView, NSInteger buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(const Ref<UIAlertView>& alertView, NSInteger buttonIndex) override;
    void willPresentActionSheet(const Ref<UIActionSheet>& actionSheet) override;
    void didPresentActionSheet(const Ref<UIActionSheet>& actionSheet) override;
    void actionSheetWillDismissWithButtonIndex(const Ref<UIActionSheet>& actionSheet, NSInteger buttonIndex) override;
    void actionSheetDidDismissWithButtonIndex(const Ref<UIActionSheet>& actionSheet, NSInteger buttonIndex) override;

protected:
    KAlertController() = default;

private:
    void checkParent() const;

    Ref<NSString> title_;
    Ref<NSString> message_;
    Ref<NSMutableArray> actions_ = NSMutableArray::array();
    Weak<UIViewController> parentViewController_;
    Weak<KAlertControllerDelegate> delegate_;
    Ref<UIAlertView> alertView_;
    Ref<UIActionSheet> actionSheet_;
    Ref<UIAlertController> alertController_;
    int32_t prefrerredStyle_ = KAlertControllerStyleAlert;
    NSUInteger arrowDirections_ = 0;
    Weak<UIBarButtonItem> barButtonItem_;
    Weak<UIView> sourceView_;
    CGRect sourceRect_ = CGRectZero;
    // Set from present() until the did-dismiss report.
    Ref<KAlertController> presentedSelf_;
};
