#pragma once
// Windows: the roots of view trees. A window holds its root view controller, becomes the application's
// key window, receives touches from outside (a test or the headless driver), hit-tests them to a view
// and delivers them through the responder chain, unless the application ignores interaction. Alerts
// and action sheets show in the window's list of visible alerts. Any window renders to a PNG file.

#include <vector>

#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIView.h"

class UIAlertContentView;
class UIImage;
class UIViewController;

typedef CGFloat UIWindowLevel;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;

class UIWindow : public UIView {
    K_CLASS(UIWindow, UIView)
    static Ref<UIWindow> windowWithFrame(CGRect frame);
    ~UIWindow() override;

    // Also registers the window with the application; a new window is hidden.
    void initWithFrame(CGRect frame) override;

    Ref<UIViewController> rootViewController() const { return rootViewController_; }
    void setRootViewController(const Ref<UIViewController>& controller);
    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    UIWindowLevel windowLevel() const { return windowLevel_; }
    void setWindowLevel(UIWindowLevel level) { windowLevel_ = level; }
    // Showing a window makes its root view controller's view appear.
    void setHidden(bool hidden) override;

    // Delivers an event: touches to the views they began in, motion events to the first responder (the
    // window when there is none).
    virtual void sendEvent(const Ref<UIEvent>& event);
    // Touch input in window coordinates. A touch that begins while the application ignores interaction
    // is dropped (beginTouch answers nil); the other calls accept nil.
    Ref<UITouch> beginTouch(CGPoint point);
    void moveTouch(const Ref<UITouch>& touch, CGPoint point);
    void endTouch(const Ref<UITouch>& touch, CGPoint point);
    void cancelTouch(const Ref<UITouch>& touch);
    // A touch that begins and ends at the point; answers whether it was delivered.
    bool tap(CGPoint point);
    // A shake of the device, as a motion event.
    void shake();

    // The alerts and action sheets shown in the window, oldest first.
    std::vector<Ref<UIAlertContentView>> visibleAlerts() const;
    Ref<UIAlertContentView> topAlert() const;

    Ref<UIResponder> nextResponder() const override;
    // Lays the window's views out on the run loop's next pass.
    void scheduleLayout();

protected:
    UIWindow() = default;

private:
    void deliverTouches(const Ref<UIEvent>& event, UITouchPhase phase);

    Ref<UIViewController> rootViewController_;
    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
    bool layoutScheduled_ = false;
};

// Renders a view (a window included) and everything in it, with the presentation values of the moment,
// into an image at the scale (the main screen's for 0), or into a PNG file. Answers NO when the file
// cannot be written.
Ref<UIImage> UIViewRenderImage(const Ref<UIView>& view, CGFloat scale = 0);
bool UIViewRenderToPNGFile(const Ref<UIView>& view, const Ref<NSString>& path, CGFloat scale = 0);
