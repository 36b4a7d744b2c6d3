/*
 * Tests a screen controller with a top and a bottom advert area: on appearing it asks the advert
 * manager for its location's banners, slides each loaded banner in, and shrinks its content view
 * to the space left. The fixture starts a framework context whose advert manager is configured to
 * fetch the plan from a local AppServer, counts every announcement that a plan request finished,
 * and builds a TestScreen inside a full-screen window. Tests either let the screen's first
 * appearance start the request or hand the manager a plan directly through
 * handleAdvertsRequestResponse. They then drive the load events and the animation clock with
 * advance. Location keys are "mainUI." plus the screen's advertLocation plus ".top" or ".bottom".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/Advert/TestAdverts.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// A screen of the voice-record location unless told otherwise.
class TestScreen : public KAFViewTopAndBottomAdvertsViewController {
    // advertLocation returns the mutable field, so a test can point the screen at another location
    // before it appears, as the "result" test does.
    K_CLASS(TestScreen, KAFViewTopAndBottomAdvertsViewController)
    Ref<NSString> advertLocation() override { return location; }
    Ref<NSString> location = ns("voiceRecord");

  protected:
    // Protected: instances come from make<TestScreen>() and must then be initialised with
    // initWithNibName.
    TestScreen() = default;
};
K_DEFINE_CLASS(TestScreen)

// Bare, without advertLocation.
class NamelessScreen : public KAFViewTopAndBottomAdvertsViewController {
    // With no advertLocation override, the base's abstract method is the one called when the
    // screen looks up its adverts.
    K_CLASS(NamelessScreen, KAFViewTopAndBottomAdvertsViewController)

  protected:
    NamelessScreen() = default;
};
K_DEFINE_CLASS(NamelessScreen)

class TopAndBottomAdvertsTest : public NetworkFrameworkTest {
  protected:
    void SetUp() override {
        NetworkFrameworkTest::SetUp();
        registerTestAdvertKinds();
        // Both components are enabled before start(), since the settings below are written under
        // the context's keys before the context exists.
        enable("log");
        enable("advertManager");
        set("KAF.context.components.advertManager.advertsRequest",
            nsdict({{"enabled", true},
                    {"makeAutomatically", false},
                    {"HTTPRequest",
                     nsdict({{"URL", server.urlText("/adverts/plan")}, {"timeOutSeconds", 5}})}}));
        set("KAF.context.components.advertManager.modalAdverts", nsdict({{"showAutomatically", false}}));
        // With makeAutomatically false the manager does not request the plan on start; the first
        // test sees the request only after the screen appears.
        context = start();
        manager = context->advertManager();
        ASSERT_TRUE(manager);
        // Counts KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification from this manager
        // only; the dictionary at the end of the fixture serves as the observer token.
        context->notificationCenter()->addObserver(
            observer, [this](const Ref<NSNotification>&) { ++plansAnnounced; },
            KAFAdvertManagerAdvertsRequestDidFinishLoadingNotification, manager);
        screen = make<TestScreen>();
        screen->initWithNibName(nullptr, nullptr);
        // The white background is what the render test expects to see between the two banners.
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->setBackgroundColor(UIColor::whiteColor());
    }

    // Shows the screen in a navigation controller without a bar, so that its view takes the window.
    void show() {
        // The navigation controller becomes the screen's containing controller, which the first
        // test checks on its banner.
        navigation = UINavigationController::controllerWithRootViewController(screen);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }
    Ref<KViewAdvert> advertAt(const char* location) {
        // Looks the advert up by its full location key with no containing controller.
        return as<KViewAdvert>(manager->advertForLocationContainingViewController(ns(location), nullptr));
    }
    // Expected frames are written from these, so the tests hold on any screen size.
    CGFloat width() const { return screen->view()->frame().size.width; }
    CGFloat height() const { return screen->view()->frame().size.height; }

    AppServer server;
    Ref<KAFContext> context;
    Ref<KAFAdvertManager> manager;
    Ref<TestScreen> screen;
    Ref<UINavigationController> navigation;
    Ref<UIWindow> window;
    int plansAnnounced = 0;
    Id observer = NSMutableDictionary::dictionary();
};

// The plan asks for a 320 by 50 banner at the top, so before loading its area sits at (0, -50,
// width, 50) and after the half-second slide at (0, 0, width, 50), with the content view at (0,
// 50, width, height - 50).
TEST_F(TopAndBottomAdvertsTest, TheFirstAppearanceAsksForThePlanAndALoadedBannerSlidesIn) {
    server.writeFile("adverts/plan.json",
                     R"({"mainUI.voiceRecord.top": {"type": "KAdvertTypeTestBanner",
                                                    "advert": {"advertViewSize": "{320, 50}"}}})");
    show();
    // The first appearance has started the plan request.
    ASSERT_TRUE(manager->advertsRequest());
    // While the request is pending, the content view still takes the whole bounds.
    EXPECT_EQ(screen->contentView()->frame(), screen->view()->bounds());
    // Spins until the server's answer has been handled and the request is gone.
    ASSERT_TRUE(AppServer::runUntil([&] { return !manager->advertsRequest(); }));
    Ref<KViewAdvert> top = screen->topAdvert();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->containingViewController(), navigation);
    // Placed just above the top edge, hidden until it has loaded.
    EXPECT_TRUE(screen->topAdvertView()->isHidden());
    EXPECT_EQ(screen->topAdvertView()->frame(), CGRectMake(0, -50, width(), 50));
    EXPECT_EQ(top->view()->superview(), screen->topAdvertView());
    EXPECT_EQ(screen->contentView()->frame(), screen->view()->bounds());

    top->didFinishLoading();
    EXPECT_FALSE(screen->topAdvertView()->isHidden());
    // A quarter second in, the presentation layer is between the start and end positions, so the
    // move is animated rather than immediate.
    advance(0.25);
    CGFloat halfway = screen->topAdvertView()->layer()->presentationLayer()->frame().origin.y;
    EXPECT_GT(halfway, -50);
    EXPECT_LT(halfway, 0);
    advance(0.25);
    EXPECT_EQ(screen->topAdvertView()->frame(), CGRectMake(0, 0, width(), 50));
    EXPECT_EQ(screen->contentView()->frame(), CGRectMake(0, 50, width(), height() - 50));
    EXPECT_TRUE(screen->bottomAdvertView()->isHidden());
    // Without a bottom advert, its area is hidden and has no height.
    EXPECT_EQ(screen->bottomAdvertView()->frame().size.height, 0);

    // Back to the screen with its banner in place: no new request.
    EXPECT_EQ(plansAnnounced, 1);
    auto other = make<UIViewController>();
    other->initWithNibName(nullptr, nullptr);
    // Pushing and popping without animation makes the screen appear again; with its banner already
    // in place it starts no second request.
    navigation->pushViewController(other, false);
    navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(top->view()->window());
    EXPECT_EQ(plansAnnounced, 1);
}

// Both banners have finished loading before the screen exists, so on appearing neither area waits
// in the hidden state.
TEST_F(TopAndBottomAdvertsTest, BannersLoadedBeforeThePlanIsAnnouncedShowAtOnce) {
    manager->handleAdvertsRequestResponse(
        nsdict({{"mainUI.voiceRecord.top", bannerDescription("0xFF0000FF", "top", 50)},
                {"mainUI.voiceRecord.bottom", bannerDescription("0x0000FFFF", "bottom", 40)}}));
    advertAt("mainUI.voiceRecord.top")->didFinishLoading();
    advertAt("mainUI.voiceRecord.bottom")->didFinishLoading();
    show();
    EXPECT_FALSE(screen->topAdvertView()->isHidden());
    EXPECT_FALSE(screen->bottomAdvertView()->isHidden());
    advance(0.5);
    EXPECT_EQ(screen->topAdvertView()->frame(), CGRectMake(0, 0, width(), 50));
    // The bottom banner is 40 high, so it starts at height - 40, and the content view loses 50 +
    // 40 = 90.
    EXPECT_EQ(screen->bottomAdvertView()->frame(), CGRectMake(0, height() - 40, width(), 40));
    EXPECT_EQ(screen->contentView()->frame(), CGRectMake(0, 50, width(), height() - 90));
}

// A banner that fails keeps its area hidden; an advert of the wrong kind is not placed at all.
TEST_F(TopAndBottomAdvertsTest, FailedBannersAndModalAdvertsTakeNoSpace) {
    manager->handleAdvertsRequestResponse(
        nsdict({{"mainUI.voiceRecord.top", bannerDescription("0xFF0000FF", "top")},
                {"mainUI.voiceRecord.bottom", interstitialDescription(0)}}));
    show();
    Ref<KViewAdvert> top = screen->topAdvert();
    ASSERT_TRUE(top);
    // The failure arrives after the screen has placed the banner.
    top->didFailToLoadWithError(nullptr);
    advance(1);
    EXPECT_TRUE(screen->topAdvertView()->isHidden());
    EXPECT_FALSE(screen->bottomAdvert());
    EXPECT_TRUE(screen->bottomAdvertView()->isHidden());
    EXPECT_TRUE(screen->bottomAdvertView()->subviews().empty());
    EXPECT_EQ(screen->contentView()->frame(), screen->view()->bounds());
    bool logged = false;
    // Only a console line that begins with the message counts.
    for (const auto& line : console)
        logged = logged || line.find("The advert of mainUI.voiceRecord.bottom is not a view advert") == 0;
    EXPECT_TRUE(logged);
}

TEST_F(TopAndBottomAdvertsTest, AScreenWithoutBannersAsksOnEveryAppearance) {
    // A null response is handled as a plan with no adverts; its handling is the first announcement
    // counted.
    manager->handleAdvertsRequestResponse(NSNull::null());
    screen->location = ns("result");
    show();
    EXPECT_EQ(plansAnnounced, 2);  // the plan's own, then the screen's request answered at once
    // A second appearance with still no banner asks again.
    screen->viewDidAppear(false);
    EXPECT_EQ(plansAnnounced, 3);
    // Neither request reached the server: the manager answers from the plan it already has.
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(TopAndBottomAdvertsTest, AScreenWithoutLocationRaisesWhenItLooksForItsAdverts) {
    auto nameless = make<NamelessScreen>();
    nameless->initWithNibName(nullptr, nullptr);
    // The exception comes from the abstract advertLocation, reached through topAdvert.
    EXPECT_THROW(nameless->topAdvert(), KAbstractMethodException);
}

// The screen drawn: a red banner at the top and a blue one at the bottom, each drawing its own text,
// the window's white between them.
TEST_F(TopAndBottomAdvertsTest, RendersTheScreenWithBothBanners) {
    manager->handleAdvertsRequestResponse(
        nsdict({{"mainUI.voiceRecord.top", bannerDescription("0xC02020FF", "Top banner", 50)},
                {"mainUI.voiceRecord.bottom", bannerDescription("0x2040C0FF", "Bottom banner", 50)}}));
    // The screen is the window's root directly here, without a navigation controller.
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    advertAt("mainUI.voiceRecord.top")->didFinishLoading();
    advertAt("mainUI.voiceRecord.bottom")->didFinishLoading();
    advance(0.5);
    // A render scale of 1 makes pixel coordinates equal to points.
    Ref<CGImage> image = UIViewRenderImage(window, 1)->CGImage();
    auto h = static_cast<size_t>(height());
    // (4, 4) lies inside the 50-high top banner and (4, h - 4) inside the 50-high bottom one; the
    // middle row is between them.
    EXPECT_EQ(image->pixelAt(4, 4), 0xC02020FFu);
    EXPECT_EQ(image->pixelAt(4, h - 4), 0x2040C0FFu);
    EXPECT_EQ(image->pixelAt(4, h / 2), 0xFFFFFFFFu);
    // Each banner draws its text across its middle.
    bool text = false;
    // Row 25 is the middle of the 50-high top banner; any pixel there in columns 100 to 219 that
    // differs from the banner colour counts as text.
    for (size_t x = 100; x < 220 && !text; ++x) text = image->pixelAt(x, 25) != 0xC02020FFu;
    EXPECT_TRUE(text);
    TemporaryFolder folder;
    std::string png = folder.path() + "/top-and-bottom-adverts.png";
    ASSERT_TRUE(UIViewRenderToPNGFile(window, ns(png), 0));
    // The written PNG must be non-empty.
    EXPECT_GT(std::filesystem::file_size(png), 0u);
}

}  // namespace
