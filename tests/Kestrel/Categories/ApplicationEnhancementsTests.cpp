/*
 * Exercises the application helpers that quit the app, open a URL and then quit, and correct
 * status-bar and screen geometry for orientation. The fixture swaps the shared application's
 * URL-opening and exit hooks for recorders, and installs a delegate and a will-terminate observer.
 * All of them append to one steps vector, so each test checks both which steps happened and in
 * what order. Time moves only through advance(), so a delayed exit can be checked before and after
 * it fires.
 */
#include <gtest/gtest.h>

#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Categories/UIScreen+KUIScreenEnhancements.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/UITestCase.h"

namespace {

// Records the delegate's will-terminate callback as "delegate" in a vector it holds by reference
// and does not own.
class ApplicationEventRecorder : public UIApplicationDelegate {
public:
    explicit ApplicationEventRecorder(std::vector<std::string>& steps) : steps_(steps) {}
    void applicationWillTerminate(const Ref<UIApplication>&) override { steps_.push_back("delegate"); }

private:
    std::vector<std::string>& steps_;
};

class ApplicationEnhancements : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        app = UIApplication::sharedApplication();
        // The hook reports the URL as opened by returning true, and records it without exiting, so
        // the test can see whether the helper goes on to quit.
        app->setOpenURLHook([this](const Ref<NSURL>& url) {
            steps.push_back("open " + url->absoluteString()->utf8());
            return true;
        });
        // Records the exit status instead of ending the process, so the test keeps running after a
        // quit.
        app->setExitHook([this](int status) { steps.push_back("exit " + std::to_string(status)); });
        app->setDelegate(delegate);
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            UIApplicationWillTerminateNotification, nullptr, [this](const Ref<NSNotification>& note) {
                // Tells notifications posted with this application as their object apart from
                // those from any other sender.
                steps.push_back(note->object() == app ? "notification" : "notification from elsewhere");
            });
    }
    // Declared before delegate so that the vector already exists when the recorder binds its
    // reference to it.
    std::vector<std::string> steps;
    std::shared_ptr<ApplicationEventRecorder> delegate = std::make_shared<ApplicationEventRecorder>(steps);
    Ref<UIApplication> app;
    Id observer;
};

TEST_F(ApplicationEnhancements, OpeningAURLThenQuittingSkipsTheWillTerminateSteps) {
    auto url = NSURL::URLWithString(ns("https://example.com/update"));
    // With false the URL is opened and no exit follows, even a full second later.
    openURLQuitApplication(app, url, false);
    advance(1);
    EXPECT_EQ(steps, std::vector<std::string>{"open https://example.com/update"});

    steps.clear();
    // With true the exit is delayed: there is none at 0.05 s and there is one by 0.11 s. On this
    // path the delegate and the notification never appear.
    openURLQuitApplication(app, url, true);
    advance(0.05);
    EXPECT_EQ(steps, std::vector<std::string>{"open https://example.com/update"});
    advance(0.06);
    EXPECT_EQ(steps, (std::vector<std::string>{"open https://example.com/update", "exit 0"}));
}

TEST_F(ApplicationEnhancements, QuittingTellsTheDelegateAndTheCentreFirst) {
    // Without animation, all three steps happen before the call returns: delegate, then
    // notification, then exit.
    quitApplication(app, false);
    EXPECT_EQ(steps, (std::vector<std::string>{"delegate", "notification", "exit 0"}));
    steps.clear();
    quitApplication(app, true);  // no window to shrink: ends at once
    EXPECT_EQ(steps, (std::vector<std::string>{"delegate", "notification", "exit 0"}));
}

TEST_F(ApplicationEnhancements, AnimatedQuittingShrinksTheFirstWindowUnderASnapshotFirst) {
    auto window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::redColor());
    window->makeKeyAndVisible();
    // With a visible window, the animated quit stops after the delegate and the notification, and
    // the exit waits for the shrink to finish.
    quitApplication(app, true);
    EXPECT_EQ(steps, (std::vector<std::string>{"delegate", "notification"}));

    // The snapshot is the window's last subview. It is sized to the window and resizes with it, so
    // the shrinking window shows its captured contents.
    auto snapshot = as<UIImageView>(window->subviews().back());
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->image()->size(), window->bounds().size);
    EXPECT_EQ(snapshot->image()->CGImage()->pixelAt(1, 1), 0xFF0000FFu);
    EXPECT_EQ(snapshot->autoresizingMask(), NSUInteger(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight));
    // The model transform is already the final 1% scale, while the animation stored under
    // "transform" runs for 0.5 s.
    EXPECT_EQ(window->transform(), CGAffineTransformMakeScale(0.01f, 0.01f));
    auto shrinking = window->layer()->animationForKey(ns("transform"));
    ASSERT_NE(shrinking, nullptr);
    EXPECT_EQ(shrinking->duration(), 0.5);

    // At 0.49 s there is still no exit; at 0.51 s the exit is the last step.
    advance(0.49);
    EXPECT_EQ(steps.size(), 2u);
    advance(0.02);
    EXPECT_EQ(steps.back(), "exit 0");
}

TEST_F(ApplicationEnhancements, StatusBarAndScreenGeometryFollowTheOrientation) {
    auto screen = UIScreen::mainScreen();
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);
    // In portrait the status bar is 320x20 at the top, and the application frame is the 568-point
    // screen less that bar: y 20, height 548.
    EXPECT_EQ(statusBarFrameCorrectedForOrientation(app), CGRectMake(0, 0, 320, 20));
    EXPECT_EQ(boundsCorrectedForOrientation(screen), CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(applicationFrameCorrectedForOrientation(screen), CGRectMake(0, 20, 320, 548));

    for (auto landscape : {UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationLandscapeRight}) {
        app->changeStatusBarOrientation(landscape, 0);
        // In landscape the status-bar frame is given unrotated, 20 wide and 480 tall. The
        // corrected frame swaps it to 480x20, the bounds become 568x320, and the application frame
        // becomes 548x320 at y 20.
        app->changeStatusBarFrame(CGRectMake(0, 0, 20, 480));
        EXPECT_EQ(statusBarFrameCorrectedForOrientation(app), CGRectMake(0, 0, 480, 20));
        EXPECT_EQ(boundsCorrectedForOrientation(screen), CGRectMake(0, 0, 568, 320));
        EXPECT_EQ(applicationFrameCorrectedForOrientation(screen), CGRectMake(0, 20, 548, 320));
    }
    // Upside-down portrait keeps the unswapped 320x568 bounds.
    app->changeStatusBarOrientation(UIInterfaceOrientationPortraitUpsideDown, 0);
    EXPECT_EQ(boundsCorrectedForOrientation(screen), CGRectMake(0, 0, 320, 568));
}

}  // namespace
