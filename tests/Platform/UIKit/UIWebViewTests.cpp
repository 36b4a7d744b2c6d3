/*
 * Drives UIWebView against a local AppServer and temporary files while LoadRecorder writes down
 * each delegate call. The tests check the order of should, start and finish or fail, what stays
 * shown after a failure, and links with their navigation types. They also cover drawing the page,
 * tapping links, and charging loaded bytes to the web pages' memory budget. Each test gets a 320 x
 * 480 view with the recorder as delegate. load() clears the events, starts a request and runs the
 * server until loading stops.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIWebView.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "tests/support/AppServer.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {
// Writes down every call of the delegate, and refuses the links it is told to.
class LoadRecorder : public UIWebViewDelegate {
public:
    // Records the navigation type as a number followed by the URL, and refuses the load only when
    // the URL equals the refused string.
    bool webViewShouldStartLoadWithRequestNavigationType(const Ref<UIWebView>&, const Ref<NSURLRequest>& request,
                                                         UIWebViewNavigationType type) override {
        std::string url = request->URL()->absoluteString()->utf8();
        events.push_back("should " + std::to_string(type) + " " + url);
        return url != refused;
    }
    void webViewDidStartLoad(const Ref<UIWebView>&) override { events.push_back("start"); }
    void webViewDidFinishLoad(const Ref<UIWebView>&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(const Ref<UIWebView>&, const Ref<NSError>& error) override {
        events.push_back("fail " + std::to_string(error->code()) + " " + error->localizedDescription()->utf8());
    }
    std::vector<std::string> events;
    std::string refused;
};

std::string repeatedText(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Turns null data into "(nil)" so a missing page can be compared as a string.
std::string text(const Ref<NSData>& data) {
    return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : std::string("(nil)");
}
}  // namespace

class WebView : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        webView = UIWebView::webViewWithFrame(CGRectMake(0, 0, 320, 480));
        webView->setDelegate(recorder);
    }
    // The transfer engine from HTTPTransferEngine::main() is shared, so it is reset after each
    // test.
    void TearDown() override { HTTPTransferEngine::main().reset(); }
    // Loads the URL and waits for the outcome.
    void load(const std::string& url) {
        recorder->events.clear();
        webView->loadRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(ns(url))));
        // The assertion fails the test if runUntil returns false rather than seeing the load end.
        ASSERT_TRUE(AppServer::runUntil([&] { return !webView->isLoading(); }));
    }

    AppServer server;
    TemporaryFolder folder;
    Ref<UIWebView> webView;
    std::shared_ptr<LoadRecorder> recorder = std::make_shared<LoadRecorder>();
};

TEST_F(WebView, LoadsFilesAndWebPagesAndFailsOnAnythingElse) {
    std::ofstream(folder.path() + "/page.html") << "<p>file</p>";
    server.writeFile("page.html", "<p>served</p>");
    // A .settings file next to a served file sets that file's response, here status 500, which the
    // view reports as -1011.
    server.writeFile("broken.html.settings", R"({"status": 500})");
    // Pages that the renderer refuses, by their shape, by their loading's steps, and by their length: 16 MiB
    // of text sent as a few kilobytes of gzip is read no further than a page may be.
    server.writeFile("tags.html", repeatedText("<br>", 10001));
    // A selector of p followed by 14 descendant divs, applied over 200 nested divs, is expected to
    // pass the 4000000-step limit.
    server.writeFile("steps.html", "<style>p" + repeatedText(" div", 14) + " { color: red }</style>" +
                                       repeatedText("<div>", 200) + "deep");
    // The expected failure names the 1048576-byte limit on the body.
    server.writeFile("long.html", AppServer::gzip(std::string(1 << 20, 'x'), 16));
    server.writeFile("long.html.settings", R"({"headers": {"Content-Encoding": "gzip"}})");
    struct Case {
        std::string url;
        const char* outcome;
        const char* shown;  // nullptr: what was shown before stays
    };
    // Cases run in order and share one view. A nullptr in shown means the previous case's data
    // must remain, so each failure after a success is checked against the page loaded before it.
    const Case cases[] = {
        {"file://" + folder.path() + "/page.html", "finish", "<p>file</p>"},
        {server.urlText("/page.html"), "finish", "<p>served</p>"},
        {"file://" + folder.path() + "/missing.html", "fail", nullptr},
        {server.urlText("/missing.html"), "fail -1011", nullptr},
        {server.urlText("/broken.html"), "fail -1011", nullptr},
        {"ftp://127.0.0.1/page.html", "fail -1002", nullptr},
        {server.urlText("/tags.html"), "fail -1103 The page is refused: it has more than 10000 tags", nullptr},
        {server.urlText("/steps.html"),
         "fail -1103 The page is refused: loading and styling it takes more than 4000000 steps", nullptr},
        {server.urlText("/long.html"), "fail 10 The response is too large: its body passed 1048576 bytes", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string before = text(webView->loadedData());
        load(c.url);
        // Every URL load gives exactly three events. The outcome is matched as a prefix (rfind at
        // 0), so "fail" alone matches any failure.
        ASSERT_EQ(recorder->events.size(), 3u);
        EXPECT_EQ(recorder->events[0], "should 5 " + c.url);
        EXPECT_EQ(recorder->events[1], "start");
        EXPECT_EQ(recorder->events[2].rfind(c.outcome, 0), 0u) << recorder->events[2];
        EXPECT_EQ(text(webView->loadedData()), c.shown ? c.shown : before);
        if (c.shown) EXPECT_EQ(webView->loadedURL()->absoluteString()->utf8(), c.url);
        // request() names the attempted URL even after a failure. loadedURL is checked only when a
        // page was shown.
        EXPECT_EQ(webView->request()->URL()->absoluteString()->utf8(), c.url);
    }

    // HTML text shows with its base URL without asking the delegate.
    recorder->events.clear();
    // HTML text skips the delegate's should step. The view reports loading at once, and start and
    // finish arrive only when time advances.
    webView->loadHTMLStringBaseURL(ns("<p>text</p>"), server.url("/base/"));
    EXPECT_TRUE(webView->isLoading());
    advance(0.1);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(text(webView->loadedData()), "<p>text</p>");
    EXPECT_EQ(webView->loadedURL()->absoluteString()->utf8(), server.urlText("/base/"));
}

TEST_F(WebView, LinksAskTheDelegateWithTheirNavigationTypeAndANewLoadEndsTheOld) {
    server.writeFile("base/next.html", "<p>next</p>");
    // The relative link next.html resolves against /base/index.html to /base/next.html.
    webView->loadHTMLStringBaseURL(ns("<a href=\"next.html\">next</a>"), server.url("/base/index.html"));
    advance(0.1);

    // A refused link loads nothing.
    recorder->events.clear();
    recorder->refused = server.urlText("/base/next.html");
    // followLink with no type asks with type 0. Because the URL is refused, only the should event
    // appears and nothing loads.
    webView->followLink(ns("next.html"));
    EXPECT_EQ(recorder->events, std::vector<std::string>{"should 0 " + recorder->refused});
    EXPECT_FALSE(webView->isLoading());

    recorder->refused.clear();
    recorder->events.clear();
    // The same link followed as a reload asks with type 3 and then loads normally.
    webView->followLink(ns("next.html"), UIWebViewNavigationTypeReload);
    ASSERT_TRUE(AppServer::runUntil([&] { return !webView->isLoading(); }));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should 3 " + server.urlText("/base/next.html"), "start", "finish"}));
    EXPECT_EQ(text(webView->loadedData()), "<p>next</p>");

    // A load replaced before its end reports nothing; the new one ends as usual.
    recorder->events.clear();
    // A second load started at once replaces the first. Both report start, but only the
    // replacement finishes, and the first reports no failure.
    webView->loadRequest(NSURLRequest::requestWithURL(server.url("/base/next.html")));
    webView->loadHTMLStringBaseURL(ns("<p>instead</p>"), nullptr);
    advance(0.1);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should 5 " + server.urlText("/base/next.html"), "start", "start", "finish"}));
    EXPECT_EQ(text(webView->loadedData()), "<p>instead</p>");
    EXPECT_FALSE(webView->isLoading());
}

// The page shown is drawn over the view's background, and a tap on a link (by its text or through the
// window) asks the delegate as a clicked link.
TEST_F(WebView, DrawsThePageAndTapsItsLinks) {
    webView->setFrame(CGRectMake(0, 0, 320, 60));
    webView->setBackgroundColor(UIColor::blueColor());
    auto window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    window->addSubview(webView);
    window->makeKeyAndVisible();
    // With no page shown, there is no link to tap.
    EXPECT_FALSE(webView->tapLinkWithTextOrHref(ns("Buy")));  // nothing shown yet

    // With margin 0, the green div takes the top 30 points, and the link's 60 x 20 image follows
    // it. The window tap at (30, 40) is expected to land on that link.
    webView->loadHTMLStringBaseURL(
        ns("<body style=\"margin:0\"><div style=\"width:100px; height:30px; background:#00ff00\"></div>"
           "<a href=\"buy.html\"><img src=\"nothing.png\" width=\"60\" height=\"20\" alt=\"\">Buy</a></body>"),
        server.url("/shop/"));
    advance(0.1);
    Ref<UIImage> shot = UIViewRenderImage(window, 1);
    // (250, 15) lies past the 100-point-wide div, where the view's blue background shows through.
    EXPECT_EQ(shot->CGImage()->pixelAt(50, 15), 0x00FF00FFu);   // the page
    EXPECT_EQ(shot->CGImage()->pixelAt(250, 15), 0x0000FFFFu);  // the view's background around it

    recorder->refused = server.urlText("/shop/buy.html");
    recorder->events.clear();
    // Tapping by text, by href and through the window each ask the delegate once. The link is
    // refused so nothing loads, and the unknown "Sell" adds no event, which makes three events.
    EXPECT_TRUE(webView->tapLinkWithTextOrHref(ns("Buy")));
    EXPECT_TRUE(webView->tapLinkWithTextOrHref(ns("buy.html")));
    window->tap(CGPointMake(30, 40));
    EXPECT_FALSE(webView->tapLinkWithTextOrHref(ns("Sell")));
    EXPECT_EQ(recorder->events, std::vector<std::string>(3, "should 0 " + server.urlText("/shop/buy.html")));
}

// The bytes the view keeps of the page it loaded are charged to the web pages' memory beside the page,
// until the view goes: a page that fits where its bytes kept beside it do not fails its load.
TEST_F(WebView, KeepsWhatItLoadedChargedToTheWebPagesMemory) {
    ResourceBudget& memory = WebPageRenderer::memoryBudget();
    // Its destructor sets the limit back to 0 even when an ASSERT ends the test early.
    struct LimitRestored {
        ~LimitRestored() { WebPageRenderer::memoryBudget().setLimit(0); }
    } restored;
    const std::string page = "<p>" + std::string(200'000, 'x') + "</p>";
    server.writeFile("kept.html", page);
    const size_t before = memory.inUse();
    size_t pageAlone = 0;
    {
        // A renderer alone measures the page's own charge. It is destroyed at the end of the
        // block, so its charge is released before the view loads.
        WebPageRenderer alone;
        ASSERT_TRUE(alone.loadHTMLString(page, nullptr));
        pageAlone = memory.inUse() - before;
    }
    load(server.urlText("/kept.html"));
    ASSERT_EQ(recorder->events.back(), "finish");
    // The view's charge covers the rendered page plus the raw bytes it keeps.
    EXPECT_GE(memory.inUse() - before, pageAlone + page.size());
    // Dropping the view must give back everything it charged.
    webView = nullptr;
    EXPECT_EQ(memory.inUse(), before);

    webView = UIWebView::webViewWithFrame(CGRectMake(0, 0, 320, 480));
    webView->setDelegate(recorder);
    // The new limit leaves room for the page plus only half its bytes. The page fits but the kept
    // bytes don't, so the load fails, nothing is kept and the charge returns to before.
    memory.setLimit(before + pageAlone + page.size() / 2);
    load(server.urlText("/kept.html"));
    EXPECT_EQ(recorder->events.back().rfind("fail -1103 The page is refused: the page of " + std::to_string(page.size()) +
                                                " bytes does not fit in what is left of the web pages' memory (",
                                            0),
              0u)
        << recorder->events.back();
    EXPECT_EQ(text(webView->loadedData()), "(nil)");
    EXPECT_EQ(memory.inUse(), before);
}
