// HTML pages laid out by the engine and drawn on Cairo: text, blocks and images (over HTTP from the local
// server and from files) land in the pixels, links are found by point and by text, and bad pages or
// images never bring the process down.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "tests/support/AppServer.h"
#include "tests/support/OversizedPictures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

// PNG bytes of a square of one colour.
std::string squarePNG(const Ref<UIColor>& color, CGFloat side) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), true, 1);
    color->setFill();
    UIRectFill(CGRectMake(0, 0, side, side));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    Ref<NSData> data = UIImagePNGRepresentation(image);
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->length());
}

// A white bitmap the page is drawn on, read back pixel by pixel.
class Canvas {
public:
    Canvas(int width, int height) : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {
        cr_ = cairo_create(surface_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    ~Canvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_t* context() const { return cr_; }
    // 0xRRGGBB
    uint32_t pixel(int x, int y) const {
        cairo_surface_flush(surface_);
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    // Pixels of the rectangle that are not white.
    int inkIn(int x0, int y0, int x1, int y1) const {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += pixel(x, y) != 0xFFFFFF;
        return ink;
    }
    void writePNG(const std::string& path) const { cairo_surface_write_to_png(surface_, path.c_str()); }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

}  // namespace

TEST(WebPageRenderer, DrawsTextBlocksAndImagesFromTheServer) {
    TestEnvironment environment;
    AppServer server;
    server.writeFile("creative/green.png", squarePNG(UIColor::greenColor(), 10));
    std::string bluePath = environment.home().root() + "/blue.png";
    std::string blue = squarePNG(UIColor::blueColor(), 10);
    ASSERT_TRUE(NSData::dataWithBytes(blue.data(), blue.size())->writeToFile(ns(bluePath), true));

    WebPageRenderer page;
    page.loadHTMLString(R"(<html><body style="margin:0">
        <div style="background-color:#ff0000; width:40px; height:20px"></div>
        <img src="green.png" width="30" height="30"><img src="file://)" + bluePath + R"(" width="20" height="20">
        <p style="margin:0; font-size:20px">Hello banner</p>
        </body></html>)",
                        server.url("/creative/"));
    page.layoutAtWidth(320);
    // The server's image arrives on the run loop and the page is laid out and drawn again with it.
    bool arrived = false;
    page.setImageArrivalHandler([&] { arrived = true; });
    ASSERT_TRUE(AppServer::runUntil([&] { return page.imageUse().fetching == 0; }));
    EXPECT_TRUE(arrived);
    EXPECT_EQ(page.imageUse().kept, 1u);
    EXPECT_EQ(page.imageUse().decodedBytes, 10u * 10 * 4);
    EXPECT_GE(page.contentHeight(), 70);
    EXPECT_LT(page.contentHeight(), 100);

    Canvas canvas(320, 100);
    page.drawInContext(canvas.context(), CGPointMake(0, 0), CGRectMake(0, 0, 320, 100));
    canvas.writePNG(environment.home().root() + "/page.png");
    EXPECT_EQ(canvas.pixel(20, 10), 0xFF0000u);  // the block
    EXPECT_EQ(canvas.pixel(60, 10), 0xFFFFFFu);  // beside it
    EXPECT_EQ(canvas.pixel(15, 35), 0x00FF00u);  // the image from the server, scaled to 30 x 30
    EXPECT_EQ(canvas.pixel(40, 40), 0xFFFFFFu);  // the file's image: a page from the server reads no files
    EXPECT_GT(canvas.inkIn(0, 52, 160, page.contentHeight()), 50);  // the text
    EXPECT_EQ(server.requests().size(), 1u);

    // Drawn lower and clipped to the top half: the block moves, nothing is drawn below the clip.
    Canvas clipped(320, 100);
    page.drawInContext(clipped.context(), CGPointMake(10, 25), CGRectMake(0, 0, 320, 50));
    EXPECT_EQ(clipped.pixel(5, 30), 0xFFFFFFu);
    EXPECT_EQ(clipped.pixel(30, 35), 0xFF0000u);
    EXPECT_EQ(clipped.inkIn(0, 50, 320, 100), 0);
}

// Only a page loaded from a file reads files, through the bounded file read: a page from the network, or
// text without a file URL, is laid out and drawn without them, whatever base its markup names.
TEST(WebPageRenderer, OnlyAPageFromAFileReadsFiles) {
    TestEnvironment environment;
    const std::string folder = environment.home().root();
    std::string blue = squarePNG(UIColor::blueColor(), 10);
    ASSERT_TRUE(NSData::dataWithBytes(blue.data(), blue.size())->writeToFile(ns(folder + "/blue.png"), true));
    ASSERT_EQ(::mkfifo((folder + "/pipe.png").c_str(), 0600), 0);
    auto image = [](const std::string& src) {
        return R"(<body style="margin:0"><img src=")" + src +
               R"(" width="20" height="20"><p style="margin:0">after</p></body>)";
    };
    const Ref<NSURL> filePage = NSURL::fileURLWithPath(ns(folder + "/page.html"));
    const Ref<NSURL> serverPage = NSURL::URLWithString(ns("https://ads.test/banner/page.html"));
    struct Case {
        const char* what;
        std::string html;
        Ref<NSURL> base;
        bool drawsImage;
    } cases[] = {
        {"a file page's relative image", image("blue.png"), filePage, true},
        {"a file page's file URL", image("file://" + folder + "/blue.png"), filePage, true},
        {"a server page's file URL", image("file://" + folder + "/blue.png"), serverPage, false},
        {"a server page naming a file base",
         "<head><base href=\"file://" + folder + "/\"></head>" + image("blue.png"), serverPage, false},
        {"text without a base URL", image("file://" + folder + "/blue.png"), nullptr, false},
        {"a file page's endless device", image("file:///dev/zero"), filePage, false},
        {"a file page's FIFO", image("pipe.png"), filePage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebPageRenderer page;
        page.loadHTMLString(c.html, c.base);
        page.layoutAtWidth(100);
        EXPECT_GT(page.contentHeight(), 20);  // the image's box and the text after it
        Canvas canvas(100, 40);
        page.drawInContext(canvas.context(), CGPointMake(0, 0), CGRectMake(0, 0, 100, 40));
        EXPECT_EQ(canvas.pixel(10, 10), c.drawsImage ? 0x0000FFu : 0xFFFFFFu);
        EXPECT_GT(canvas.inkIn(0, 20, 100, 40), 0);  // the text
    }
}

// Later draws replay the page's first drawing until the page is laid out at another width or replaced,
// and the replay is drawn at the target's scale.
TEST(WebPageRenderer, DrawsAgainWhatTheWidthOrANewPageChanges) {
    TestEnvironment environment;
    WebPageRenderer page;
    page.loadHTMLString(R"(<body style="margin:0"><div style="float:right; width:40px; height:20px; background:#ff0000"></div></body>)",
                        nullptr);
    struct Step {
        int width;
        const char* html;  // nullptr: the same page
        int redX;          // where the block is
        int whiteX;        // where it is not
    } steps[] = {
        {320, nullptr, 300, 250},
        {320, nullptr, 300, 250},
        {200, nullptr, 180, 300},
        {320, nullptr, 300, 180},
        {320, R"(<body style="margin:0"><div style="width:40px; height:20px; background:#ff0000"></div></body>)", 20, 300},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.width);
        if (step.html) page.loadHTMLString(step.html, nullptr);
        page.layoutAtWidth(step.width);
        Canvas canvas(320, 30);
        page.drawInContext(canvas.context(), CGPointMake(0, 0), CGRectMake(0, 0, 320, 30));
        EXPECT_EQ(canvas.pixel(step.redX, 10), 0xFF0000u);
        EXPECT_EQ(canvas.pixel(step.whiteX, 10), 0xFFFFFFu);
    }

    // At twice the scale the block covers twice the pixels, edge to edge.
    Canvas doubled(640, 60);
    cairo_scale(doubled.context(), 2, 2);
    page.drawInContext(doubled.context(), CGPointMake(0, 0), CGRectMake(0, 0, 320, 30));
    EXPECT_EQ(doubled.pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(doubled.pixel(79, 39), 0xFF0000u);
    EXPECT_EQ(doubled.pixel(80, 39), 0xFFFFFFu);
    EXPECT_EQ(doubled.pixel(79, 40), 0xFFFFFFu);
}

TEST(WebPageRenderer, FindsLinksByPointTextAndHref) {
    TestEnvironment environment;
    WebPageRenderer page;
    page.loadHTMLString(R"(<body style="margin:0; font-size:20px">
        <p style="margin:0"><a href="/buy?item=1">Buy now</a> or <a href="https://example.com/more"> Read more </a></p>
        <div style="height:30px"></div>
        <a href="page2.html"><img src="nothing:here" width="40" height="40"></a>
        </body>)",
                        NSURL::URLWithString(ns("http://ads.test/banner/index.html")));
    page.layoutAtWidth(320);

    struct Case {
        const char* lookup;
        const char* url;
    } cases[] = {
        {"Buy now", "http://ads.test/buy?item=1"},
        {"Read more", "https://example.com/more"},
        {"/buy?item=1", "http://ads.test/buy?item=1"},
        {"http://ads.test/banner/page2.html", "http://ads.test/banner/page2.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookup);
        auto link = page.linkWithTextOrHref(c.lookup);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->url->absoluteString()->utf8(), c.url);
        // The centre of the link's frame is over the same link.
        auto tapped = page.linkAtPoint(CGPointMake(CGRectGetMidX(link->frame), CGRectGetMidY(link->frame)));
        ASSERT_TRUE(tapped);
        EXPECT_EQ(tapped->url->absoluteString()->utf8(), c.url);
    }
    EXPECT_FALSE(page.linkWithTextOrHref("Nowhere"));
    EXPECT_FALSE(page.linkAtPoint(CGPointMake(300, 35)));  // the empty block
    EXPECT_FALSE(page.linkAtPoint(CGPointMake(-5, 5000)));
}

TEST(WebPageRenderer, BadPagesAndImagesNeverCrash) {
    TestEnvironment environment;
    AppServer server;
    server.writeFile("broken.png", "\x89PNG not really");
    const char* pages[] = {
        "",
        "just text, no tags",
        "<html><body><div><p><table><tr><td>unclosed",
        "</div></p><<<>>>&&&;<a href>x</a><img><img src>",
        "<img src='broken.png'><img src='missing.png'><img src='javascript:alert(1)'><img src='data:image/png;base64,AAAA'>",
        "<div style='width:-5px; height:99999999px; font-size:-3px; background:url(missing.png) repeat'>x</div>",
        "<ul><li>one<ol><li>two</ol></ul><table><td colspan=0 rowspan=-1>cell</table>",
        "\xff\xfe<b>\xc3(</b>",
    };
    std::string deep;  // nested far too deep: refused at once, shown as an empty page
    for (int i = 0; i < 5000; ++i) deep += "<b><i>";
    std::vector<std::string> all(std::begin(pages), std::end(pages));
    all.push_back(deep);
    // One word of a megabyte: drawn, its glyphs' advances pass what an int holds.
    all.push_back("<p style='font-size:40px'>" + std::string(1000000, 'W') + "</p>");
    for (const std::string& html : all) {
        SCOPED_TRACE(html.substr(0, 80));
        WebPageRenderer page;
        page.loadHTMLString(html, server.url("/"));
        for (CGFloat width : {0.0, 1.0, 320.0}) page.layoutAtWidth(width);
        Canvas canvas(64, 64);
        page.drawInContext(canvas.context(), CGPointMake(0.5, -3), CGRectMake(0, 0, 64, 64));
        page.linkAtPoint(CGPointMake(1, 1));
        page.linkWithTextOrHref("x");
        EXPECT_GE(page.contentHeight(), 0);
    }
    EXPECT_FALSE(WebPageRenderer::isFetchableURL(NSURL::URLWithString(ns("javascript:alert(1)"))));
    EXPECT_FALSE(WebPageRenderer::isFetchableURL(nullptr));
    EXPECT_TRUE(WebPageRenderer::isFetchableURL(NSURL::URLWithString(ns("HTTPS://ads.test/a.png"))));
}

namespace {

std::string repeated(std::string_view text, int times) {
    std::string all;
    all.reserve(text.size() * size_t(times));
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

}  // namespace

// A page is measured as the engine's parser builds it, and the engine's work on it has a budget of steps
// in every phase (its parse, styles, tables, layout): a page past either is refused at once, with a log
// line that names the bound, and shown as an empty page; one within them is laid out.
TEST(WebPageRenderer, RefusesPagesPastTheEnginesBounds) {
    TestEnvironment environment;
    const std::string nested = repeated("<div>", 200) + "deep";
    std::string copied = repeated("<div>", 1000);
    for (int i = 0; i < 1000; ++i) copied += "<b id=" + std::to_string(i) + ">";
    copied += repeated("</div>x", 1000);
    std::string longRule = "<style>* {";
    for (int i = 0; longRule.size() < 40000; ++i) longRule += "p" + std::to_string(i) + ": x; ";
    longRule += "}</style>" + repeated("<b>x</b>", 500);
    std::string variables = "<style>body { --v0: xxxxxxxxxx;";
    for (int i = 1; i < 24; ++i) {
        std::string before = "var(--v" + std::to_string(i - 1) + ")";
        variables += " --v" + std::to_string(i) + ": " + before + " " + before + ";";
    }
    variables += " }</style><p>x</p>";
    std::string nthChild = "<style>";
    for (int i = 0; i < 200; ++i) nthChild += "b:nth-child(" + std::to_string(i) + "n+1){color:red}";
    nthChild += "</style><p>" + repeated("<b>x</b>", 1000);
    const char* loading = "loading and styling it takes more than 4000000 steps";
    const char* layout = "laying it out takes more than 1000000 steps";
    struct Case {
        const char* what;
        std::string html;
        const char* said;  // the refusal's log line, or nullptr for a page shown
    } cases[] = {
        {"stray end tags between opening ones", repeated("<div></i>", 50000), "it has more than 10000 tags"},
        {"fewer stray end tags between opening ones", repeated("<div></i>", 4000), "parsing it takes more than 32 MiB"},
        {"a self-closing mark on elements that are not void", repeated("<span/>", 5000) + "x",
         "parsing it takes more than 32 MiB"},
        {"200 nested blocks", nested, nullptr},
        {"200 nested blocks under a selector of 15 descendant steps",
         "<style>p" + repeated(" div", 14) + " { color: red }</style>" + nested, loading},
        {"formatting elements copied again for each closed block", copied, "parsing it takes more than"},
        {"text in a frameset, an error of the parser's for each character",
         repeated("<frameset>", 200) + std::string(900000, 'x'), "parsing it takes more than"},
        {"a selector longer than the engine parses in one go", "<style>" + repeated("b>", 600) + "b { color: red }</style>x",
         "a selector of its styles is longer than 1024 bytes"},
        {"blocks laid out as table cells nested 30 deep",
         repeated("<div style=\"display:table-cell\">", 30) + "x" + repeated("</div>", 30), layout},
        {"table rows nested 20 deep, each in boxes the engine adds",
         repeated("<div style=\"display:table-row\">", 20) + "x" + repeated("</div>", 20), layout},
        {"blocks laid out as table cells side by side",
         repeated("<div style=\"display:table-cell\">x</div>", 20), nullptr},
        {"a cell spanning two billion columns", "<table><tr><td colspan=\"2000000000\">x</td></tr></table>",
         "its tables have more than 65536 cells"},
        {"a cell spanning two billion columns in boxes the engine adds",
         "<div style=\"display:table-cell\" colspan=\"2000000000\">x</div>", "its tables have more than 65536 cells"},
        {"rows of a table as long as its widest",
         "<table><tr>" + repeated("<td>", 300) + repeated("<tr>", 299) + "</table>", "its tables have more than 65536 cells"},
        {"a cell spanning 1000 columns", "<table><tr><td colspan=\"1000\">x<tr><td>y</table>", nullptr},
        {"a long rule applied to every element", longRule, loading},
        {"generated content of many words on every element",
         "<style>*::before { content: \"" + repeated("a ", 2000) + "\" }</style>" + repeated("<b>x</b>", 1000), loading},
        {"style variables each made of two others", variables, loading},
        {"selectors of the places of many siblings", nthChild, loading},
        {"void and closed elements in a row", repeated("<br><span>x</span>", 500), nullptr},
        {"more than 1 MiB", std::string((1 << 20) + 1, 'x'), "it is longer than 1048576 bytes"},
        {"more than 10000 tags", repeated("<br>", 10001), "it has more than 10000 tags"},
        {"more words than the engine is given", repeated("a ", 10001), "it has more than 20000 elements and words"},
    };
    const size_t memoryBefore = WebPageRenderer::memoryBudget().inUse();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WebPageRenderer page;
        std::string said;
        NSLogSetOutput([&](const std::string& text) { said += text + "\n"; });
        std::string refusal;
        const bool loaded = page.loadHTMLString(c.html, nullptr, &refusal);
        page.layoutAtWidth(320);
        bool shown = page.contentHeight() > 0;
        NSLogSetOutput({});
        EXPECT_EQ(shown, c.said == nullptr);
        // A page refused before its loading ends answers that it did not load, and why; its layout comes
        // after.
        EXPECT_EQ(loaded, c.said == nullptr || c.said == layout);
        if (!loaded && c.said) EXPECT_NE(refusal.find(c.said), std::string::npos) << refusal;
        if (c.said) EXPECT_NE(said.find(std::string("refused a page: ") + c.said), std::string::npos) << said;
        // A page refused, at its load or at its layout, gives back the memory that it was charged.
        if (c.said) EXPECT_EQ(WebPageRenderer::memoryBudget().inUse(), memoryBefore);
        Canvas canvas(64, 64);
        page.drawInContext(canvas.context(), CGPointMake(0, 0), CGRectMake(0, 0, 64, 64));
        page.linkAtPoint(CGPointMake(1, 1));
    }
}

// A page of ordinary content near the bounds of a page's shape (about 10,000 tags of headings, text with
// styles and links, lists and tables, under a style sheet) is loaded, laid out and drawn to its end within
// the engine's budgets of steps.
TEST(WebPageRenderer, DrawsAPageNearTheBoundsOfItsShape) {
    TestEnvironment environment;
    std::string html = "<html><head><style>body { font-family: sans-serif; margin: 8px }"
                       " h2 { color: #333366; border-bottom: 1px solid #999 } .price { color: #aa0000; font-weight: bold }"
                       " td { border: 1px solid #ccc; padding: 2px } li a { text-decoration: none }"
                       " table { border-collapse: collapse; width: 100% } .note { font-style: italic; color: #666 }"
                       "</style></head><body>";
    int section = 0;
    auto tags = [&] { return size_t(std::count(html.begin(), html.end(), '<')); };
    while (tags() < 9'700) {
        const std::string n = std::to_string(section++);
        html += "<h2>Offer " + n + "</h2><p>Buy <b>two</b>, get <i>one</i> free: <span class='price'>" + n +
                ".99</span> <a href='/offer/" + n + "'>more</a>.</p><ul>";
        for (int item = 0; item < 4; ++item) {
            const std::string i = std::to_string(item);
            html += "<li><a href='/item/" + i + "'>Item " + i + "</a> in stock</li>";
        }
        html += "</ul><table><tr><th>Size</th><th>Colour</th><th>Price</th></tr>";
        for (int row = 0; row < 3; ++row) {
            html += "<tr><td>M</td><td>Blue</td><td>" + std::to_string(row) + ".50</td></tr>";
        }
        html += "</table><p class='note'>While stocks last.</p>";
    }
    html += "<div style='height: 40px; background: #0000ff'></div></body></html>";
    ASSERT_GT(tags(), 9'500u);
    ASSERT_LE(tags(), 10'000u);

    std::string said;
    NSLogSetOutput([&](const std::string& text) { said += text + "\n"; });
    WebPageRenderer page;
    std::string refusal;
    EXPECT_TRUE(page.loadHTMLString(html, nullptr, &refusal)) << refusal;
    page.layoutAtWidth(320);
    const CGFloat height = page.contentHeight();
    // The page's last block, drawn at the end of the page's drawing.
    Canvas canvas(320, 100);
    page.drawInContext(canvas.context(), CGPointMake(0, 100 - height), CGRectMake(0, 0, 320, 100));
    NSLogSetOutput({});
    EXPECT_EQ(said.find("refused"), std::string::npos) << said;
    EXPECT_GT(height, 10'000);
    EXPECT_EQ(canvas.pixel(160, 100 - 8 - 20), 0x0000FFu);
}

// List items are numbered from their list's start, each after the items before it.
TEST(WebPageRenderer, NumbersTheItemsOfAList) {
    TestEnvironment environment;
    // The leftmost column with ink in a band of rows: an item's number is drawn to the left of its text.
    auto leftmostInk = [](const Canvas& canvas, int top, int bottom) {
        for (int x = 0; x < 200; ++x)
            for (int y = top; y < bottom; ++y)
                if (canvas.pixel(x, y) != 0xFFFFFF) return x;
        return 200;
    };
    WebPageRenderer page;
    page.loadHTMLString("<body style=\"margin:0; font-size:20px; line-height:40px\"><ol style=\"margin:0; padding-left:120px\">" +
                            repeated("<li>x</li>", 10) + "</ol><ol start=\"1000\" style=\"margin:0; padding-left:120px\"><li>x</ol></body>",
                        nullptr);
    page.layoutAtWidth(200);
    ASSERT_GE(page.contentHeight(), 440);
    Canvas canvas(200, 440);
    page.drawInContext(canvas.context(), CGPointMake(0, 0), CGRectMake(0, 0, 200, 440));
    int ninth = leftmostInk(canvas, 320, 360), tenth = leftmostInk(canvas, 360, 400), thousandth = leftmostInk(canvas, 400, 440);
    EXPECT_LT(tenth, ninth);        // "10." is wider than "9."
    EXPECT_LT(thousandth, tenth);   // "1000." than "10."
}

// Images come on the run loop: a page whose images the server never answers is laid out and drawn at
// once, and its images are given up when the page's time for images has passed.
TEST(WebPageRenderer, ImagesTheServerNeverAnswersHoldNothing) {
    TestEnvironment environment;
    AppServer server;
    std::string html = R"(<body style="margin:0"><p style="margin:0">text</p>)";
    for (int i = 0; i < 12; ++i) {
        server.writeFile("never/" + std::to_string(i) + ".png.settings", R"({"answer": "none"})");
        html += "<img src=\"" + std::to_string(i) + ".png\">";
    }
    WebPageRenderer page;
    page.loadHTMLString(html, server.url("/never/"));
    page.layoutAtWidth(100);
    EXPECT_GT(page.contentHeight(), 0);
    EXPECT_EQ(page.imageUse().fetching, 12u);
    Canvas canvas(100, 40);
    page.drawInContext(canvas.context(), CGPointMake(0, 0), CGRectMake(0, 0, 100, 40));
    EXPECT_GT(canvas.inkIn(0, 0, 100, 20), 0);

    const double start = PlatformClock::monotonicNow();
    while (page.imageUse().fetching > 0 && PlatformClock::monotonicNow() - start < 60) {
        NSRunLoop::mainRunLoop()->advanceBy(0.5);
    }
    EXPECT_EQ(page.imageUse().fetching, 0u);
    EXPECT_LE(PlatformClock::monotonicNow() - start, 20.5);  // the page's 20 seconds for images
    EXPECT_EQ(page.imageUse().kept, 0u);
}

// A page keeps at most 32 images and 8 MiB of decoded pictures, however many it names: half of what the
// pages' images may keep together. A picture's size is read from its header, PNG or JPEG, before it is
// decoded.
TEST(WebPageRenderer, APageKeepsItsImagesWithinItsBudget) {
    TestEnvironment environment;
    AppServer server;
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    // 8,386,816 bytes decoded each: one fits in the page's 8 MiB, two do not.
    const std::string big = squarePNG(UIColor::greenColor(), 1448);
    Ref<NSData> jpeg = plainJPEGData(2048, 2048);
    server.writeFile("big/huge.jpg", std::string(reinterpret_cast<const char*>(jpeg->bytes()), jpeg->length()));
    std::string html = "<body><img src=\"huge.jpg\" width=\"8\" height=\"8\">";
    for (int i = 0; i < 40; ++i) {
        server.writeFile("big/" + std::to_string(i) + ".png", big);
        html += "<img src=\"" + std::to_string(i) + ".png\" width=\"8\" height=\"8\">";
    }
    WebPageRenderer page;
    page.loadHTMLString(html, server.url("/big/"));
    ASSERT_TRUE(AppServer::runUntil([&] { return page.imageUse().fetching == 0; }));
    EXPECT_EQ(page.imageUse().kept, 1u);
    EXPECT_EQ(page.imageUse().decodedBytes, size_t(1448) * 1448 * 4);
    EXPECT_LE(server.requests().size(), 32u);
    auto said = [&](const std::string& text) {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(said("huge.jpg: its 2048 x 2048 pixels pass the page's 8 MiB for images"));
    EXPECT_TRUE(said(".png: its 1448 x 1448 pixels pass the page's 8 MiB for images"));
    EXPECT_TRUE(said("the page asks for more than 32 images"));
    NSLogSetOutput({});  // before the lines it wrote to go
}

// The images of every page share one budget: a page's image that does not fit in what the other pages'
// images leave is left out, with a log line, and the page is drawn without it; the memory comes back when
// a page goes.
TEST(WebPageRenderer, PagesShareOneBudgetForTheirImages) {
    TestEnvironment environment;
    struct BudgetRestored {
        ~BudgetRestored() { WebPageRenderer::setImageMemoryBudget(0); }
    } restored;
    WebPageRenderer::setImageMemoryBudget(1 << 20);
    AppServer server;
    server.writeFile("shared/a.png", squarePNG(UIColor::greenColor(), 400));
    server.writeFile("shared/b.png", squarePNG(UIColor::blueColor(), 400));
    const size_t pictureBytes = 400 * 400 * 4;
    auto load = [&](WebPageRenderer& page, const char* name) {
        page.loadHTMLString(std::string("<img src=\"") + name + "\" width=\"8\" height=\"8\">", server.url("/shared/"));
        page.layoutAtWidth(320);
        return AppServer::runUntil([&] { return page.imageUse().fetching == 0; });
    };
    WebPageRenderer second;
    {
        WebPageRenderer first;
        ASSERT_TRUE(load(first, "a.png"));
        EXPECT_EQ(first.imageUse().kept, 1u);
        std::string said;
        NSLogSetOutput([&](const std::string& text) { said += text + "\n"; });
        bool loaded = load(second, "b.png");
        NSLogSetOutput({});
        ASSERT_TRUE(loaded);
        EXPECT_EQ(second.imageUse().kept, 0u);
        EXPECT_EQ(WebPageRenderer::imageMemoryInUse(), pictureBytes);
        EXPECT_NE(said.find("b.png: its picture of 400 x 400 pixels does not fit in what is left of the web pages' images ("),
                  std::string::npos) << said;
        Canvas canvas(320, 20);
        second.drawInContext(canvas.context(), CGPointMake(0, 0), CGRectMake(0, 0, 320, 20));
        EXPECT_EQ(canvas.pixel(4, 4), 0xFFFFFFu);
    }
    EXPECT_EQ(WebPageRenderer::imageMemoryInUse(), 0u);
    ASSERT_TRUE(load(second, "b.png"));
    EXPECT_EQ(second.imageUse().kept, 1u);
    EXPECT_EQ(WebPageRenderer::imageMemoryInUse(), pictureBytes);
}

// Every page alive is charged to one budget of memory, for what the engine holds of it (measured from its
// shape before the engine builds it) and for the images it keeps: a page that does not fit in what the
// others leave is refused with a log line and shows nothing, an image that does not fit is left out, and
// a page gives its memory back when it is replaced or goes.
TEST(WebPageRenderer, PagesAliveShareOneBudgetOfMemory) {
    TestEnvironment environment;
    ResourceBudget& memory = WebPageRenderer::memoryBudget();
    struct LimitRestored {
        ~LimitRestored() { WebPageRenderer::memoryBudget().setLimit(0); }
    } restored;
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    const std::string html = "<p>" + repeated("Buy two, get one free. ", 40) + "</p>";
    const size_t before = memory.inUse();
    size_t onePage = 0;
    {
        WebPageRenderer alone;
        ASSERT_TRUE(alone.loadHTMLString(html, nullptr));
        onePage = memory.inUse() - before;
    }
    EXPECT_EQ(memory.inUse(), before);
    // A banner's page of text is charged more than its text and less than a megabyte.
    EXPECT_GT(onePage, html.size());
    EXPECT_LT(onePage, size_t(1) << 20);

    memory.setLimit(before + 2 * onePage + onePage / 2);
    std::vector<std::unique_ptr<WebPageRenderer>> pages;
    for (int i = 0; i < 3; ++i) pages.push_back(std::make_unique<WebPageRenderer>());
    EXPECT_TRUE(pages[0]->loadHTMLString(html, nullptr));
    EXPECT_TRUE(pages[1]->loadHTMLString(html, nullptr));
    logged.clear();
    EXPECT_FALSE(pages[2]->loadHTMLString(html, nullptr));
    EXPECT_EQ(memory.inUse(), before + 2 * onePage);
    EXPECT_EQ(pages[2]->contentHeight(), 0);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("refused a page: the page of " + std::to_string(onePage >> 10) +
                             " KiB does not fit in what is left of the web pages' memory"),
              std::string::npos) << logged[0];
    // A page loaded again gives back what the page before took first.
    EXPECT_TRUE(pages[1]->loadHTMLString(html, nullptr));
    pages[0].reset();
    EXPECT_TRUE(pages[2]->loadHTMLString(html, nullptr));
    EXPECT_GT(pages[2]->contentHeight(), 0);

    // An image is charged to the page's memory too, its body's bound of 4 MiB while it is fetched and then
    // its picture: one whose picture does not fit in what is left beside its body is left out.
    AppServer server;
    server.writeFile("memory/a.png", squarePNG(UIColor::greenColor(), 400));
    logged.clear();
    memory.setLimit(0);
    ASSERT_TRUE(pages[1]->loadHTMLString("<img src=\"a.png\">" + html, server.url("/memory/")));
    EXPECT_EQ(pages[1]->imageUse().fetching, 1u);
    memory.setLimit(memory.inUse() + 400 * 400 * 4 - 1);
    pages[1]->layoutAtWidth(320);
    ASSERT_TRUE(AppServer::runUntil([&] { return pages[1]->imageUse().fetching == 0; }));
    EXPECT_EQ(pages[1]->imageUse().kept, 0u);
    EXPECT_EQ(WebPageRenderer::imageMemoryInUse(), 0u);
    EXPECT_LE(memory.inUse(), memory.limit());
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("a.png: its picture of 400 x 400 pixels does not fit in what is left of the web pages' memory") !=
               std::string::npos;
    }));
    memory.setLimit(0);
    ASSERT_TRUE(pages[1]->loadHTMLString("<img src=\"a.png\">" + html, server.url("/memory/")));
    pages[1]->layoutAtWidth(320);
    ASSERT_TRUE(AppServer::runUntil([&] { return pages[1]->imageUse().fetching == 0; }));
    EXPECT_EQ(pages[1]->imageUse().kept, 1u);
    EXPECT_GE(memory.inUse(), before + 2 * onePage + 400 * 400 * 4);

    // Where the picture would fit but not the body's bound, the fetch waits, and is given up at the page's
    // time for images.
    logged.clear();
    memory.setLimit(memory.inUse() + onePage + 2 * 400 * 400 * 4);
    ASSERT_TRUE(pages[2]->loadHTMLString("<img src=\"a.png\">" + html, server.url("/memory/")));
    const double start = PlatformClock::monotonicNow();
    while (pages[2]->imageUse().fetching > 0 && PlatformClock::monotonicNow() - start < 60) {
        NSRunLoop::mainRunLoop()->advanceBy(0.5);
    }
    EXPECT_EQ(pages[2]->imageUse().kept, 0u);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("gave up 1 images that the page's 20 seconds for images did not bring") != std::string::npos;
    }));
    NSLogSetOutput({});  // before the lines it wrote to go
}
