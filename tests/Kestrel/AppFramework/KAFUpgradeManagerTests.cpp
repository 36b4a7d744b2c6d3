/*
 * Checks which configured upgrade action the upgrade manager takes: it loads and presents the
 * store product sheet, opens a configured link, or does nothing. SetUp enables the component with
 * showStoreProduct as its action and points the service server at a local test application server.
 * It also records each URL handed to the application's open-URL hook in opened, and gives the key
 * window a plain root controller that the sheet can be presented on. Each test starts the context
 * and acts through a button or upgradeAction. It then advances the virtual clock and compares
 * opened, the presented controller and the server's request log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Kestrel/AppFramework/SharingManager/KAFSharingManager.h"
#include "Kestrel/AppFramework/UpgradeManager/KAFUpgradeManager.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"

namespace {

// The upgrade button over the stand-in application server, which serves the store's product pages.
class KAFUpgradeManagerTest : public NetworkFrameworkTest {
protected:
    void SetUp() override {
        NetworkFrameworkTest::SetUp();
        // The store parameters hold the item number as the string "42". The first test expects the
        // sheet to receive it as the integer 42 under id, and the campaign token under ct.
        enable("upgradeManager");
        set("KAF.context.components.upgradeManager",
            nsdict({{"enabled", true},
                    {"dependencies", nsarray({})},
                    {"barButtonItem", nsdict({{"title", "Upgrade"}})},
                    {"segmentedControlButton", nsdict({{"title", "Upgrade"}})},
                    {"upgrade", nsdict({{"action", "showStoreProduct"},
                                        {"info", nsdict({{"URL", "https://kestrel.example/upgrade"},
                                                         {"storeProductParameters",
                                                          nsdict({{"itunesItemIdentifier", "42"},
                                                                  {"campaignToken", "spring"}})}})}})}}));
        // Pointing the service server at the local server's root sends the sheet's product
        // requests to files the tests write, such as store/product/42.json.
        ServiceServer::setURL(server.url(""));
        application = UIApplication::sharedApplication();
        // The tests only look at the recorded absolute strings and their order; true reports each
        // open as handled.
        application->setOpenURLHook([this](const Ref<NSURL>& url) {
            opened.push_back(url->absoluteString()->utf8());
            return true;
        });
        // A key, visible window with a plain root controller gives presented() a controller whose
        // presentedViewController can be checked.
        window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
        window->setRootViewController(UIViewController::controller());
        window->makeKeyAndVisible();
    }

    // Runs until the manager's sheet has loaded (or failed to).
    bool runUntilLoaded(const Ref<KAFUpgradeManager>& manager) {
        // Passes on whatever AppServer::runUntil reports, so false means the sheet was still
        // loading when it gave up. The condition reads the manager's current sheet on each check,
        // which matters once a closed sheet has been replaced.
        return AppServer::runUntil([&] { return !manager->storeProductViewController()->isLoading(); });
    }
    // Null when nothing is presented, which the EXPECT_FALSE checks rely on.
    Ref<UIViewController> presented() const { return window->rootViewController()->presentedViewController(); }

    AppServer server;
    Ref<UIApplication> application;
    Ref<UIWindow> window;
    // URLs in the order the hook received them; an empty vector means no open was requested.
    std::vector<std::string> opened;
};

// Follows showStoreProduct end to end. The sheet starts loading when the context starts, and a
// press before the load ends opens the item's web page instead. A press after it presents the
// sheet, and finishing the sheet replaces it with a new one that loads again.
TEST_F(KAFUpgradeManagerTest, TheStoreSheetLoadsAtOnceAndShowsOnceLoaded) {
    server.writeFile("store/product/42.json", R"({"id": 42, "title": "Kestrel Pro"})");
    Ref<KAFUpgradeManager> manager = start()->upgradeManager();
    ASSERT_TRUE(manager);
    Ref<SKStoreProductViewController> sheet = manager->storeProductViewController();
    EXPECT_TRUE(sheet->isLoading());
    // The string identifier from the configuration arrives as an integer id, and the campaign
    // token is renamed ct.
    EXPECT_TRUE(sheet->parameters()->isEqual(nsdict({{"id", 42LL}, {"ct", "spring"}})));
    // A press before the page has loaded opens the store's web page of the item.
    manager->barButtonItem()->performAction();
    EXPECT_EQ(opened, std::vector<std::string>{"https://apps.apple.com/app/id42"});
    EXPECT_FALSE(presented());

    ASSERT_TRUE(runUntilLoaded(manager));
    EXPECT_TRUE(manager->storeProductViewControllerLoadProductResult());
    EXPECT_EQ(sheet->productPage()->objectForKey("title")->description()->utf8(), "Kestrel Pro");
    manager->segmentedControlButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(presented(), sheet);
    // Still one entry: presenting a loaded sheet opens no URL.
    EXPECT_EQ(opened.size(), 1u);

    // Closing it dismisses it and loads a fresh sheet for the next press.
    sheet->finish();
    advance(1);
    EXPECT_FALSE(presented());
    EXPECT_NE(manager->storeProductViewController(), sheet);
    ASSERT_TRUE(runUntilLoaded(manager));
    EXPECT_TRUE(manager->storeProductViewControllerLoadProductResult());
    // One request per sheet load, the first sheet's and its replacement's.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(KAFUpgradeManagerTest, AFailedLoadLeavesTheWebPageAsTheWayToTheStore) {
    struct Case {
        const char* name;
        const char* page;
        const char* settings;
    };
    const Case cases[] = {
        {"no page for the item", nullptr, nullptr},
        {"the page of another item", R"({"id": 7})", nullptr},
        {"an error status", R"({"id": 42})", R"({"status": 503})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written files stay for later cases, and a null field leaves them as they were. The first
        // case has no page, the second a page naming item 7, and the third the right item with a
        // settings file that returns status 503.
        if (c.page) server.writeFile("store/product/42.json", c.page);
        if (c.settings) server.writeFile("store/product/42.settings", c.settings);
        auto sheet = SKStoreProductViewController::controller();
        // result starts true so that only a false from the callback can pass the check.
        bool done = false, result = true;
        sheet->loadProductWithParameters(nsdict({{"id", 42}}), [&](bool loaded, const Ref<NSError>& error) {
            done = true;
            result = loaded;
            EXPECT_TRUE(error);
        });
        ASSERT_TRUE(AppServer::runUntil([&] { return done; }));
        EXPECT_FALSE(result);
        EXPECT_FALSE(sheet->productPage());
    }
    // The manager loads against the files of the last case, so its load fails on the 503 status.
    Ref<KAFUpgradeManager> manager = start()->upgradeManager();
    ASSERT_TRUE(runUntilLoaded(manager));
    EXPECT_FALSE(manager->storeProductViewControllerLoadProductResult());
    // After a failed load the action takes the same path as a press before loading ends.
    manager->upgradeAction();
    EXPECT_EQ(opened, std::vector<std::string>{"https://apps.apple.com/app/id42"});
}

// With action openURL no sheet loads and a press opens info.URL. An unknown action name set later
// makes the next press open nothing, and no product request ever reaches the server.
TEST_F(KAFUpgradeManagerTest, OtherActionsOpenTheirURLOrDoNothing) {
    set("KAF.context.components.upgradeManager.upgrade.action", ns("openURL"));
    set("KAF.context.components.sharingManager.enabled", ns(true));
    Ref<KAFContext> context = start();
    Ref<KAFUpgradeManager> manager = context->upgradeManager();
    EXPECT_FALSE(manager->storeProductViewController()->isLoading()) << "nothing loads for another action";
    manager->barButtonItem()->performAction();
    EXPECT_EQ(opened, std::vector<std::string>{"https://kestrel.example/upgrade"});
    // The action is read from the live configuration at each press, not only at start.
    context->config()->setObjectForKeyPath(ns("somethingElse"), ns("KAF.context.components.upgradeManager.upgrade.action"));
    manager->barButtonItem()->performAction();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(server.requests().empty());
    // Enabling the sharing manager alongside gives an enabled component that has no application
    // action sheet.
    Ref<KAFSharingManager> sharing = context->sharingManager();
    ASSERT_TRUE(sharing);
    EXPECT_TRUE(sharing->isEnabled());
    EXPECT_FALSE(sharing->shareApplicationActionSheet());
}

// The upgrade link may come from the server's merged configuration: only http, https and the application's
// own links leave the application; a file of the device, a script or a place in the home never does.
TEST_F(KAFUpgradeManagerTest, OnlyWebLinksLeaveTheApplication) {
    set("KAF.context.components.upgradeManager.upgrade.action", ns("openURL"));
    Ref<KAFContext> context = start();
    Ref<KAFUpgradeManager> manager = context->upgradeManager();
    const char* const refused[] = {"file:///etc/passwd", "javascript:alert(1)", "~/Library/upgrade", "/etc/passwd",
                                   "nosuchscheme:x"};
    // The link is replaced in the live configuration before each call, so every one is read at the
    // moment of the press.
    for (const char* link : refused) {
        context->config()->setObjectForKeyPath(ns(link), ns("KAF.context.components.upgradeManager.upgrade.info.URL"));
        manager->upgradeAction();
        EXPECT_TRUE(opened.empty()) << link;
    }
    // Checks that the home-relative link did not create anything under the library path.
    EXPECT_FALSE(std::filesystem::exists(ApplicationHome::libraryPath() + "/upgrade")) << "the link made a folder";
    // The store's page is addressed by the item's number, never by the text of another value.
    context->config()->setObjectForKeyPath(ns("showStoreProduct"), ns("KAF.context.components.upgradeManager.upgrade.action"));
    // An item identifier that is a dictionary rather than a number yields no web page to open.
    context->config()->setObjectForKeyPath(nsdict({{"itunesItemIdentifier", nsdict({{"x", "@evil.example/"}})}}),
                                           ns("KAF.context.components.upgradeManager.upgrade.info.storeProductParameters"));
    manager->upgradeAction();
    EXPECT_TRUE(opened.empty());
    context->config()->setObjectForKeyPath(ns("openURL"), ns("KAF.context.components.upgradeManager.upgrade.action"));
    // Scheme matching ignores case, and the upper-case link is opened exactly as configured.
    context->config()->setObjectForKeyPath(ns("HTTPS://kestrel.example/upgrade"),
                                           ns("KAF.context.components.upgradeManager.upgrade.info.URL"));
    manager->upgradeAction();
    EXPECT_EQ(opened, std::vector<std::string>{"HTTPS://kestrel.example/upgrade"});
}

}  // namespace
