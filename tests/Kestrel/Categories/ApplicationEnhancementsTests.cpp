#include <gtest/gtest.h>

#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Categories/UIScreen+KUIScreenEnhancements.h"
#include "support/VirtualTime.h"

namespace {

class Recorder : public UIApplicationDelegate {
public:
    explicit Recorder(std::vector<std::string>& steps) : steps_(steps) {}
    void applicationWillTerminate(const Ref<UIApplication>&) override { steps_.push_back("delegate"); }

private:
    std::vector<std::string>& steps_;
};

class ApplicationEnhancements : public VirtualTimeTest {
protected:
    void SetUp() override {
        VirtualTimeTest::SetUp();
        UIApplication::resetSharedApplication();
        app = UIApplication::sharedApplication();
        app->setOpenURLHook([this](const Ref<NSURL>& url) {
            steps.push_back("open " + url->absoluteString()->utf8());
            return true;
        });
        app->setExitHook([this](int status) { steps.push_back("exit " + std::to_string(status)); });
        app->setDelegate(delegate);
        observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            UIApplicationWillTerminateNotification, nullptr, [this](const Ref<NSNotification>& note) {
                steps.push_back(note->object() == app ? "notification" : "notification from elsewhere");
            });
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        UIApplication::resetSharedApplication();
        VirtualTimeTest::TearDown();
    }
    std::vector<std::string> steps;
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>(steps);
    Ref<UIApplication> app;
    Id observer;
};

TEST_F(ApplicationEnhancements, OpeningAURLThenQuittingSkipsTheWillTerminateSteps) {
    auto url = NSURL::URLWithString(ns("https://example.com/update"));
    openURLQuitApplication(app, url, false);
    advance(1);
    EXPECT_EQ(steps, std::vector<std::string>{"open https://example.com/update"});

    steps.clear();
    openURLQuitApplication(app, url, true);
    advance(0.05);
    EXPECT_EQ(steps, std::vector<std::string>{"open https://example.com/update"});
    advance(0.06);
    EXPECT_EQ(steps, (std::vector<std::string>{"open https://example.com/update", "exit 0"}));
}

TEST_F(ApplicationEnhancements, QuittingTellsTheDelegateAndTheCentreFirst) {
    quitApplication(app, false);
    EXPECT_EQ(steps, (std::vector<std::string>{"delegate", "notification", "exit 0"}));
    steps.clear();
    quitApplication(app, true);  // no window to shrink: ends at once
    EXPECT_EQ(steps, (std::vector<std::string>{"delegate", "notification", "exit 0"}));
}

TEST_F(ApplicationEnhancements, StatusBarAndScreenGeometryFollowTheOrientation) {
    UIScreen::resetMainScreen();
    auto screen = UIScreen::mainScreen();
    EXPECT_EQ(app->statusBarOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_EQ(statusBarFrameCorrectedForOrientation(app), CGRectMake(0, 0, 320, 20));
    EXPECT_EQ(boundsCorrectedForOrientation(screen), CGRectMake(0, 0, 320, 568));
    EXPECT_EQ(applicationFrameCorrectedForOrientation(screen), CGRectMake(0, 20, 320, 548));

    for (auto landscape : {UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationLandscapeRight}) {
        app->changeStatusBarOrientation(landscape, 0);
        app->changeStatusBarFrame(CGRectMake(0, 0, 20, 480));
        EXPECT_EQ(statusBarFrameCorrectedForOrientation(app), CGRectMake(0, 0, 480, 20));
        EXPECT_EQ(boundsCorrectedForOrientation(screen), CGRectMake(0, 0, 568, 320));
        EXPECT_EQ(applicationFrameCorrectedForOrientation(screen), CGRectMake(0, 20, 548, 320));
    }
    app->changeStatusBarOrientation(UIInterfaceOrientationPortraitUpsideDown, 0);
    EXPECT_EQ(boundsCorrectedForOrientation(screen), CGRectMake(0, 0, 320, 568));
}

}  // namespace
