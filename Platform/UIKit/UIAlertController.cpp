/*
 * Builds alert controllers and their actions on UIAlertContentView. Actions are stored in actions_
 * and become buttons only once the view loads; loadView adds them again through addAction, so a
 * button's index equals its action's index. Taps reach buttonTapped through the content view's tap
 * handler. buttonTapped asks the presenter to dismiss the controller and runs the action's handler
 * when the dismissal completes.
 */
#include "Platform/UIKit/UIAlertController.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/UIKit/UIScreen.h"

K_DEFINE_CLASS(UIAlertAction)
K_DEFINE_CLASS(UIAlertController)

Ref<UIAlertAction> UIAlertAction::actionWithTitle(const Ref<NSString>& title, UIAlertActionStyle style,
                                                  Handler handler) {
    auto action = make<UIAlertAction>();
    action->title_ = title;
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

Ref<UIAlertController> UIAlertController::alertControllerWithTitle(const Ref<NSString>& title,
                                                                   const Ref<NSString>& message,
                                                                   UIAlertControllerStyle preferredStyle) {
    auto controller = make<UIAlertController>();
    controller->init();
    // preferredStyle_ must be set before the view loads because loadView reads it.
    // Over-full-screen presentation leaves the presenter's view below the dimmed content.
    controller->preferredStyle_ = preferredStyle;
    controller->setTitle(title);
    controller->message_ = message;
    controller->setModalPresentationStyle(UIModalPresentationOverFullScreen);
    return controller;
}

void UIAlertController::setTitle(const Ref<NSString>& title) {
    UIViewController::setTitle(title);
    // Before the view has loaded, only the stored title changes; loadView copies it later.
    if (contentView_) contentView_->setTitle(title);
}

void UIAlertController::setMessage(const Ref<NSString>& message) {
    message_ = message;
    if (contentView_) contentView_->setMessage(message);
}

void UIAlertController::addAction(const Ref<UIAlertAction>& action) {
    if (!action) return;
    actions_.push_back(action);
    // Before the view loads, the action is only stored. With several cancel-style actions, the
    // last one added becomes the cancel button.
    if (!contentView_) return;
    NSInteger index = contentView_->addButtonWithTitle(action->title());
    if (action->style() == UIAlertActionStyleCancel) contentView_->setCancelButtonIndex(index);
    if (action->style() == UIAlertActionStyleDestructive) contentView_->setDestructiveButtonIndex(index);
}

Ref<NSArray> UIAlertController::actions() const {
    return NSArray::arrayWithVector(std::vector<Id>(actions_.begin(), actions_.end()));
}

Ref<UIAlertContentView> UIAlertController::contentView() {
    // Calling view() forces loadView, so contentView_ is set.
    view();
    return contentView_;
}

void UIAlertController::loadView() {
    auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    contentView_ = UIAlertContentView::viewWithStyle(preferredStyle_ == UIAlertControllerStyleActionSheet
                                                         ? UIAlertContentView::Style::Sheet
                                                         : UIAlertContentView::Style::Alert);
    contentView_->setFrame(view->bounds());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView_->setTitle(title());
    contentView_->setMessage(message_);
    auto actions = actions_;
    // addAction pushes each action again, so clearing first prevents duplicates. Two actions
    // stored before loading end up as buttons 0 and 1, with actions_ holding the same two.
    actions_.clear();
    for (auto& action : actions) addAction(action);
    // The handler captures the controller weakly, so the content view it stores does not keep the
    // controller alive.
    Weak<UIAlertController> weak = weakSelf<UIAlertController>();
    contentView_->setTapHandler([weak](NSInteger index) {
        if (auto controller = weak.lock()) controller->buttonTapped(index);
    });
    view->addSubview(contentView_);
    setView(view);
}

void UIAlertController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The controller never calls presentOver, so visibility follows appearance here, and
    // tapButtonAtIndex refuses taps while visible_ is off.
    contentView_->setVisible(true);
}

void UIAlertController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    contentView_->setVisible(false);
}

void UIAlertController::buttonTapped(NSInteger index) {
    // Out-of-range indices, disabled actions and a controller that is not presented are all
    // ignored.
    if (index < 0 || size_t(index) >= actions_.size()) return;
    auto action = actions_[size_t(index)];
    if (!action->isEnabled()) return;
    auto presenter = presentingViewController();
    if (!presenter) return;
    // The handler runs only after the dismissal finishes. The captured action keeps it available
    // even if the controller is gone by then.
    presenter->dismissViewControllerAnimated(true, [action] {
        if (action->handler()) action->handler()(action);
    });
}
