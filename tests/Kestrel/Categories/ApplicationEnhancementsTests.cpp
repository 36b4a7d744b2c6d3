#include <gtest/gtest.h>

#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "support/VirtualTime.h"

namespace {

class Recorder : public UIApplicationDelegate {
public:
    explicit Recorder(std::vector<std::string>& steps) : steps_(steps) {}
    void applicationWillTerminate(const Ref<UIApplication>&) override { steps_.push_back("delegate"); }

private:
    std::vector<std::string>& steps_;
};

class ApplicationQuitting : public VirtualTimeTest {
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

TEST_F(ApplicationQuitting, OpeningAURLThenQuittingSkipsTheWillTerminateSteps) {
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

TEST_F(ApplicationQuitting, QuittingTellsTheDelegateAndTheCentreFirst) {
    quitApplication(app, false);
    EXPECT_EQ(steps, (std::vector<std::string>{"delegate", "notification", "exit 0"}));
    steps.clear();
    quitApplication(app, true);  // no window to shrink: ends at once
    EXPECT_EQ(steps, (std::vector<std::string>{"delegate", "notification", "exit 0"}));
}

}  // namespace
