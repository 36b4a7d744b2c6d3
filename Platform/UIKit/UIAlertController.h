#pragma once
// The platform's alert controller: a view controller presented over the presenter (which stays on
// screen) that shows a title, a message and one button per action. Tapping a button dismisses the
// controller and then runs the action's handler.

#include <functional>
#include <vector>

#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIViewController.h"

class UIAlertAction;

enum UIAlertActionStyle : NSInteger {
    UIAlertActionStyleDefault = 0,
    UIAlertActionStyleCancel = 1,
    UIAlertActionStyleDestructive = 2,
};

enum UIAlertControllerStyle : NSInteger {
    UIAlertControllerStyleActionSheet = 0,
    UIAlertControllerStyleAlert = 1,
};

class UIAlertAction : public NSObject {
    K_CLASS(UIAlertAction, NSObject)
    using Handler = std::function<void(const Ref<UIAlertAction>& action)>;
    static Ref<UIAlertAction> actionWithTitle(const Ref<NSString>& title, UIAlertActionStyle style, Handler handler);

    const Ref<NSString>& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const Handler& handler() const { return handler_; }

protected:
    UIAlertAction() = default;

private:
    Ref<NSString> title_;
    UIAlertActionStyle style_ = UIAlertActionStyleDefault;
    bool enabled_ = true;
    Handler handler_;
};

class UIAlertController : public UIViewController {
    K_CLASS(UIAlertController, UIViewController)
    static Ref<UIAlertController> alertControllerWithTitle(const Ref<NSString>& title, const Ref<NSString>& message,
                                                           UIAlertControllerStyle preferredStyle);

    const Ref<NSString>& message() const { return message_; }
    void setMessage(const Ref<NSString>& message);
    void setTitle(const Ref<NSString>& title) override;
    UIAlertControllerStyle preferredStyle() const { return preferredStyle_; }
    void addAction(const Ref<UIAlertAction>& action);
    Ref<NSArray> actions() const;
    // The view showing title, message and buttons (made with the controller's view).
    Ref<UIAlertContentView> contentView();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    UIAlertController() = default;

private:
    void buttonTapped(NSInteger index);

    Ref<NSString> message_;
    UIAlertControllerStyle preferredStyle_ = UIAlertControllerStyleAlert;
    std::vector<Ref<UIAlertAction>> actions_;
    Ref<UIAlertContentView> contentView_;
};
