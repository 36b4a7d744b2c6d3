#pragma once
// What the two picker panels share (KPickerViewModalViewController, KDatePickerModalView): a root view
// R over the application frame holding a dimmed background, a transparent button over it that
// cancels, a picker on R's bottom edge and a toolbar of "Cancel" and "Done" above it. Presenting adds R
// to the key window and slides the bars up from just below the bottom edge while the background fades
// in; dismissing does the reverse and takes R out of the window. Each step is posted on the panel's own
// centre. Taps on the background, "Cancel" and "Done" count only while the panel is presented, so a
// second tap during a slide does nothing.

#include "Platform/UIKit/UIView.h"

class KPickerModalPanel : public UIViewAnimationDelegate {
public:
    // The panel's notification names, in its own words.
    struct Names {
        Ref<NSString> willPresent, didPresent, willDismiss, didDismiss, didCancel, done;
    };

    // Unlike the platform's, the panel does not check that it is dismissed before presenting or
    // presented before dismissing: each call moves the bars by their height again.
    void present(bool animated);
    void presentAnimationWillStart();
    void presentAnimationDidStop();
    void dismiss(bool animated);
    void dismissAnimationWillStart();
    void dismissAnimationDidStop();
    void handleBackgroundViewButtonTouched(const Id& sender);
    void toolbarCancelBarButtonItemTouched(const Id& sender);
    void toolbarDoneBarButtonItemTouched(const Id& sender);

    // Made on first use.
    virtual const Ref<UIToolbar>& toolbar() = 0;

protected:
    // The background view: R's size, black at 0.9 alpha, itself transparent while not presented.
    const Ref<UIView>& backgroundView();
    // The toolbar as both panels make it first: the application frame's width, 44 high.
    static Ref<UIToolbar> makeToolbar();
    // "Cancel", the space, "Done", sending their selectors to the target.
    static Ref<NSArray> makeToolbarItems(const Id& target, const Ref<UIBarButtonItem>& space);
    // Puts the background, its button, the picker and the toolbar into R, then parks the bars below
    // R's bottom edge and makes the background transparent.
    void layOutPanel(const Ref<UIView>& root, const Id& target);

    // R (loaded first), the picker as a view, the lock on it during slides, the names, the centre if
    // someone has asked for it, and the panel as an object.
    virtual Ref<UIView> panelRootView() = 0;
    virtual Ref<UIView> panelPickerView() = 0;
    virtual void setPickerLocked(bool locked) = 0;
    virtual const Names& panelNames() const = 0;
    virtual Ref<NSNotificationCenter> panelNotificationCenter() const = 0;
    virtual Id panelObject() = 0;

    // Enters the panel's selectors (the animation hooks and the three handlers) in the table of a panel
    // class, which must derive from this one.
    static void registerPanelMethods(const Class& panelClass);

private:
    enum class State { dismissed, presenting, presented, dismissing };
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo);
    void postAnimated(const Ref<NSString>& name, bool animated);
    // The height of the toolbar and the picker together.
    CGFloat barsHeight();
    void moveBars(CGFloat dy);
    void beginSlide(const char* willStart, const char* didStop);
    // A tap that counts: only while presented.
    bool takesTaps() const { return state_ == State::presented; }
    bool isSliding() const { return state_ == State::presenting || state_ == State::dismissing; }

    Ref<UIView> backgroundView_;
    State state_ = State::dismissed;
};
