/*
 * Tests of the other-applications component. A manager presents and dismisses one kept page
 * controller in four presentation styles, and the page loads a configured web address behind a
 * spinner and routes store links, outside links and a dismiss link. The fixture configures the
 * component fully and points the service server and the initial load at a local AppServer. It
 * records every URL the application is asked to open, and builds a key window whose root is a
 * navigation controller, which makeManager sets as the manager's current controller. Some tests
 * change configuration and reset the shared context before makeManager so manager and page are
 * rebuilt; others change the live config to check values read at use time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsManager.h"
#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewController.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWebView.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/Kestrel/AppFramework/NetworkTestSupport.h"
#include "tests/support/AppServer.h"

namespace {

// The page holds one store link whose item identifier, 42, matches the product file the store test
// writes.
const char* const kPage = "<html><body><a href=\"https://apps.apple.com/app/id42\">Kestrel Pro</a></body></html>";
// This is the text the page must show when its initial load fails.
const char* const kFailureHTML = "<html><body>The applications cannot be shown now.</body></html>";

// Loaded data is turned into text for comparisons. Null data yields "(nil)", so a missing load
// fails with a readable value rather than an empty string.
std::string text(const Ref<NSData>& data) {
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string("(nil)");
}

// The page of other applications over the stand-in application server, in a window whose root is a
// navigation controller.
class KAFOtherApplicationsTest : public NetworkFrameworkTest {
protected:
    // The default style is modal without animation, so presentations in most tests take effect at
    // once. The initial load address carries its own lang query so tests can check that the device
    // and application facts are appended after it. The open-URL hook records each absolute address
    // and returns true.
    void SetUp() override {
        NetworkFrameworkTest::SetUp();
        set("KAF.context.components.otherApplicationsManager",
            nsdict({{"enabled", true},
                    {"dependencies", nsarray({"networkManager"})},
                    {"presentationStyle", KAFOtherApplicationsManagerPresentationStyleViewControllerModalNoAnimated},
                    {"barButtonItem", nsdict({{"title", "More"}})},
                    {"segmentedControlButton", nsdict({{"title", "More"}})},
                    {"storeProductViewController", nsdict({{"enabled", true}})},
                    {"otherApplicationsViewController",
                     nsdict({{"navigationItem", nsdict({{"title", "Our applications"}})},
                             {"modalTransitionStyle", UIModalTransitionStyleCrossDissolve},
                             {"allAppsLink", nsdict({{"enabled", true},
                                                     {"barButtonItem", nsdict({{"title", "All"}})},
                                                     {"URL", "https://kestrel.example/applications"}})},
                             {"view", nsdict({{"backgroundColor", "0x102030FF"}})},
                             {"webViewInitialLoadSpinner", nsdict({{"activityIndicatorStyle", 2}})},
                             {"webView", nsdict({{"scalesPageToFit", true},
                                                 {"initialLoad", nsdict({{"URL", server.urlText("/applications/other.html?lang=en")},
                                                                         {"failureHTML", kFailureHTML}})},
                                                 {"dismissViewControllerURL", "kestrel://close"}})}})}}));
        // The store product sheet gets its product pages from this server, as the store test's
        // product file shows.
        ServiceServer::setURL(server.url(""));
        UIApplication::sharedApplication()->setOpenURLHook([this](const Ref<NSURL>& url) {
            opened.push_back(url->absoluteString()->utf8());
            return true;
        });
        root = UINavigationController::controllerWithRootViewController(UIViewController::controller());
        window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // Each call runs start(). When the component is built, the navigation root becomes its current
    // controller, which the push styles need; the refusal cases show a plain controller makes them
    // throw.
    Ref<KAFOtherApplicationsManager> makeManager() {
        Ref<KAFOtherApplicationsManager> manager = start()->otherApplicationsManager();
        if (manager) manager->setCurrentViewController(root);
        return manager;
    }
    // static_pointer_cast does no check, so this relies on the manager's page controller being a
    // KAFOtherApplicationsViewController.
    static Ref<KAFOtherApplicationsViewController> pageOf(const Ref<KAFOtherApplicationsManager>& manager) {
        return std::static_pointer_cast<KAFOtherApplicationsViewController>(manager->otherApplicationsViewController());
    }
    // Presents the page and waits for its first load to end.
    Ref<KAFOtherApplicationsViewController> showPage(const Ref<KAFOtherApplicationsManager>& manager) {
        manager->presentOtherApplicationsViewController();
        auto page = pageOf(manager);
        // The initial load ends asynchronously, so the server is run until the page reports it
        // complete; a timeout fails the expectation.
        EXPECT_TRUE(AppServer::runUntil([&] { return page->webViewInitialLoadComplete(); }));
        return page;
    }

    AppServer server;
    Ref<UINavigationController> root;
    Ref<UIWindow> window;
    std::vector<std::string> opened;
};

// One page controller is made and reused by every style. Push styles use the navigation stack,
// modal styles present from the root, and an unknown style or a push without a navigation
// controller throws on both present and dismiss.
TEST_F(KAFOtherApplicationsTest, PresentsAndDismissesInEachStyleAndRefusesTheOthers) {
    Ref<KAFOtherApplicationsManager> manager = makeManager();
    ASSERT_TRUE(manager);
    Ref<UIViewController> page = manager->otherApplicationsViewController();
    EXPECT_EQ(manager->otherApplicationsViewController(), page) << "one page, kept";
    Ref<UIApplication> application = UIApplication::sharedApplication();
    // style is a reference, so each table entry must refer to an object that outlives the loop;
    // the named style constants do.
    struct Case {
        const Ref<NSString>& style;
        bool push;
        bool animated;
    };
    const Case cases[] = {
        {KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushAnimated, true, true},
        {KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushNoAnimated, true, false},
        {KAFOtherApplicationsManagerPresentationStyleViewControllerModalAnimated, false, true},
        {KAFOtherApplicationsManagerPresentationStyleViewControllerModalNoAnimated, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style->utf8());
        manager->setPresentationStyle(c.style);
        manager->presentOtherApplicationsViewController();
        // Only animated styles ignore interaction events while the transition runs. Advancing by
        // kUITransitionDuration lets each transition finish before the checks.
        EXPECT_EQ(application->isIgnoringInteractionEvents(), c.animated) << "an animated transition runs";
        advance(kUITransitionDuration);
        // A push puts the page on top of the root's stack and presents nothing. A modal style
        // presents it from the root and leaves the stack alone.
        EXPECT_EQ(root->topViewController() == page, c.push);
        EXPECT_EQ(root->presentedViewController() == page, !c.push);
        manager->dismissOtherApplicationsViewController();
        advance(kUITransitionDuration);
        EXPECT_NE(root->topViewController(), page);
        EXPECT_FALSE(root->presentedViewController());
    }

    // Its presentations took the configured transition.
    EXPECT_EQ(page->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);

    // The bar item and the segmented button present the page too.
    manager->barButtonItem()->performAction();
    // The loop ends on the modal style without animation, so the bar item's action presents the
    // page at once and the check needs no advance.
    EXPECT_EQ(root->presentedViewController(), page);
    manager->dismissOtherApplicationsViewController();
    manager->segmentedControlButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(root->presentedViewController(), page);
    manager->dismissOtherApplicationsViewController();

    struct Refusal {
        Ref<NSString> style;
        Ref<UIViewController> current;
        const char* argument;
    };
    // Both refusal cases expect KInvalidArgumentException, and each names a different argument at
    // the start of its message.
    const Refusal refusals[] = {
        {ns("KAFOtherApplicationsManagerPresentationStyleSideways"), root, "The argument .presentationStyle,"},
        {KAFOtherApplicationsManagerPresentationStyleNavigationControllerPushAnimated, UIViewController::controller(),
         "The argument .currentViewController & .presentationStyle,"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.style->utf8());
        manager->setPresentationStyle(r.style);
        manager->setCurrentViewController(r.current);
        for (bool present : {true, false}) {
            try {
                present ? manager->presentOtherApplicationsViewController() : manager->dismissOtherApplicationsViewController();
                ADD_FAILURE() << "no exception";
            } catch (const KInvalidArgumentException& e) {
                // rfind with start position 0 only matches at the beginning, so this checks that
                // the message starts with the named argument.
                EXPECT_EQ(std::string(e.what()).rfind(r.argument, 0), 0u) << e.what();
            }
        }
    }
}

TEST_F(KAFOtherApplicationsTest, TheInitialLoadShowsThePageOnceLoadedBehindASpinner) {
    server.writeFile("applications/other.html", kPage);
    Ref<KAFOtherApplicationsManager> manager = makeManager();
    auto page = pageOf(manager);
    // The title comes from the page's navigationItem settings, which are applied when the manager
    // makes the page.
    EXPECT_EQ(page->navigationItem()->title()->utf8(), "Our applications");
    manager->presentOtherApplicationsViewController();

    Ref<UIWebView> webView = page->webView();
    Ref<UIActivityIndicatorView> spinner = page->webViewInitialLoadSpinner();
    // Until the first load ends, the web view is hidden and the spinner animates. The spinner uses
    // the configured style (2 here, expected as gray), sits at the midpoint of the view's bounds,
    // and the web view fills those bounds.
    EXPECT_TRUE(webView->isHidden());
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), UIActivityIndicatorViewStyleGray);
    CGRect bounds = page->view()->bounds();
    EXPECT_EQ(spinner->center(), CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
    EXPECT_EQ(webView->frame(), bounds);
    EXPECT_TRUE(webView->scalesPageToFit());
    EXPECT_TRUE(page->view()->backgroundColor()->isEqual(colorWithRGBAHex(0x102030FF)));

    ASSERT_TRUE(AppServer::runUntil([&] { return page->webViewInitialLoadComplete(); }));
    // After the load the spinner stops and the web view shows the served page unchanged.
    EXPECT_FALSE(webView->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(text(webView->loadedData()), kPage);
    // The page's own query first, then the device's and the application's facts.
    auto requests = server.requests();
    // Exactly one request reached the server. Its target keeps the configured path and lang query
    // first, then appends the device facts as bracketed keys and the application ID.
    ASSERT_EQ(requests.size(), 1u);
    std::string target = requests[0].target;
    EXPECT_EQ(target.rfind("/applications/other.html?lang=en&device[", 0), 0u) << target;
    EXPECT_NE(target.find("&application[ID]=org.kestrel.test"), std::string::npos) << target;

    // Presented again, the page keeps what it loaded and loads nothing more.
    manager->dismissOtherApplicationsViewController();
    // Dismissing and presenting again, then advancing, must not add a request, because the initial
    // load happens once per page.
    manager->presentOtherApplicationsViewController();
    advance(1);
    EXPECT_EQ(server.requests().size(), 1u);
}

// Two failures are tried: no file at all, and a settings file that makes the server answer 503.
// Each resets the shared context so a new page makes its own first load. Either way the load
// counts as complete, the spinner stops, and the failure HTML is shown with the configured address
// as the loaded URL.
TEST_F(KAFOtherApplicationsTest, AFailedLoadShowsTheFailureTextAndCountsAsTheInitialLoad) {
    struct Case {
        const char* name;
        const char* settings;
    };
    const Case cases[] = {{"no page", nullptr}, {"an error status", R"({"status": 503})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.settings) server.writeFile("applications/other.html.settings", c.settings);
        KAFContext::resetSharedContext();
        Ref<KAFOtherApplicationsManager> manager = makeManager();
        auto page = showPage(manager);
        Ref<UIWebView> webView = page->webView();
        EXPECT_FALSE(webView->isHidden());
        EXPECT_FALSE(page->webViewInitialLoadSpinner()->isAnimating());
        EXPECT_EQ(text(webView->loadedData()), kFailureHTML);
        EXPECT_EQ(webView->loadedURL()->absoluteString()->utf8(), server.urlText("/applications/other.html?lang=en"));
        manager->dismissOtherApplicationsViewController();
    }
}

// The page's address comes from the configuration, which the server may have merged: an address that
// outside input may not open loads no page, with a log line, and one in the home makes no folder there.
TEST_F(KAFOtherApplicationsTest, AnAddressThatOutsideInputMayNotOpenLoadsNoPage) {
    // Logging is enabled and its level set so that the refusal line can be found in console.
    enable("log");
    set("KAF.context.components.log.logLevel", ns(3));
    // These are a file URL, a path that starts in the home, and a javascript URL. For each,
    // presenting the page must start no load, leave no loaded URL, and log the refusal line.
    for (const char* address : {"file:///etc/passwd", "~/Library/Other", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        console.clear();
        set("KAF.context.components.otherApplicationsManager.otherApplicationsViewController.webView.initialLoad.URL",
            ns(address));
        KAFContext::resetSharedContext();
        Ref<KAFOtherApplicationsManager> manager = makeManager();
        manager->presentOtherApplicationsViewController();
        Ref<UIWebView> webView = pageOf(manager)->webView();
        EXPECT_FALSE(webView->isLoading());
        EXPECT_EQ(webView->loadedURL(), nullptr);
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& line) {
            return line.find("The page of other applications is not loaded") != std::string::npos;
        }));
        manager->dismissOtherApplicationsViewController();
    }
    // After all three, no Library/Other folder exists under the home, so the home-relative address
    // created nothing there.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(NSHomeDirectory()->stringByAppendingPathComponent(ns("Library/Other"))));
}

// Following a store link presents the product sheet from the page at once, before its product page
// has loaded. Once loading ends, the sheet holds the served product, nothing is opened outside,
// and the web view keeps kPage. Finishing the sheet dismisses it and clears the page's reference
// to it.
TEST_F(KAFOtherApplicationsTest, StoreLinksOpenTheProductSheetInsideTheApplication) {
    server.writeFile("applications/other.html", kPage);
    server.writeFile("store/product/42.json", R"({"id": 42, "title": "Kestrel Pro"})");
    auto page = showPage(makeManager());
    Ref<UIWebView> webView = page->webView();

    webView->followLink(ns("https://apps.apple.com/app/id42"));
    Ref<SKStoreProductViewController> sheet = page->storeProductViewController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(page->presentedViewController(), sheet) << "shown at once, while its page loads";
    ASSERT_TRUE(AppServer::runUntil([&] { return !sheet->isLoading(); }));
    EXPECT_EQ(sheet->productPage()->objectForKey("title")->description()->utf8(), "Kestrel Pro");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(text(webView->loadedData()), kPage) << "the link does not load in the page";
    sheet->finish();
    advance(1);
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_FALSE(page->storeProductViewController());

    // An item the store has no page for leaves the application for the link.
    const std::string missing = "https://apps.apple.com/WebObjects/MZStore.woa/wa/viewSoftware?id=7&mt=8";
    // The server has no product file for item 7, so once the sheet's load ends the link is handed
    // to the open-URL hook.
    webView->followLink(ns(missing));
    sheet = page->storeProductViewController();
    ASSERT_TRUE(AppServer::runUntil([&] { return !sheet->isLoading(); }));
    EXPECT_EQ(opened, std::vector<std::string>{missing});
    sheet->finish();
    advance(1);

    // With the switch off, a store link is an ordinary link.
    KAFContext::existingSharedContext()->config()->setObjectForKeyPath(
        ns(false), ns("KAF.context.components.otherApplicationsManager.storeProductViewController.enabled"));
    // The switch is changed in the live config without rebuilding the page, so it is read each
    // time a link is followed.
    webView->followLink(ns("https://apps.apple.com/app/id42"));
    EXPECT_FALSE(page->storeProductViewController());
    EXPECT_EQ(opened.back(), "https://apps.apple.com/app/id42");
}

// Both link forms are accepted: the /app/id path and the viewSoftware path with an id query in any
// position. The host is matched without case. A missing, zero, negative or non-numeric id gives 0,
// as do extra path segments, another host, another scheme and a null URL.
TEST(KAFOtherApplicationsStoreLinks, TheItemIdentifierComesFromEitherFormOfStoreLink) {
    TestEnvironment environment;
    struct Case {
        const char* link;
        long long item;
    };
    const Case cases[] = {
        {"https://apps.apple.com/app/id42", 42},
        {"https://APPS.apple.com/app/id42?mt=8", 42},
        {"https://apps.apple.com/WebObjects/MZStore.woa/wa/viewSoftware?mt=8&id=314", 314},
        {"https://apps.apple.com/WebObjects/MZStore.woa/wa/viewSoftware?mt=8", 0},
        {"https://apps.apple.com/app/id0", 0},
        {"https://apps.apple.com/app/id-5", 0},
        {"https://apps.apple.com/app/idkestrel", 0},
        {"https://apps.apple.com/us/app/kestrel/id42", 0},
        {"https://store.example/app/id42", 0},
        {"kestrel:/app/id42", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KAFOtherApplicationsStoreItemIdentifier(NSURL::URLWithString(ns(c.link))), c.item) << c.link;
    }
    EXPECT_EQ(KAFOtherApplicationsStoreItemIdentifier(nullptr), 0);
}

// Link handling depends on navigation type. A clicked, submitted or other navigation to a web page
// opens it outside and loads nothing. Back-forward, reload and resubmission load it in the page.
// Non-web links neither load nor open.
TEST_F(KAFOtherApplicationsTest, OtherLinksLeaveTheApplicationOrStayInThePageByHowTheyCame) {
    server.writeFile("applications/other.html", kPage);
    server.writeFile("applications/second.html", "<p>second</p>");
    Ref<KAFOtherApplicationsManager> manager = makeManager();
    auto page = showPage(manager);
    Ref<UIWebView> webView = page->webView();
    Ref<NSURLRequest> initial = webView->request();
    const std::string second = server.urlText("/applications/second.html");
    struct Case {
        const char* link;
        UIWebViewNavigationType type;
        bool loads;
        const char* opened;  // nullptr: nothing leaves the application
    };
    const Case cases[] = {
        {"second.html", UIWebViewNavigationTypeLinkClicked, false, "second"},
        {"second.html", UIWebViewNavigationTypeFormSubmitted, false, "second"},
        {"second.html", UIWebViewNavigationTypeOther, false, "second"},
        {"second.html", UIWebViewNavigationTypeBackForward, true, nullptr},
        {"second.html", UIWebViewNavigationTypeReload, true, nullptr},
        {"second.html", UIWebViewNavigationTypeFormResubmitted, true, nullptr},
        // Only web links leave the application, and only web pages load in the page.
        {"file:///etc/hostname", UIWebViewNavigationTypeLinkClicked, false, nullptr},
        {"file:///etc/hostname", UIWebViewNavigationTypeBackForward, false, nullptr},
        {"javascript:alert(1)", UIWebViewNavigationTypeReload, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + std::to_string(c.type));
        opened.clear();
        size_t requests = server.requests().size();
        // Each case starts again from kPage with the server address as base, so the relative
        // second.html resolves under /applications/. Loading an HTML string makes no server
        // request, so the count taken before stays valid.
        webView->loadHTMLStringBaseURL(ns(kPage), server.url("/applications/other.html"));
        advance(0.1);
        webView->followLink(ns(c.link), c.type);
        if (c.loads) {
            ASSERT_TRUE(AppServer::runUntil([&] { return !webView->isLoading(); }));
            EXPECT_EQ(webView->loadedURL()->absoluteString()->utf8(), second);
            EXPECT_EQ(server.requests().size(), requests + 1);
        } else {
            EXPECT_FALSE(webView->isLoading());
            EXPECT_EQ(server.requests().size(), requests);
        }
        // Cases that leave the application must open exactly the resolved second page, and only
        // once.
        EXPECT_EQ(opened, c.opened ? std::vector<std::string>{second} : std::vector<std::string>{});
    }

    // The page's own address loads in it; the dismiss link closes the page.
    webView->loadRequest(initial);
    EXPECT_TRUE(webView->isLoading());
    webView->followLink(ns("kestrel://close"));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(opened.empty());
}

// The right bar item is titled from allAppsLink and opens its configured link through the hook.
TEST_F(KAFOtherApplicationsTest, TheAllApplicationsItemOpensItsLink) {
    Ref<KAFOtherApplicationsManager> manager = makeManager();
    Ref<UIBarButtonItem> item = pageOf(manager)->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title()->utf8(), "All");
    item->performAction();
    EXPECT_EQ(opened, std::vector<std::string>{"https://kestrel.example/applications"});

    // The configuration may come from the server: a link to a file is not opened.
    Ref<KAFContext> context = KAFContext::existingSharedContext();
    context->config()->setObjectForKeyPath(
        ns("file:///etc/passwd"), ns("KAF.context.components.otherApplicationsManager.otherApplicationsViewController.allAppsLink.URL"));
    // The link's address is read from the live config at each press. A file URL is refused, so the
    // list of opened addresses stays the same.
    item->performAction();
    EXPECT_EQ(opened, std::vector<std::string>{"https://kestrel.example/applications"});

    context->config()->setObjectForKeyPath(
        ns(false), ns("KAF.context.components.otherApplicationsManager.otherApplicationsViewController.allAppsLink.enabled"));
    // A newly built page reads allAppsLink.enabled when it is made, so with the switch off it has
    // no right bar item.
    EXPECT_FALSE(KAFOtherApplicationsViewController::controllerWithManager(manager)->navigationItem()->rightBarButtonItem());
}

}  // namespace
