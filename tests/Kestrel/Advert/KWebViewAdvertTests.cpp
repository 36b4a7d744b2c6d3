// The three web-view advert kinds: pages from the local server and from HTML text shown in a rendered
// window, the link policy over the three kinds, refused pages and failed loads, and the modal kinds'
// presentation and dismissal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kestrel/Advert/KWebViewAdvert.h"
#include "Kestrel/Advert/KWebViewModalAdvert.h"
#include "Kestrel/Advert/KWebViewViewControllerModalAdvert.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KRemoveViewCrossView.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "tests/Kestrel/Advert/DrawnAdvertTest.h"
#include "tests/support/ImageFixtures.h"

namespace {

const char* const kKinds[] = {"KAdvertTypeWebView", "KAdvertTypeWebViewModal", "KAdvertTypeWebViewViewControllerModal"};

bool isBanner(const std::string& type) {
    return type == "KAdvertTypeWebView";
}

std::string pngText(const Ref<UIImage>& image) {
    Ref<NSData> data = UIImagePNGRepresentation(image);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

class WebViewAdvertTest : public DrawnAdvertTest {
protected:
    Ref<KAdvert> make(const Ref<NSDictionary>& description) {
        Ref<KAdvert> advert = KAdvert::newAdvertWithDictionary(description);
        record(advert);
        return advert;
    }
    // Starts the advert's load as its owner does (the banner's view, the modal kinds' preparation) and
    // answers its web view.
    static Ref<UIWebView> startLoading(const Ref<KAdvert>& advert) {
        if (auto banner = as<KWebViewAdvert>(advert)) {
            banner->view();
            return banner->webView();
        }
        if (auto modal = as<KWebViewModalAdvert>(advert)) {
            modal->prepareToPresent();
            return modal->webView();
        }
        auto controller = as<KWebViewViewControllerModalAdvert>(advert);
        controller->prepareToPresent();
        return controller->webView();
    }
    static bool ended(const Ref<UIWebView>& webView) {
        return AppServer::runUntil([&] { return !webView->isLoading(); });
    }
};

}  // namespace

// What a tap on each link of an advert's page does, for the three kinds, with clicked links opened
// outside or not. The page and its links come from the server: only http and https links load or open,
// the store link shows the product sheet once it has loaded, and the dismiss link closes the modal kinds.
TEST_F(WebViewAdvertTest, TheLinkPolicyOfTheThreeKinds) {
    server.writeFile("ads/next.html", "<p>next</p>");
    const std::string html =
        "<p><a href=\"/elsewhere/out\">out</a> <a href=\"/store\">store</a> <a href=\"/dismiss\">dismiss</a> "
        "<a href=\"file:///etc/hosts\">file</a> <a href=\"kestrel://open\">custom</a> <a href=\"next.html\">next</a></p>";
    const std::string store = server.urlText("/store"), dismissal = server.urlText("/dismiss");
    const std::string next = server.urlText("/ads/next.html"), out = server.urlText("/elsewhere/out");
    enum Outcome { Open, Store, Dismiss, Load, Nothing };
    struct Case {
        const char* link;
        bool outside;  // "shouldOpenClickedURLsInExternalBrowser"
        Outcome banner, modal, controllerModal;
        std::string url;  // what opens or loads
    };
    const Case cases[] = {
        {"out", true, Open, Open, Open, out},
        {"out", false, Nothing, Load, Nothing, out},
        {"store", true, Store, Store, Store, ""},
        {"store", false, Store, Store, Store, ""},
        {"dismiss", true, Open, Dismiss, Dismiss, dismissal},
        {"dismiss", false, Nothing, Dismiss, Dismiss, dismissal},
        {"next", true, Open, Open, Open, next},
        {"next", false, Nothing, Load, Nothing, next},
        {"file", true, Nothing, Nothing, Nothing, ""},
        {"file", false, Nothing, Nothing, Nothing, ""},
        {"custom", true, Nothing, Nothing, Nothing, ""},
    };
    for (const char* kind : kKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + " " + c.link + (c.outside ? " outside" : " inside"));
            posted.clear();
            opened.clear();
            auto own = nsdict({{"HTML", html}, {"baseURL", server.urlText("/ads/")}, {"storeProductURL", store},
                               {"dismissURL", dismissal}, {"shouldOpenClickedURLsInExternalBrowser", c.outside},
                               {"size", nsdict({{"width", 300}, {"height", 200}})}});
            Ref<KAdvert> advert = make(description(kind, own, nsdict({{"storeProduct", storeProduct()}})));
            Ref<UIWebView> webView = startLoading(advert);
            ASSERT_TRUE(ended(webView));
            ASSERT_TRUE(AppServer::runUntil([&] { return advert->canPresentStoreProductViewController(); }));
            if (auto modal = as<KWebViewModalAdvert>(advert)) modal->present(false);
            posted.clear();

            ASSERT_TRUE(webView->tapLinkWithTextOrHref(ns(c.link)));
            Outcome outcome = isBanner(kind) ? c.banner : as<KWebViewModalAdvert>(advert) ? c.modal : c.controllerModal;
            switch (outcome) {
                case Open:
                    EXPECT_EQ(opened, std::vector<std::string>{c.url});
                    EXPECT_EQ(count("KAdvertWillLeaveApplicationNotification"), 1u);
                    break;
                case Store:
                    EXPECT_TRUE(as<SKStoreProductViewController>(root->presentedViewController()));
                    root->dismissViewControllerAnimated(false);
                    break;
                case Dismiss:
                    advance(1);
                    EXPECT_EQ(count("KModalAdvertDidDismissNotification+animated=1"), 1u);
                    break;
                case Load:
                    EXPECT_TRUE(webView->isLoading());
                    EXPECT_EQ(webView->request()->URL()->absoluteString()->utf8(), c.url);
                    webView->stopLoading();
                    break;
                case Nothing:
                    break;
            }
            if (outcome != Open) {
                EXPECT_TRUE(opened.empty());
                EXPECT_EQ(count("KAdvertWillLeaveApplicationNotification"), 0u);
            }
            if (outcome != Load) EXPECT_FALSE(webView->isLoading());
            if (outcome != Store) EXPECT_FALSE(root->presentedViewController());
            if (outcome != Dismiss) EXPECT_EQ(count("KModalAdvertWillDismissNotification+animated=1"), 0u);
        }
    }
    EXPECT_TRUE(logged("refused to open a link of the scheme \"file\""));
    EXPECT_TRUE(logged("refused to load a page of the scheme \"file\""));
}

// Before the product sheet has loaded, the store link is an ordinary link.
TEST_F(WebViewAdvertTest, TheStoreLinkIsAnOrdinaryLinkUntilTheSheetHasLoaded) {
    server.writeFile("store/product/7.settings", R"({"answer": "none"})");  // the sheet never loads
    Ref<KAdvert> advert = make(description(
        "KAdvertTypeWebView",
        nsdict({{"HTML", "<a href=\"/store\">store</a>"}, {"baseURL", server.urlText("/")}, {"storeProductURL", server.urlText("/store")}}),
        nsdict({{"storeProduct", storeProduct()}})));
    Ref<UIWebView> webView = startLoading(advert);
    ASSERT_TRUE(ended(webView));
    ASSERT_FALSE(advert->canPresentStoreProductViewController());
    ASSERT_TRUE(webView->tapLinkWithTextOrHref(ns("store")));
    EXPECT_EQ(opened, std::vector<std::string>{server.urlText("/store")});
    EXPECT_FALSE(root->presentedViewController());
}

// A banner whose page comes from the server shows it in the window (page colour, then its image), reports
// its load, and a tap on its image link opens the link outside.
TEST_F(WebViewAdvertTest, ABannerShowsItsServedPageInTheWindow) {
    server.writeFile("ads/red.png", pngText(plainImage(20, 20, 1, 0xFF0000FF)));
    server.writeFile("ads/banner.html",
                     "<body style=\"margin:0; background:#00ff00\"><a href=\"https://example.com/landing\">"
                     "<img src=\"red.png\" width=\"20\" height=\"20\"></a></body>");
    Ref<KAdvert> advert = make(description("KAdvertTypeWebView", nsdict({{"URL", server.urlText("/ads/banner.html")}}),
                                           nsdict({{"advertViewSize", nsdict({{"width", 320}, {"height", 50}})}})));
    Ref<UIView> banner = as<KViewAdvert>(advert)->view();
    EXPECT_EQ(posted, std::vector<std::string>{"KAdvertDidStartLoadingNotification"});
    ASSERT_TRUE(ended(as<KWebViewAdvert>(advert)->webView()));
    EXPECT_EQ(posted, (std::vector<std::string>{"KAdvertDidStartLoadingNotification", "KAdvertDidFinishLoadingNotification",
                                                "KAdvertDidFinishLoadingFirstTimeNotification"}));
    EXPECT_TRUE(CGSizeEqualToSize(banner->frame().size, CGSizeMake(320, 50)));
    banner->setFrame(CGRectMake(0, 100, 320, 50));
    root->view()->addSubview(banner);
    EXPECT_EQ(windowPixel(200, 105), 0x00FF00u);
    // The page's image arrives after the load, and the banner is drawn again with it.
    EXPECT_TRUE(AppServer::runUntil([&] { return windowPixel(10, 110) == 0xFF0000u; }));
    EXPECT_NE(windowPixel(200, 300), 0x00FF00u);

    window->tap(CGPointMake(10, 110));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/landing"});
}

// The modal web advert presented without animation: its page, centred over the dark mask, with the
// close cross on its top-left corner.
TEST_F(WebViewAdvertTest, TheModalPageShowsCentredOverTheMask) {
    Ref<KAdvert> advert = make(description(
        "KAdvertTypeWebViewModal",
        nsdict({{"HTML", "<body style=\"margin:0; height:100px; background:#0000ff\"><p>Kite</p></body>"},
                {"baseURL", server.urlText("/")},
                {"size", nsdict({{"width", 200}, {"height", 100}})}})));
    auto modal = as<KWebViewModalAdvert>(advert);
    modal->prepareAndPresent(false);
    EXPECT_FALSE(modal->maskView()->superview());
    ASSERT_TRUE(ended(modal->webView()));
    EXPECT_EQ(modal->maskView()->superview(), root->view());
    EXPECT_EQ(count("KModalAdvertDidPresentNotification+animated=0"), 1u);
    EXPECT_EQ(windowPixel(160, 284), 0x0000FFu);
    uint32_t mask = windowPixel(10, 10);
    EXPECT_LT(mask >> 16, 0x60u);
    EXPECT_LT((mask >> 8) & 0xFF, 0x60u);
    CGRect page = modal->webView()->frame();
    EXPECT_TRUE(CGRectEqualToRect(page, CGRectMake(60, 234, 200, 100)));
    EXPECT_TRUE(CGPointEqualToPoint(modal->dismissCrossView()->frame().origin, CGPointMake(60 - 12.5, 234 - 12.5)));
    uint32_t cross = windowPixel(60, 229);  // the red disc above the cross's centre
    EXPECT_GT(cross >> 16, 0xC0u);
    EXPECT_LT(cross & 0xFF, 0x40u);
}

// Pages that the advert refuses (files of the device, other schemes) fail its load with a log line and
// load nothing; a page that the server does not have fails it too. A modal advert that never loaded
// cannot be presented.
TEST_F(WebViewAdvertTest, RefusedAndMissingPagesFailTheLoad) {
    const std::vector<Ref<NSDictionary>> pages = {
        nsdict({{"URL", "file:///etc/hosts"}}),
        nsdict({{"URL", "~/Documents/advert.html"}}),
        nsdict({{"URL", "ftp://127.0.0.1/advert.html"}}),
        nsdict({{"HTML", "<img src=\"hosts\">"}, {"baseURL", "file:///etc/"}}),
        nsdict({{"URL", server.urlText("/missing.html")}}),
    };
    for (const char* kind : kKinds) {
        for (const Ref<NSDictionary>& page : pages) {
            SCOPED_TRACE(std::string(kind) + " " + page->description()->utf8());
            posted.clear();
            lines.clear();
            Ref<KAdvert> advert = make(description(kind, page));
            Ref<UIWebView> webView = startLoading(advert);
            ASSERT_TRUE(AppServer::runUntil([&] { return count("KAdvertDidFailToLoadFirstTimeNotification+error") == 1; }));
            bool served = page->objectForKey("URL") && page->objectForKey("URL")->description()->hasPrefix("http");
            EXPECT_EQ(count("KAdvertDidFailToLoadNotification+error"), 1u);
            EXPECT_EQ(count("KAdvertDidStartLoadingNotification"), served ? 1u : 0u);
            EXPECT_EQ(count("KAdvertDidFinishLoadingNotification"), 0u);
            EXPECT_EQ(logged("refused to load a page"), !served);
            if (!served) EXPECT_FALSE(webView->request());
            if (auto modal = as<KModalAdvert>(advert)) EXPECT_THROW(modal->present(false), NSException);
        }
    }
}

// A page that does not fit in what the pages alive leave of the web pages' memory is refused: the load of
// each kind fails as for a missing page, and a modal advert cannot be presented.
TEST_F(WebViewAdvertTest, APagePastTheWebPagesMemoryFailsTheLoad) {
    struct LimitRestored {
        ~LimitRestored() { WebPageRenderer::memoryBudget().setLimit(0); }
    } restored;
    WebPageRenderer::memoryBudget().setLimit(1);
    server.writeFile("ads/small.html", "<p>Buy</p>");
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        posted.clear();
        lines.clear();
        Ref<KAdvert> advert = make(description(kind, nsdict({{"URL", server.urlText("/ads/small.html")}})));
        startLoading(advert);
        ASSERT_TRUE(AppServer::runUntil([&] { return count("KAdvertDidFailToLoadFirstTimeNotification+error") == 1; }));
        EXPECT_EQ(count("KAdvertDidFinishLoadingNotification"), 0u);
        EXPECT_TRUE(logged("does not fit in what is left of the web pages' memory"));
        if (auto modal = as<KModalAdvert>(advert)) EXPECT_THROW(modal->present(false), NSException);
    }
}

// The settings of the three kinds: a page is required, "URL" wins over "HTML", and the defaults.
TEST_F(WebViewAdvertTest, SettingsNeedAPageAndHaveTheirDefaults) {
    const std::vector<Ref<NSDictionary>> withoutPage = {nullptr, nsdict({{"HTML", "<p>x</p>"}}),
                                                        nsdict({{"baseURL", "http://127.0.0.1/"}})};
    const char* const names[] = {"KWebViewAdvert", "KWebViewModalAdvert", "KWebViewViewControllerModalAdvert"};
    for (size_t k = 0; k < 3; ++k) {
        for (const Ref<NSDictionary>& own : withoutPage) {
            try {
                KAdvert::newAdvertWithDictionary(description(kKinds[k], own));
                ADD_FAILURE() << kKinds[k] << " made without a page";
            } catch (const KInvalidArgumentException& e) {
                EXPECT_EQ(e.reason()->utf8(), std::string("Either advert.URL OR advert.HTML with advert.baseURL must be "
                                                          "specified in the dictionary passed to ") +
                                                  names[k] + "-fromDictionary:");
            }
        }
        Ref<KAdvert> both = KAdvert::newAdvertWithDictionary(
            description(kKinds[k], nsdict({{"URL", "http://127.0.0.1/a.html"}, {"HTML", "<p>x</p>"}, {"baseURL", "http://127.0.0.1/"}})));
        const KWebViewAdvertPage& page = k == 0   ? as<KWebViewAdvert>(both)->page()
                                         : k == 1 ? as<KWebViewModalAdvert>(both)->page()
                                                  : as<KWebViewViewControllerModalAdvert>(both)->page();
        EXPECT_EQ(page.URL->absoluteString()->utf8(), "http://127.0.0.1/a.html");
        EXPECT_FALSE(page.HTML);
        EXPECT_FALSE(page.baseURL);
        EXPECT_TRUE(page.shouldOpenClickedURLsInExternalBrowser);
    }

    auto modal = as<KWebViewModalAdvert>(KAdvert::newAdvertWithDictionary(description(
        "KAdvertTypeWebViewModal", nsdict({{"URL", "http://127.0.0.1/"}, {"webViewBackgroundColor", "0x00FF00FF"}}))));
    EXPECT_TRUE(modal->webViewBackgroundColor()->isEqual(UIColor::colorWithRed(0, 1, 0, 1)));
    EXPECT_TRUE(modal->maskViewBackgroundColor()->isEqual(UIColor::colorWithWhite(0, 0.7)));
    EXPECT_TRUE(modal->shouldDismissOnMaskViewTouch());
    EXPECT_TRUE(modal->shouldShowDissmissCrossView());
    EXPECT_TRUE(CGSizeEqualToSize(modal->size(), CGSizeZero));

    auto controller = as<KWebViewViewControllerModalAdvert>(
        KAdvert::newAdvertWithDictionary(description("KAdvertTypeWebViewViewControllerModal", nsdict({{"URL", "http://127.0.0.1/"}}))));
    EXPECT_EQ(controller->navigationItemCancelButtonTitle()->utf8(), "Cancel");
    EXPECT_FALSE(controller->navigationItemTitle());
    EXPECT_FALSE(controller->navigationBarHidden());
    EXPECT_TRUE(controller->backgroundColor()->isEqual(UIColor::clearColor()));
}

// The modal web advert's animated presentation and dismissal: a second request during an animation is
// ignored, the cross shows only once the page has zoomed in, a touch on the mask closes the advert only
// while "shouldDismissOnMaskViewTouch" is on, and the cross closes it.
TEST_F(WebViewAdvertTest, TheModalAdvertZoomsInAndOutOnceAtATime) {
    for (bool maskCloses : {true, false}) {
        SCOPED_TRACE(maskCloses ? "mask closes" : "mask stays");
        posted.clear();
        auto modal = as<KWebViewModalAdvert>(make(description(
            "KAdvertTypeWebViewModal", nsdict({{"HTML", "<p>Kite</p>"}, {"baseURL", server.urlText("/")},
                                               {"size", nsdict({{"width", 200}, {"height", 100}})},
                                               {"shouldDismissOnMaskViewTouch", maskCloses}}))));
        modal->prepareToPresent();
        ASSERT_TRUE(ended(modal->webView()));
        posted.clear();
        modal->present(true);
        modal->present(true);
        EXPECT_TRUE(modal->animationLock());
        EXPECT_TRUE(modal->dismissCrossView()->isHidden());
        advance(0.1);
        EXPECT_EQ(posted, std::vector<std::string>{"KModalAdvertWillPresentNotification+animated=1"});
        advance(0.7);
        EXPECT_EQ(count("KModalAdvertDidPresentNotification+animated=1"), 1u);
        EXPECT_FALSE(modal->animationLock());
        EXPECT_FALSE(modal->dismissCrossView()->isHidden());

        window->tap(CGPointMake(10, 10));
        advance(1);
        EXPECT_EQ(count("KModalAdvertDidDismissNotification+animated=1"), maskCloses ? 1u : 0u);
        EXPECT_EQ(static_cast<bool>(modal->maskView()->superview()), !maskCloses);
        if (maskCloses) continue;
        window->tap(CGPointMake(60, 234));  // the cross
        advance(1);
        EXPECT_EQ(count("KModalAdvertWillDismissNotification+animated=1"), 1u);
        EXPECT_EQ(count("KModalAdvertDidDismissNotification+animated=1"), 1u);
        EXPECT_FALSE(modal->maskView()->superview());
    }

    auto crossless = as<KWebViewModalAdvert>(make(description(
        "KAdvertTypeWebViewModal", nsdict({{"HTML", "<p>Kite</p>"}, {"baseURL", server.urlText("/")},
                                           {"shouldShowDissmissCrossView", false}}))));
    crossless->prepareToPresent();
    ASSERT_TRUE(ended(crossless->webView()));
    crossless->present(true);
    advance(1);
    EXPECT_FALSE(crossless->dismissCrossView()->superview());
}

// The web page in a navigation controller: the bar's title and cancel button, the transition style it
// fades in with, and the did-present and did-dismiss events 0.4 seconds after an animated presentation
// or dismissal, at once without.
TEST_F(WebViewAdvertTest, TheControllerModalAdvertPresentsInANavigationController) {
    auto advert = as<KWebViewViewControllerModalAdvert>(make(description(
        "KAdvertTypeWebViewViewControllerModal",
        nsdict({{"HTML", "<p>Kite</p>"}, {"baseURL", server.urlText("/")}, {"navigationItemTitle", "Offer"},
                {"navigationItemCancelButtonTitle", "Close"}, {"navigationBarHidden", "YES"},
                {"transitionStyle", 2}}))));
    EXPECT_THROW(advert->present(true), NSException);
    advert->prepareToPresent();
    ASSERT_TRUE(ended(advert->webView()));
    posted.clear();

    advert->present(true);
    auto navigation = as<UINavigationController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->topViewController(), advert->viewController());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    Ref<UINavigationItem> item = advert->viewController()->navigationItem();
    EXPECT_EQ(item->title()->utf8(), "Offer");
    EXPECT_EQ(item->leftBarButtonItem()->title()->utf8(), "Close");
    EXPECT_EQ(advert->webView()->superview(), advert->viewController()->view());
    EXPECT_EQ(posted, std::vector<std::string>{"KModalAdvertWillPresentNotification+animated=1"});
    EXPECT_EQ(navigation->modalTransitionStyle(), UIModalTransitionStyleCrossDissolve);
    advance(0.1);
    float opacity = navigation->view()->layer()->presentationLayer()->opacity();
    EXPECT_GT(opacity, 0);
    EXPECT_LT(opacity, 1);
    advance(0.29);
    EXPECT_EQ(count("KModalAdvertDidPresentNotification+animated=1"), 0u);
    advance(0.02);
    EXPECT_EQ(count("KModalAdvertDidPresentNotification+animated=1"), 1u);

    item->leftBarButtonItem()->performAction();
    EXPECT_EQ(count("KModalAdvertWillDismissNotification+animated=1"), 1u);
    advance(0.41);
    EXPECT_EQ(count("KModalAdvertDidDismissNotification+animated=1"), 1u);
    EXPECT_FALSE(root->presentedViewController());

    posted.clear();
    advert->present(false);
    advert->dismiss(false);
    EXPECT_EQ(posted, (std::vector<std::string>{"KModalAdvertWillPresentNotification+animated=0",
                                                "KModalAdvertDidPresentNotification+animated=0",
                                                "KModalAdvertWillDismissNotification+animated=0",
                                                "KModalAdvertDidDismissNotification+animated=0"}));
}
