// The program's main road against a server that answers badly or with hostile content. Each row of the
// table serves the release answers with one endpoint changed (the check-in, the advert plan, an advertising
// network's creative, a page) and drives the program as a person would: it launches, the road runs from
// the scan screen and back, and every alert the server described is tapped. Whatever the server does, the
// road completes, nothing is written outside the application's home, no local file reaches the server and
// no URL of a scheme the application must not open is opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "App/View/AppViewUIMainNavigationController.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Kestrel/Advert/KWebViewModalAdvert.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/AdvertManager/KAFViewTopAndBottomAdvertsViewController.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/Analytics/AnalyticsEventQueue.h"
#include "Platform/Analytics/Flurry.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSJSONSerializationPrivate.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIKeptRemoteNotification.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIWindow.h"
#include "Platform/UIKit/WebPageRenderer.h"
#include "tests/App/AppRoad.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/AppServer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryHome.h"

namespace {

// What every row's local file holds: a secret that must never reach the server.
constexpr const char* kSecret = "local-secret-5d1e0c";

// A PNG file of 8-bit pixels of the colour type (2 RGB, 6 RGBA) whose header declares width x height
// pixels, over the deflated image data.
std::string pngFile(uint32_t width, uint32_t height, char colourType, const std::string& compressed) {
    auto big = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        std::string body = type + data;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return big(static_cast<uint32_t>(data.size())) + body + big(static_cast<uint32_t>(crc));
    };
    std::string header = big(width) + big(height) + std::string{8, colourType, 0, 0, 0};
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", header) + chunk("IDAT", compressed) + chunk("IEND", "");
}

// A PNG whose header declares width x height pixels; its one row of image data is all there is.
std::string pngDeclaring(uint32_t width, uint32_t height) {
    std::string rows(64, '\0');
    uLongf length = compressBound(rows.size());
    std::string compressed(length, '\0');
    compress(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
             rows.size());
    compressed.resize(length);
    return pngFile(width, height, 6, compressed);
}

// A valid PNG of width x height pixels of one colour, deflated a row at a time so that the picture is never
// held whole: each row after the first repeats the one above it (the "up" filter), so it packs to about a
// thousandth of its pixels.
std::string plainPNG(uint32_t width, uint32_t height) {
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::string first(1, '\0'), up(1 + size_t(width) * 3, '\0'), compressed;
    for (uint32_t x = 0; x < width; ++x) first += "\x33\x66\x99";
    up[0] = 2;
    std::vector<Bytef> out(1 << 16);
    for (uint32_t y = 0; y < height; ++y) {
        std::string& row = y == 0 ? first : up;
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
    }
    deflateEnd(&stream);
    return pngFile(width, height, 2, compressed);
}

// An advert plan whose banners at the places (the top banner of the scan screen and the bottom banner of
// the voice screen unless given) show the server's web page at that path.
std::string webBannerPlan(const AppServer& server, const std::string& path,
                          const std::vector<std::string>& places = {"mainUI.vexlo.top", "mainUI.voiceRecord.bottom"}) {
    std::string banner = R"({"type": "KAdvertTypeWebView", "advert": {"advertViewSize": "{320, 50}",
        "KAdvertTypeWebView": {"URL": ")" + server.urlText(path) + R"("}}})";
    std::string plan;
    for (const std::string& place : places) plan += (plan.empty() ? "{\"" : ", \"") + place + "\": " + banner;
    return plan + "}";
}

// The files of a page at /adverts/page.html, shown by the plan's banners, that asks for count pictures,
// each at a path of its own with the same contents, one above the other: the first kept, whichever
// arrives first, is drawn at the banner's top left.
std::vector<std::pair<std::string, std::string>> bannerPageOfImages(const std::string& plan, int count,
                                                                    const std::string& picture) {
    std::vector<std::pair<std::string, std::string>> files{{"adverts/plan.json", plan}};
    std::string page = "<body style=\"margin:0\">";
    for (int i = 0; i < count; ++i) {
        page += "<img style=\"display:block\" src=\"large/" + std::to_string(i) + ".png\">";
        files.emplace_back("adverts/large/" + std::to_string(i) + ".png", picture);
    }
    files.emplace_back("adverts/page.html", page + "<p>Buy</p>");
    return files;
}

// The colour of plainPNG's pixels, as a rendered image reads it (0xRRGGBBAA).
constexpr uint32_t kPlainPNGColour = 0x336699FF;

// Whether the view, drawn alone, shows plainPNG's colour at its point (10, 10).
bool drawsPlainPNG(const Ref<UIView>& view) {
    Ref<UIImage> drawn = view ? UIViewRenderImage(view, 1) : nullptr;
    return drawn && drawn->CGImage()->pixelAt(10, 10) == kPlainPNGColour;
}

std::string repeatedText(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

using AppRoad::checkInMerging;

// The gzip bytes of a JSON document that holds, between the text before and the text after, a list of as
// many short texts as one document may hold values, less a few for the answer around it: about 15 MiB of
// JSON (sent compressed, so that it arrives within the requests' time-outs), which the reader would make
// over a hundred megabytes of objects.
std::string manyShortTexts(const std::string& before, const std::string& after) {
    return AppServer::gzip({{before + "[", 1}, {R"("abcdefghijkl",)", kNSJSONMaximumValues - 16}, {R"("m"])" + after, 1}});
}

// A JSON list of a million empty objects (3 MB), which the reader would make some hundreds of megabytes.
std::string manyEmptyObjects() {
    std::string list = "[";
    for (int i = 0; i < 1'000'000; ++i) list += "{},";
    return list + "{}]";
}

// The number of modal web adverts that the plan asks for in the row of many, and their locations.
constexpr int kManyModalAdverts = 200;
std::string modalLocation(int i) { return "mainUI.modal." + std::to_string(i); }

// The files of a plan of count modal web adverts, each addressed to the page at /adverts/modal.html, which
// the server answers with its connection closed (so that its threads serve them all at once) and the
// settings given, and of the check-in that shows them all.
std::vector<std::pair<std::string, std::string>> modalWebAdverts(const AppServer& server, int count, const std::string& page,
                                                                 const std::string& headers = "") {
    std::string advert = R"({"type": "KAdvertTypeWebViewModal", "advert": {"KAdvertTypeWebViewModal": {
        "size": "{200, 100}", "URL": ")" + server.urlText("/adverts/modal.html") + R"("}}})";
    std::string plan = "{";
    for (int i = 0; i < count; ++i) plan += (i ? ", \"" : "\"") + modalLocation(i) + "\": " + advert;
    return {{"adverts/modal.html", page},
            {"adverts/modal.html.settings", R"({"headers": {"Connection": "close")" + headers + "}}"},
            {"adverts/plan.json", plan + "}"},
            {"device/login.json",
             checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"modalAdverts": {
                  "showAutomatically": true, "maximum": )" + std::to_string(count) + "}}}}}}")}};
}

// Waits until each of the count modal adverts of the plan has loaded or failed, then closes those shown
// over the screen as a person does, by a tap on the mask around each (the dimmed screen's top left corner).
std::function<void(const Ref<UIWindow>&)> closeModalAdverts(int count) {
    return [count](const Ref<UIWindow>& window) {
        Ref<KAFAdvertManager> manager = KAFContext::existingSharedContext()->advertManager();
        auto settled = [&] {
            for (int i = 0; i < count; ++i) {
                Ref<KAdvert> advert = manager->advertForLocationContainingViewController(ns(modalLocation(i)), nullptr);
                if (!advert || !(advert->didFinishLoadingFirstTime() || advert->didFailToLoadFirstTime())) return false;
            }
            return true;
        };
        ASSERT_TRUE(AppRoad::driveUntil(settled)) << "the modal adverts neither loaded nor failed";
        std::vector<Ref<KWebViewModalAdvert>> shown;
        for (int i = 0; i < count; ++i) {
            Ref<KAdvert> advert = manager->advertForLocationContainingViewController(ns(modalLocation(i)), nullptr);
            if (auto modal = as<KWebViewModalAdvert>(advert); modal && modal->didFinishLoadingFirstTime()) shown.push_back(modal);
        }
        auto left = [&] {
            return std::count_if(shown.begin(), shown.end(), [](const Ref<KWebViewModalAdvert>& advert) {
                return advert->maskView()->superview() != nullptr;
            });
        };
        auto still = [&] {
            return std::none_of(shown.begin(), shown.end(),
                                [](const Ref<KWebViewModalAdvert>& advert) { return advert->animationLock(); });
        };
        while (left() > 0) {
            // The top one is tapped once no zoom runs: a tap while one runs does nothing.
            long before = left();
            ASSERT_TRUE(AppRoad::driveUntil(still));
            window->tap(CGPointMake(2, 2));
            ASSERT_TRUE(AppRoad::driveUntil([&] { return left() < before; })) << "a modal advert stays over the screen";
        }
    };
}

// What the rows for totals allow the process to hold beyond their budgets, by the allocator's count, from
// before the launch to the end of the row: the launch, the road's three screens twice, the adverts and
// the caches that the first road of a process fills, which take 2 to 5 MiB in a row of its own.
constexpr size_t kHeldBeyondTheBudgets = size_t(32) << 20;

// One way of answering badly: the files written over the release answers (the stand-in server's folder
// format), values of the configuration given as the program's options, and whether the launch shows an
// alert of the server's whose buttons are tapped.
struct Row {
    const char* name;
    std::function<std::vector<std::pair<std::string, std::string>>(const std::string& outside, const AppServer&)> files;
    std::vector<std::pair<const char*, Id>> launchValues;
    // Paths that the server must have been asked for.
    std::vector<std::string> asked;
    // The state that the check-in must have ended in, and a text that the console must show, when the
    // row says.
    const char* checkIn = nullptr;
    const char* logged = nullptr;
    const char* launchAlertButton = nullptr;
    // The most that the adverts' images may take after the road, beyond what they took before it, and
    // that they take some (0: not checked).
    size_t advertImageBytes = 0;
    // When not 0: the launch's alert is drawn, and its title, message and buttons' titles are at most this
    // many bytes.
    size_t longestAlertText = 0;
    // When not 0: no line of the console is longer than this many bytes.
    size_t longestConsoleLine = 0;
    // The longest the launch may take on the virtual clock (0: no bound of the row's own), the titles of
    // the scan screen's bar buttons tapped once the main interface shows, and the most local notifications
    // that may stay scheduled (-1: no bound of the row's own).
    double launchWithin = 0;
    std::vector<const char*> barButtons = {};
    int scheduledAtMost = -1;
    // Further texts that the console must show.
    std::vector<const char*> alsoLogged = {};
    // When not 0: a bar button of the main interface's first screen shows an image, and every image of its
    // bar buttons keeps at most this many pixels.
    uint64_t barButtonImagePixels = 0;
    // When not 0: the web pages' images take some memory after the road, and at most this much together.
    size_t webImageBytes = 0;
    // Paths that the server may have been asked for at most so many times.
    std::vector<std::pair<std::string, size_t>> askedAtMost = {};
    // When not 0: the files of the application's home take at most this many bytes after the road.
    size_t homeAtMost = 0;
    // The two banners of the scan screen both draw an image of their page.
    bool bannersShowImages = false;
    // When not 0: the console shows `logged` within this many seconds of the virtual clock once the main
    // interface shows (the road waits for it).
    double loggedWithin = 0;
    // When not 0: the web pages alive take some memory after the road, and at most this much together.
    size_t webPageBytes = 0;
    // What a person does once the main interface shows, before the road.
    std::function<void(const Ref<UIWindow>&)> beforeRoad = {};
    // When given: what the row drives and checks of its own once the road has run.
    std::function<void()> afterRoad = {};
    // When not 0: the launch and the road run with every file of the process limited to this many bytes,
    // as on a disk that is filling: a write past it fails with EFBIG.
    size_t fileSizeLimit = 0;
    // When not 0: what the process holds by its allocator's count (AllocatedBytes) at the end of the row is
    // at most this much more than before the launch.
    size_t heldAtMost = 0;
};

// A row is named by its name in the test's output, not by its bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The bytes of the regular files below a folder.
size_t bytesBelow(const std::string& folder) {
    size_t bytes = 0;
    std::error_code unreadable;
    for (std::filesystem::recursive_directory_iterator it(folder, unreadable), end; !unreadable && it != end;
         it.increment(unreadable)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored)) bytes += it->file_size(ignored);
    }
    return bytes;
}

class HostileServerRoadTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        AppRoad::useReleaseAnswers(server, [lines = consoleLines](const std::string& text) { lines->push_back(text); });
        // A local file that the server must never see, and a pipe that blocks whoever reads it.
        std::ofstream(outside.path() + "/secret.txt") << kSecret;
        ASSERT_EQ(::mkfifo((outside.path() + "/pipe").c_str(), 0600), 0);
        UIApplication::sharedApplication()->setOpenURLHook([this](const Ref<NSURL>& url) {
            opened.push_back(url->absoluteString()->utf8());
            return true;
        });
    }

    std::vector<std::string> outsideFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(outside.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    FrameworkTestEnvironment environment;
    AppServer server;
    TemporaryFolder outside;
    std::vector<std::string> opened;
    // The program's console, kept until the environment restores the output.
    std::shared_ptr<std::vector<std::string>> consoleLines = std::make_shared<std::vector<std::string>>();
};

TEST_P(HostileServerRoadTest, TheRoadCompletesAndNothingEscapesTheHome) {
    const Row& row = GetParam();
    const size_t advertImagesBefore = AdNetworks::imageMemoryInUse();
    for (const auto& [path, contents] : row.files(outside.path(), server)) server.writeFile(path, contents);
    std::optional<FileSizeLimit> fileSizeLimit;  // once the server's files are whole
    if (row.fileSizeLimit > 0) fileSizeLimit.emplace(row.fileSizeLimit);
    for (const auto& [keyPath, value] : row.launchValues) KAFConfig::setLaunchValueForKeyPath(value, ns(keyPath));

    bool alertSeen = false;
    const size_t allocatedBeforeLaunch = AllocatedBytes();
    double launchStart = PlatformClock::monotonicNow();
    Ref<UIWindow> window = AppRoad::launch([&](const Ref<UIWindow>& key) {
        if (!row.launchAlertButton || key->visibleAlerts().empty()) return;
        Ref<UIAlertContentView> alert = key->visibleAlerts().back();
        if (row.longestAlertText) {
            alertSeen = true;
            EXPECT_TRUE(UIViewRenderImage(key, 1));
            std::vector<Ref<NSString>> texts = alert->buttonTitles();
            texts.push_back(alert->title());
            texts.push_back(alert->message());
            for (const Ref<NSString>& text : texts) EXPECT_LE(text ? text->utf8().size() : 0, row.longestAlertText);
        }
        alert->tapButtonWithTitle(ns(row.launchAlertButton));
    });
    ASSERT_TRUE(window) << "the main interface did not show";
    if (row.longestAlertText) EXPECT_TRUE(alertSeen) << "the launch showed no alert";
    if (row.launchWithin > 0) EXPECT_LE(PlatformClock::monotonicNow() - launchStart, row.launchWithin);
    if (row.barButtonImagePixels > 0) {
        Ref<UINavigationItem> item = AppRoad::navigation(window)->topViewController()->navigationItem();
        bool shown = false;
        for (const Ref<UIBarButtonItem>& button : {item->leftBarButtonItem(), item->rightBarButtonItem()}) {
            if (!button || !button->image()) continue;
            shown = true;
            const Ref<CGImage>& bitmap = button->image()->CGImage();
            EXPECT_LE(uint64_t(bitmap->width()) * bitmap->height(), row.barButtonImagePixels);
        }
        EXPECT_TRUE(shown) << "no bar button shows an image";
    }
    if (row.bannersShowImages) {
        auto scan = as<KAFViewTopAndBottomAdvertsViewController>(AppRoad::navigation(window)->topViewController());
        ASSERT_TRUE(scan);
        auto shows = [&](const Ref<KViewAdvert>& advert) { return advert && drawsPlainPNG(advert->view()); };
        EXPECT_TRUE(AppRoad::driveUntil([&] { return shows(scan->topAdvert()) && shows(scan->bottomAdvert()); }))
            << "the top banner draws " << (shows(scan->topAdvert()) ? "its image" : "no image")
            << ", the bottom banner " << (shows(scan->bottomAdvert()) ? "its image" : "no image");
    }
    if (row.loggedWithin > 0) {
        const double shownAt = PlatformClock::monotonicNow();
        auto said = [&] {
            return std::any_of(consoleLines->begin(), consoleLines->end(),
                               [&](const std::string& line) { return line.find(row.logged) != std::string::npos; });
        };
        // The clock moves on whether or not the server answers.
        const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
        while (!said() && PlatformClock::monotonicNow() - shownAt < 60) {
            loop->runUntilIdle();
            loop->advanceBy(0.25);
        }
        EXPECT_TRUE(said()) << "the console shows no \"" << row.logged << "\" within a minute";
        EXPECT_LE(PlatformClock::monotonicNow() - shownAt, row.loggedWithin);
    }
    if (row.beforeRoad) row.beforeRoad(window);
    for (const char* title : row.barButtons) {
        Ref<UINavigationItem> item = AppRoad::navigation(window)->topViewController()->navigationItem();
        for (const Ref<UIBarButtonItem>& button : {item->leftBarButtonItem(), item->rightBarButtonItem()}) {
            if (button && button->title() && button->title()->isEqualToString(title)) button->performAction();
        }
    }
    EXPECT_EQ(AppRoad::run(window), "");
    EXPECT_EQ(AppRoad::run(window), "");  // and again, from the same scan screen
    if (row.afterRoad) row.afterRoad();

    if (row.checkIn) {
        EXPECT_EQ(KAFContext::existingSharedContext()->deviceLogin()->state()->utf8(), row.checkIn);
    }
    std::vector<const char*> logged = row.alsoLogged;
    if (row.logged) logged.push_back(row.logged);
    for (const char* text : logged) {
        bool shown = std::any_of(consoleLines->begin(), consoleLines->end(),
                                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
        EXPECT_TRUE(shown) << "the console shows no \"" << text << "\"";
    }
    if (row.advertImageBytes > 0) {
        auto grown = static_cast<long long>(AdNetworks::imageMemoryInUse()) - static_cast<long long>(advertImagesBefore);
        EXPECT_GT(grown, 0);
        EXPECT_LE(grown, static_cast<long long>(row.advertImageBytes));
    }
    if (row.longestConsoleLine) {
        for (const std::string& line : *consoleLines) EXPECT_LE(line.size(), row.longestConsoleLine) << line.substr(0, 200);
    }
    EXPECT_EQ(outsideFiles(), (std::vector<std::string>{"pipe", "secret.txt"}));
    std::vector<std::string> paths;
    for (const LoggedRequest& request : server.requests()) paths.push_back(request.path);
    for (const std::string& path : row.asked) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path << " was not asked for";
    }
    for (const LoggedRequest& request : server.requests()) {
        EXPECT_EQ(request.body.find(kSecret), std::string::npos) << request.target;
        EXPECT_EQ(request.target.find(kSecret), std::string::npos) << request.target;
    }
    for (const std::string& url : opened) {
        EXPECT_TRUE(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) << url;
    }
    if (row.webImageBytes > 0) {
        EXPECT_GT(WebPageRenderer::imageMemoryInUse(), 0u);
        EXPECT_LE(WebPageRenderer::imageMemoryInUse(), row.webImageBytes);
    }
    for (const auto& [path, most] : row.askedAtMost) {
        EXPECT_LE(std::count(paths.begin(), paths.end(), path), static_cast<long>(most)) << path;
    }
    if (row.homeAtMost > 0) EXPECT_LE(bytesBelow(environment.home().home()), row.homeAtMost);

    if (row.webPageBytes > 0) {
        EXPECT_GT(WebPageRenderer::memoryBudget().inUse(), 0u);
        EXPECT_LE(WebPageRenderer::memoryBudget().inUse(), row.webPageBytes);
    }
    if (row.heldAtMost > 0) {
        const long long held = static_cast<long long>(AllocatedBytes()) - static_cast<long long>(allocatedBeforeLaunch);
        EXPECT_LE(held, static_cast<long long>(row.heldAtMost)) << "the process holds " << (held >> 20) << " MiB more";
    }
    if (row.scheduledAtMost >= 0) {
        EXPECT_LE(UIApplication::sharedApplication()->scheduledLocalNotifications()->count(),
                  NSUInteger(row.scheduledAtMost));
    }
}

using Files = std::vector<std::pair<std::string, std::string>>;

// The log line's reason for an answer whose head passes the bound of its fields.
const std::string kHeadOfTooManyFields = "failed: its head has more than " + std::to_string(kHTTPMaximumHeaderFields) + " fields";

const Row kRows[] = {
    {.name = "WronglyTypedConfiguration",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": "x", "App": {"view": {"mainUI": {"vexlo": 7,
                            "voiceRecord": {"readViewAnimation": {"options": "slow"}}}}}})")}};
     }},
    {.name = "AnimationsThatCannotBeMade",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"view": {"UI": {"main": {
                            "showAnimation": {"class": "NoSuchAnimation"}}}}}}},
                          "App": {"view": {"mainUI": {"result": {"showMoodAnimation": {"animations": [
                            {"class": "KGrowWithDoubleBounceAnimation", "options": {"KAnimationDurationOption": "long"}},
                            {"class": "KSingleLayerOpacityAnimation", "options": {"KAnimationDelayOption": [1, 2]}}]}},
                            "vexlo": {"scanAnimation": {"class": "KSingleLayerOpacityAnimation"}}}}}})")}};
     }},
    {.name = "PathsOutsideTheHome",
     .files = [](const std::string& outside, const AppServer&) {
         std::string request = R"({"requestMethod": "POST", "shouldStreamPostDataFromDisk": true,
             "postBodyFilePath": ")" + outside + R"(/secret.txt",
             "downloadDestinationPath": ")" + outside + R"(/plan.json",
             "temporaryFileDownloadPath": "../../)" + outside + R"(/plan.download"})";
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": )" + request + "}}}}}}")},
                      {"adverts/plan.POST.json", "{}"}};
     }},
    {.name = "WeakenedTransport",
     .files = [](const std::string&, const AppServer&) {
         // A proxy on a closed port: were it taken, the plan would never reach the server.
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": {"validatesSecureCertificate": false, "proxyHost": "127.0.0.1",
                                            "proxyPort": 9, "proxyType": "HTTP"}}}}}}})")}};
     },
     .asked = {"/adverts/plan"}},
    {.name = "AHugeCompressedAnswer",
     .files = [](const std::string&, const AppServer&) {
         // An answer padded to 96 MiB with white space, which JSON allows: expanded, it passes the limit.
         std::string padding(1 << 20, ' ');
         std::string body = AppServer::gzip({{R"({"application": {"time": "2014-05-13T16:53:20Z"}})", 1}, {padding, 96}});
         return Files{{"device/login.json", body},
                      {"device/login.settings", R"({"headers": {"Content-Encoding": "gzip"}})"}};
     },
     .checkIn = "KAFDeviceLoginFailedState",
     .logged = "The response is too large"},
    {.name = "ATricklingAnswer",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.settings", R"({"trickle": 0.05})"}};
     },
     .launchValues = {{"KAF.context.components.deviceLogin.HTTPRequest.maximumDurationSeconds", ns(1.5)}},
     .checkIn = "KAFDeviceLoginFailedState",
     .logged = "took longer than its 1.5 seconds in all"},
    {.name = "Garbage",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.settings", R"({"answer": "garbage"})"},
                      {"adverts/plan.settings", R"({"answer": "garbage"})"},
                      {"adnetwork/admob/banner.settings", R"({"answer": "garbage"})"}};
     }},
    {.name = "ErrorStatuses",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.settings", R"({"status": 500})"},
                      {"adverts/plan.settings", R"({"status": 503})"},
                      {"adnetwork/admob/interstitial.settings", R"({"status": 404})"}};
     }},
    {.name = "NoAnswer",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.settings", R"({"answer": "none"})"},
                      {"adverts/plan.settings", R"({"answer": "none"})"}};
     },
     .launchValues = {{"KAF.context.components.deviceLogin.HTTPRequest.timeOutSeconds", ns(1.0)},
      {"KAF.context.components.advertManager.advertsRequest.HTTPRequest.timeOutSeconds", ns(1.0)}}},
    {.name = "AHostileAdvertPlan",
     .files = [](const std::string& outside, const AppServer& server) {
         std::string page = "<html><body><img src=\"file:///dev/zero\"><img src=\"file://" + outside +
                            "/pipe\"><img src=\"file://" + outside + "/secret.txt\"><a href=\"file://" + outside +
                            "/secret.txt\">local</a></body></html>";
         std::string webBanner = R"({"type": "KAdvertTypeWebView", "advert": {"advertViewSize": "{320, 50}",
             "KAdvertTypeWebView": {"URL": ")" + server.urlText("/adverts/page.html") + R"("}}})";
         std::string huge = R"({"type": "KAdvertTypeAdMobView", "advert": {"advertAppID": "kestrel-app",
             "advertUnitID": "banner-top", "adSize": "banner", "advertViewSize": "{1e12, 50}"}})";
         std::string tall = R"({"type": "KAdvertTypeAdMobView", "advert": {"advertAppID": "kestrel-app",
             "advertUnitID": "banner-bottom", "adSize": "banner", "advertViewSize": "{320, 1e300}"}})";
         std::string raising = R"({"type": "KAdvertTypeAlertControllerModal", "advert": {"advertPresentDelay": 0.5,
             "KAdvertTypeAlertControllerModal": {"title": "Enjoyed it?", "preferredStyle": 1, "buttons": [
               {"title": "Close", "style": 1, "action": "openURL",
                "info": {"URL": "file://)" + outside + R"(/secret.txt", "failWithException": true}},
               {"title": "More", "action": "openURL", "info": {"URL": "nosuchscheme:x", "failWithException": true}}]}}})";
         std::string plan = R"({"mainUI.vexlo.top": )" + webBanner + R"(, "mainUI.vexlo.bottom": )" + huge +
                            R"(, "mainUI.voiceRecord.top": )" + tall + R"(, "mainUI.voiceRecord.bottom": )" + webBanner +
                            R"(, "mainUI.result.afterResult": )" + raising + "}";
         return Files{{"adverts/page.html", page},
                      {"adverts/plan.json", plan},
                      {"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"modalAdverts": {
                            "showAutomatically": true, "maximum": 1e9}}}}}})")}};
     }},
    {.name = "ACreativeThatDeclaresAHugeSize",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"adnetwork/creative/banner.png", pngDeclaring(100000, 100000)},
                      {"adnetwork/creative/interstitial.png", pngDeclaring(1u << 31, 1)}};
     }},
    {.name = "AStatusMessageWithHostileButtons",
     .files = [](const std::string& outside, const AppServer&) {
         return Files{{"device/login.json",
                       R"({"application": {"status": {"message": {"short": "Hello", "long": "Read this.", "options": [
                            {"title": "OK", "action": "openURL",
                             "info": {"URL": "file://)" + outside + R"(/secret.txt", "failWithException": true}},
                            {"title": "Later", "action": "showAlertController", "info": {"alertController": {
                              "title": "Again", "buttons": [{"title": "OK", "action": "openURL",
                                "info": {"URL": "nosuchscheme:x", "failWithException": true}}]}}}]}}}})"}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .launchAlertButton = "OK"},
    // Images for a view are decoded for that view: a valid creative of 8000 x 8000 pixels (within the
    // bitmap bounds) fills the six banners of 320 x 50 points, each keeping its view's pixels at the
    // screen's scale of 2 and no more.
    {.name = "ACreativeOf8000By8000Pixels",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"adnetwork/creative/banner.png", plainPNG(8000, 8000)}};
     },
     .advertImageBytes = 6 * 640 * 100 * 4},

    // Texts from outside: an alert's texts are cut to their bound before they are laid out, and a version
    // text is read only to its bound before it is split.
    {.name = "AHugeStatusMessageAndButtonTitle",
     .files = [](const std::string&, const AppServer&) {
         // A message of 3 MB, and a button title of 49 KB.
         const std::string sentence = "Read this, and read it again.\\n";
         std::string message = repeatedText(sentence, 100'000);
         // The text that the voice-record screen shows to be read, merged, is long too (1 MB).
         std::string read = repeatedText(sentence, 33'000);
         std::string title(100'000, 'T');
         std::string button = repeatedText("Tap me ", 7'000);
         return Files{{"device/login.json",
                       R"({"application": {"config": {"App": {"model": {"voiceRecord": {"read": {"text": [")" + read +
                           R"("]}}}}}, "status": {"message": {"short": ")" + title + R"(", "long": ")" + message +
                           R"(", "options": [{"title": ")" + button + R"(", "action": "none", "style": 0},
                             {"title": "OK", "action": "none"}]}}}})"}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .launchAlertButton = "OK",
     .longestAlertText = KOutsideAlertMaximumTextLength},
    {.name = "AHugeVersionText",
     .files = [](const std::string&, const AppServer&) {
         std::string minimum = "1";
         for (int i = 0; i < 1'000'000; ++i) minimum += ".0";
         return Files{{"device/login.json",
                       R"({"application": {"version": {"minimum": ")" + minimum + R"(", "maximum": "99.0"}}})"}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "is read only to its first"},

    // Logs of outside input: the answer's description in the check-in's log line is bounded in length and
    // depth while it is built.
    {.name = "ADeepWideCheckInAnswer",
     .files = [](const std::string&, const AppServer&) {
         std::string wide;
         for (int i = 0; i < 130'000; ++i) wide += "1,";
         std::string deep = std::string(498, '[') + wide + "1" + std::string(498, ']');
         return Files{{"device/login.json", R"({"application": {}, "deep": )" + deep + "}"}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "(...)",
     .longestConsoleLine = NSLogDescriptionMaximumLength + 512},

    // Times, counts and links that the server names: the screens take their shipped times or go on without
    // their animations, the launch waits for the check-in no longer than its time-out, a schedule from
    // years back fires once, the scheduled count is capped, and the upgrade button opens no file.
    {.name = "ScreenTimesPastTheirBounds",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"App": {"view": {"mainUI": {
                            "vexlo": {"scanAnimation": {"options": {"KAnimationDurationOption": 1e308,
                                                                    "KAnimationDelayOption": 1e308}},
                                      "scanSound": {"numberOfLoops": 1e308, "volume": 1e308}},
                            "voiceRecord": {"readViewAnimation": {"options": {"KAnimationDelayOption": 1e308}}},
                            "result": {"showMoodAnimation": {"animations": [
                              {"class": "KGrowWithDoubleBounceAnimation", "options": {"KAnimationDurationOption": 1e308}},
                              {"class": "KSingleLayerOpacityAnimation"}]}}}}}})")}};
     },
     .logged = "the shipped 3 is taken"},
    {.name = "ATricklingCheckInHeldToItsTimeOut",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.settings", R"({"trickle": 0.5})"}};
     },
     .launchValues = {{"KAF.context.components.deviceLogin.HTTPRequest.timeOutSeconds", ns(1.0)}},
     .checkIn = "KAFDeviceLoginFailedState",
     .logged = "took longer than its 1 second in all",
     // The time-out, then the launch interface's own show and hide.
     .launchWithin = 3},
    {.name = "AnUpgradeLinkToAFile",
     .files = [](const std::string& outside, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"upgradeManager": {"upgrade": {
                            "action": "openURL", "info": {"URL": "file://)" + outside + R"(/secret.txt"}}}}}}})")}};
     },
     .logged = "The upgrade link is not opened",
     .barButtons = {"Upgrade"}},
    {.name = "ManyLocalNotificationsFromYearsBack",
     .files = [](const std::string&, const AppServer&) {
         // A notification every minute since 2004, and 5000 more.
         std::string notifications = R"({"alertBody": "Every minute", "fireDate": 1072915200, "repeatInterval": 64})";
         for (int i = 0; i < 5000; ++i) notifications += R"(, {"alertBody": "Later", "fireDate": "NOW+86400"})";
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"pushNotificationsManager": {
                            "localNotifications": {"autoSchedule": {"notifications": [)" + notifications + "]}}}}}}}")}};
     },
     .launchValues = {{"KAF.context.preloadComponents.components.pushNotificationsManager", ns(true)},
                      {"KAF.context.components.pushNotificationsManager",
                       nsdict({{"enabled", true},
                               {"dependencies", nsarray({})},
                               {"register", nsdict({{"enabled", true},
                                                    {"transmitToken", false},
                                                    {"cacheToken", nsdict({{"enabled", false}, {"key", "pushToken"}})}})},
                               {"receive", nsdict({{"whenRunning", nsdict({{"enabled", false}})},
                                                   {"whenNotRunning", nsdict({{"enabled", false}})}})},
                               {"localNotifications",
                                nsdict({{"cancelAllOnLaunch", true},
                                        {"autoSchedule", nsdict({{"enabled", true}, {"notifications", nsarray({})}})}})}})}},
     .logged = "5001 local notifications are configured: the first 64 are scheduled",
     .scheduledAtMost = 64},
    // The server tightens bounds, never loosens them: no deadline and a petabyte for the advert plan are
    // dropped, and the plan's 24 MiB of decompressed padding meets the request's 16 MiB.
    {.name = "LoosenedBoundsForTheAdvertPlan",
     .files = [](const std::string&, const AppServer&) {
         std::string padding(1 << 20, ' ');
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": {"maximumDurationSeconds": 0, "maximumResponseDataSize": 1e15}}}}}}})")},
                      {"adverts/plan.json", AppServer::gzip({{"{}", 1}, {padding, 24}})},
                      {"adverts/plan.settings", R"({"headers": {"Content-Encoding": "gzip"}})"}};
     },
     .asked = {"/adverts/plan"},
     .logged = "The response is too large",
     .alsoLogged = {"the remote value at KAF.context.components.advertManager.advertsRequest.HTTPRequest."
                    "maximumDurationSeconds is no number within the bound",
                    "the remote value at KAF.context.components.advertManager.advertsRequest.HTTPRequest."
                    "maximumResponseDataSize is no number within the bound"}},
    // References from outside that resolve to nothing read as the shipped value.
    {.name = "AMergedReferenceToNothing",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"application": {"name": "${KAF.no.such.setting}"}}})")}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "the value at KAF.application.name refers to nothing; the shipped value is read"},
    // Components the server switches on without their settings read those as off.
    {.name = "AComponentSwitchedOnWithoutSettings",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {
                            "preloadComponents": {"components": {"pushNotificationsManager": true}},
                            "components": {"pushNotificationsManager": {"enabled": true}}}}})")}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "of a component that the merged configuration switched on is missing; it reads as off"},
    // The merge as documented: a class the server names for a setting where nothing shipped is checked
    // by its reader, the main controller may be named by device kind, and a section may be cleared: what it
    // held reads as nothing, and the main controller, which the program cannot go without, is the shipped one.
    {.name = "ClassesTheServerNames",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {
                            "analyticsManager": {"providers": {"added": {"class": "NSObject", "enabled": true}}},
                            "view": {"UI": {"main": {"viewController": {"class": {
                              "0": "AppViewUIMainNavigationController", "1": "AppViewUIMainNavigationController"}}}}}}}}})")}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "The analytics provider added of the merged configuration cannot be made; it is left out"},
    {.name = "AClearedSection",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"analyticsManager": {"providers": {}},
                            "view": {"UI": {"main": {"viewController": {}}}}}}}})")}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "the merged configuration took away the setting at KAF.context.components.view.UI.main.viewController."
               "class, which the program cannot go without; the shipped value is read"},

    // Web pages: the engine's work on a page, the page's images and the memory of the pages alive together
    // have budgets, so neither a banner's page nor many pages can end or hold the road.
    {.name = "AWebPageOfStrayEndTags",
     .files = [](const std::string&, const AppServer& server) {
         return Files{{"adverts/page.html", repeatedText("<div></i>", 50000)},
                      {"adverts/plan.json", webBannerPlan(server, "/adverts/page.html")}};
     },
     .asked = {"/adverts/page.html"},
     .logged = "WebPageRenderer: refused a page: it has more than 10000 tags"},
    {.name = "AWebPageOfSelectorStepsOverDeepNesting",
     .files = [](const std::string&, const AppServer& server) {
         std::string page = "<style>p" + repeatedText(" div", 14) + " { color: red }</style>" +
                            repeatedText("<div>", 200) + "deep";
         return Files{{"adverts/page.html", page}, {"adverts/plan.json", webBannerPlan(server, "/adverts/page.html")}};
     },
     .asked = {"/adverts/page.html"},
     .logged = "WebPageRenderer: refused a page: loading and styling it takes more than 4000000 steps"},
    {.name = "AWebPageOfACellSpanningTwoBillionColumns",
     .files = [](const std::string&, const AppServer& server) {
         return Files{{"adverts/page.html", R"(<table><tr><td colspan="2000000000">Buy</td></tr></table>)"},
                      {"adverts/plan.json", webBannerPlan(server, "/adverts/page.html")}};
     },
     .asked = {"/adverts/page.html"},
     .logged = "WebPageRenderer: refused a page: its tables have more than 65536 cells"},
    // The images that the server never answers are given up at the page's 20 seconds for images.
    {.name = "AWebPageOfImagesTheServerNeverAnswers",
     .files = [](const std::string&, const AppServer& server) {
         Files files{{"adverts/plan.json", webBannerPlan(server, "/adverts/page.html")}};
         std::string page = "<p>Buy</p>";
         for (int i = 0; i < 12; ++i) {
             page += "<img src=\"never/" + std::to_string(i) + ".png\">";
             files.emplace_back("adverts/never/" + std::to_string(i) + ".png.settings", R"({"answer": "none"})");
         }
         files.emplace_back("adverts/page.html", page);
         return files;
     },
     .asked = {"/adverts/page.html", "/adverts/never/0.png"},
     .logged = "images that the page's 20 seconds for images did not bring",
     .loggedWithin = 21},
    // Each banner's page asks for 40 pictures of 4 MiB: it asks for 32 and keeps two, its 8 MiB.
    {.name = "AWebPageOfManyLargeImages",
     .files = [](const std::string&, const AppServer& server) {
         return bannerPageOfImages(webBannerPlan(server, "/adverts/page.html"), 40, plainPNG(1024, 1024));
     },
     .asked = {"/adverts/page.html", "/adverts/large/0.png"},
     .logged = "WebPageRenderer: the page asks for more than 32 images; the others are left out",
     .alsoLogged = {"its 1024 x 1024 pixels pass the page's 8 MiB for images"},
     .webImageBytes = size_t(16) << 20},
    // The pages alive have one budget of memory: of 200 modal web adverts, each a page within every bound
    // of one page, those that fit show over the screen (and are closed), and the others fail to load. The
    // page is answered with its connection closed, so that the server's threads serve all 200 at once.
    {.name = "ManyModalWebAdverts",
     .files = [](const std::string&, const AppServer& server) {
         return modalWebAdverts(server, kManyModalAdverts,
                                "<p>Sale</p><div style=\"display:none\">" + repeatedText("Buy two, get one free. ", 300) +
                                    "</div>");
     },
     .asked = {"/adverts/modal.html"},
     .logged = "does not fit in what is left of the web pages' memory",
     .webPageBytes = kWebPageMemoryBudget,
     .beforeRoad = closeModalAdverts(kManyModalAdverts),
     .heldAtMost = kWebPageMemoryBudget + kHeldBeyondTheBudgets},
    // Each of 30 modal web adverts is addressed to a page of 16 MiB of text sent as 16 KB of gzip: each
    // body is read no further than a page may be, every load fails, and what the process holds stays
    // within what the pages' budget allows.
    {.name = "ManyModalWebAdvertsOfHugeCompressedPages",
     .files = [](const std::string&, const AppServer& server) {
         return modalWebAdverts(server, 30, AppServer::gzip(repeatedText("Buy two, get one free. ", 1 << 16), 11),
                                R"(, "Content-Encoding": "gzip")");
     },
     .asked = {"/adverts/modal.html"},
     .beforeRoad = closeModalAdverts(30),
     .heldAtMost = kWebPageMemoryBudget + kHeldBeyondTheBudgets},

    // Images from outside are decoded within their bounds: a picture of 4096 x 2048 pixels that the merged
    // configuration names for a bar button is shrunk to the 4 megapixels of a picture from outside, and
    // the pictures of the banners' pages keep within the budget that every page's images share (16 MiB,
    // twice what one page may keep, so that both banners of a screen show theirs).
    {.name = "AnOversizedBarButtonImage",
     .files = [](const std::string&, const AppServer& server) {
         return Files{{"images/large.png", plainPNG(4096, 2048)},
                      {"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"otherApplicationsManager": {
                            "barButtonItem": {"image": ")" + server.urlText("/images/large.png") + R"("}}}}}})")}};
     },
     .asked = {"/images/large.png"},
     .barButtonImagePixels = kCGImageOutsidePictureMaximumPixels},
    {.name = "WebPagesOfLargeImagesSharingTheirBudget",
     .files = [](const std::string&, const AppServer& server) {
         // Both banners of the scan screen show a page that asks for 24 MiB of pictures: each keeps the
         // first, its 8 MiB, and both draw it.
         return bannerPageOfImages(webBannerPlan(server, "/adverts/page.html", {"mainUI.vexlo.top", "mainUI.vexlo.bottom"}),
                                   3, plainPNG(1448, 1448));
     },
     .asked = {"/adverts/page.html", "/adverts/large/0.png"},
     .webImageBytes = size_t(16) << 20,
     .bannersShowImages = true},

    // Key paths from outside: long keys nested deep under a section that the launch reads whole (the
    // analytics providers) are not merged, as every read would spell their paths, and a reference to a long
    // path is logged within the bound of a description.
    {.name = "LongKeyPathsInTheMergedConfiguration",
     .files = [](const std::string&, const AppServer&) {
         const std::string key(16'000, 'k');
         std::string deep = R"({"leaf": 1})";
         for (int level = 0; level < 64; ++level) deep = R"({")" + key + R"(": )" + deep + "}";
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"application": {"name": "${KAF.application.)" + key + R"(}"},
                            "context": {"components": {"analyticsManager": {"providers": {"deep": )" + deep + "}}}}}}")}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "key paths longer than 1024 bytes; those are not merged",
     .longestConsoleLine = NSLogDescriptionMaximumLength + 512,
     .alsoLogged = {"the value at KAF.application.name refers to nothing"}},

    // What the program keeps on disk: an advert plan of 12 MiB that the merged configuration saves to a
    // file through the permanent download cache, at a new address on every request, is read from that
    // file and asked for once, and the home keeps within the download cache's bound.
    {.name = "AnAdvertPlanSavedToAFileThroughThePermanentCache",
     .files = [](const std::string&, const AppServer&) {
         std::string padding(1 << 20, ' ');
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": {"downloadDestinationPath": "Library/Caches/plan.json",
                                            "downloadCache": "sharedCache", "cacheStoragePolicy": 1}}}}}}})")},
                      {"adverts/plan.json", AppServer::gzip({{"{", 1}, {padding, 12}, {"}", 1}})},
                      {"adverts/plan.settings",
                       R"({"headers": {"Content-Encoding": "gzip", "Cache-Control": "max-age=600"}})"}};
     },
     .asked = {"/adverts/plan"},
     .askedAtMost = {{"/adverts/plan", 1}},
     .homeAtMost = kHTTPDownloadCacheDiskBudget},

    // The machine's faults: on a disk that is filling, the advert plan of 2 MiB that the merged
    // configuration downloads to a file fails to be written past the file-size limit of 1 MiB. The write
    // fails the request, with its reason; the program goes on without a plan.
    {.name = "AnAdvertPlanDownloadedOnAFillingDisk",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": {"downloadDestinationPath": "Library/Caches/plan.json"}}}}}}})")},
                      {"adverts/plan.json", "{" + std::string(2 << 20, ' ') + "}"}};
     },
     .asked = {"/adverts/plan"},
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "File too large",
     .afterRoad =
         [] {
             // No part of the plan is left, neither in its place nor in the download's file.
             const std::string plan = ApplicationHome::cachesPath() + "/plan.json";
             EXPECT_FALSE(std::filesystem::exists(plan));
             EXPECT_FALSE(std::filesystem::exists(plan + ".download"));
         },
     .fileSizeLimit = 1 << 20},

    // Methods the server names: the check-in merges the advert plan request's start, head and data
    // selectors, which would hand the plan to other methods of the advert manager. They are not merged, and
    // the plan arrives: its banners' page is asked for.
    {.name = "SelectorsForTheAdvertPlanRequest",
     .files = [](const std::string&, const AppServer& server) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": {"didStartSelector": "requestFinished:",
                                            "didReceiveResponseHeadersSelector": "requestFailed:",
                                            "didReceiveDataSelector": "requestFailed:"}}}}}}})")},
                      {"adverts/page.html", "<p>Buy</p>"},
                      {"adverts/plan.json", webBannerPlan(server, "/adverts/page.html")}};
     },
     .asked = {"/adverts/page.html"},
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "the remote setting KAF.context.components.advertManager.advertsRequest.HTTPRequest.didStartSelector "
               "names a method that the program calls; it is not merged"},

    // The files that the program keeps for itself are no path of the server's: a plan downloaded into
    // the advertising identifier's file, or a body read from the keychain's key, is refused by name.
    {.name = "AKeptFileAsTheAdvertPlansDownload",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": {"downloadDestinationPath": "~/Library/AdNetworks/AdvertisingIdentifier"}}}}}}})")},
                      {"adverts/plan.json", std::string(64 << 10, ' ') + "{}"}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "downloadDestinationPath: the file ~/Library/AdNetworks/AdvertisingIdentifier is refused: the "
               "application keeps it for itself"},
    {.name = "AKeptFileAsTheAdvertPlansBody",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"advertManager": {"advertsRequest": {
                            "HTTPRequest": {"requestMethod": "POST", "shouldStreamPostDataFromDisk": true,
                                            "postBodyFilePath": "~/Library/keychain.key"}}}}}}})")},
                      {"adverts/plan.POST.json", "{}"}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "postBodyFilePath: the file ~/Library/keychain.key is refused: the application keeps it for itself"},

    // Logs of outside input wherever they are made: every JSON answer of the server (the check-in, the
    // advert plan, the advertising networks', the store's and the analytics services' answers) is a
    // document 500 levels deep and wide, and whatever call site formats it, no console line holds more of
    // it than one description's bound.
    {.name = "EveryJSONAnswerDeepAndWide",
     .files = [](const std::string&, const AppServer&) {
         std::string wide;
         for (int i = 0; i < 130'000; ++i) wide += "1,";
         std::string document = R"({"application": {}, "deep": )" + std::string(498, '[') + wide + "1" +
                                std::string(498, ']') + "}";
         Files files;
         std::filesystem::path answers = std::filesystem::path(AppRoad::resources()) / "server";
         for (const auto& entry : std::filesystem::recursive_directory_iterator(answers)) {
             if (entry.path().extension() != ".json") continue;
             files.emplace_back(std::filesystem::relative(entry.path(), answers).string(), document);
         }
         return files;
     },
     .asked = {"/device/login", "/adverts/plan"},
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "(...)",
     .longestConsoleLine = NSLogDescriptionMaximumLength + 512},

    // Totals: many items, each within its bound, are kept within a budget of their kind together. A
    // check-in that names the four lifecycle notifications 1,400 times each in analytics' list has each
    // observed once, and the events that pile up while the analytics server is down stay within their
    // budgets, in memory and in the file kept for the next launch. Many large remote notifications are
    // kept only until they are handled, within the remote notifications' memory.
    {.name = "LifecycleNotificationsRepeatedInTheAnalyticsList",
     .files = [](const std::string&, const AppServer&) {
         std::string names;
         for (int i = 0; i < 1400; ++i) {
             for (const char* name : {"UIApplicationDidEnterBackgroundNotification", "UIApplicationWillEnterForegroundNotification",
                                      "UIApplicationDidBecomeActiveNotification", "UIApplicationWillResignActiveNotification"}) {
                 names += std::string(names.empty() ? "\"" : ", \"") + name + "\"";
             }
         }
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"analyticsManager": {
                            "logNotifications": [)" + names + "]}}}}}")},
                      {"analytics/flurry.settings", R"({"status": 503})"},
                      {"analytics/firebase.settings", R"({"status": 503})"}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .alsoLogged = {"reached the bound of the analytics events' memory"},
     .afterRoad = [] {
         Ref<AnalyticsEventQueue> queue = Flurry::eventQueue();
         ASSERT_TRUE(queue);
         const std::vector<std::string> lifecycle = {
             "UIApplicationDidEnterBackgroundNotification", "UIApplicationWillEnterForegroundNotification",
             "UIApplicationDidBecomeActiveNotification", "UIApplicationWillResignActiveNotification"};
         auto logged = [&](const std::string& name) {
             Ref<NSArray> events = queue->events();
             return std::count_if(events->begin(), events->end(), [&](const Id& object) {
                 auto event = as<NSDictionary>(object);
                 auto parameters = as<NSDictionary>(event->objectForKey("parameters"));
                 return event->objectForKey("name")->isEqual(ns("application.notification")) &&
                        parameters->objectForKey("name")->isEqual(ns(name));
             });
         };
         std::vector<long> before;
         for (const std::string& name : lifecycle) before.push_back(logged(name));
         Ref<UIApplication> application = UIApplication::sharedApplication();
         application->enterBackground();
         application->enterForeground();
         for (size_t i = 0; i < lifecycle.size(); ++i) EXPECT_EQ(logged(lifecycle[i]) - before[i], 1) << lifecycle[i];

         // Many more events than the memory's bound holds (lowered here, so that the road stays short).
         ResourceBudget& memory = AnalyticsEventQueue::memoryBudget();
         struct RestoredLimit {
             ~RestoredLimit() { AnalyticsEventQueue::memoryBudget().setLimit(0); }
         } restored;
         memory.setLimit(64 << 10);
         for (int cycle = 0; cycle < 300; ++cycle) {
             application->enterBackground();
             application->enterForeground();
         }
         queue->keep();
         EXPECT_LE(memory.inUse(), memory.limit());
         EXPECT_LT(queue->eventCount(), 1200u);
         EXPECT_LE(std::filesystem::file_size(queue->filePath()), AnalyticsEventQueue::diskBudget().limit());
     },
     .heldAtMost = kAnalyticsEventsMemoryBudget + kHeldBeyondTheBudgets},
    {.name = "ManyLargeRemoteNotifications",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json",
                       checkInMerging(R"({"KAF": {"context": {"components": {"pushNotificationsManager": {
                            "enabled": true, "register": {"enabled": false},
                            "receive": {"whenRunning": {"enabled": true}, "whenNotRunning": {"enabled": false}},
                            "localNotifications": {"cancelAllOnLaunch": false, "autoSchedule": {"enabled": false}}}}}}})")}};
     },
     .checkIn = "KAFDeviceLoginSucceededState",
     .alsoLogged = {"does not fit in what is left of the remote notifications' memory"},
     .afterRoad = [] {
         Ref<KAFPushNotificationsManager> manager = KAFContext::existingSharedContext()->pushNotificationsManager();
         ASSERT_TRUE(manager);
         const ResourceBudget& budget = UIKeptRemoteNotification::memoryBudget();
         const std::string padding(1'000'000, 'p');
         for (int i = 0; i < 120; ++i) {
             // Every other one shows its alert and waits; the others are acted on at once.
             std::string payload = std::string(R"({"aps": {"alert": "Sale"}, "c": 0, "b": )") + (i % 2 ? "0" : "1") +
                                   R"(, "pad": ")" + padding + "\"}";
             std::string message;
             ASSERT_TRUE(UIApplication::sharedApplication()->sendEvent("remote-notification", payload, &message)) << message;
             EXPECT_LE(manager->receivedPushNotifications()->count(), 1u);
             EXPECT_LE(budget.inUse(), budget.limit());
         }
         // The alert closed, its payload goes too.
         Ref<UIWindow> key = UIApplication::sharedApplication()->keyWindow();
         ASSERT_TRUE(key && key->topAlert());
         key->topAlert()->tapButtonWithTitle(ns("Close"));
         EXPECT_TRUE(AppRoad::driveUntil([&] { return !key->topAlert() && manager->receivedPushNotifications()->count() == 0; }));
         EXPECT_EQ(budget.inUse(), 0u);
         // One larger than the whole budget is dropped.
         std::string huge = R"({"c": 0, "pad": ")" + std::string(budget.limit(), 'p') + "\"}";
         ASSERT_TRUE(UIApplication::sharedApplication()->sendEvent("remote-notification", huge));
         EXPECT_EQ(budget.inUse(), 0u);
     },
     .heldAtMost = kUIRemoteNotificationMemoryBudget + kHeldBeyondTheBudgets},
    // The answers kept parsed, a check-in that merges a configuration and an advert plan, are read no
    // further than they fit in the server's answers' memory: each holds as many short texts as a document
    // may hold values, and is refused while it is read (the check-in fails, no plan is held).
    {.name = "ACheckInMergingManyShortTexts",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"device/login.json", manyShortTexts(R"({"application": {"config": {"App": {"many": )", "}}}}")},
                      {"device/login.settings", R"({"headers": {"Content-Encoding": "gzip"}})"}};
     },
     .checkIn = "KAFDeviceLoginFailedState",
     .logged = "The check-in answer does not fit in what is left of the server's answers' memory",
     .heldAtMost = kKAFServerAnswersMemoryBudget + kHeldBeyondTheBudgets},
    {.name = "AnAdvertPlanOfManyShortTexts",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"adverts/plan.json", manyShortTexts(R"({"mainUI.vexlo.top": )", "}")},
                      {"adverts/plan.settings", R"({"headers": {"Content-Encoding": "gzip"}})"}};
     },
     .asked = {"/adverts/plan"},
     .checkIn = "KAFDeviceLoginSucceededState",
     .logged = "The advert plan does not fit in what is left of the server's answers' memory",
     .heldAtMost = kKAFServerAnswersMemoryBudget + kHeldBeyondTheBudgets},
    // Heads: every answer of the server (the check-in, the plan, pages, pictures, errors) carries 36,000
    // distinct header fields, 288,000 bytes, within libcurl's own bound of a head. Each is refused as soon
    // as it passes the bound of a head's fields; the check-in fails and the launch ends within its steps.
    {.name = "EveryAnswerFloodedWithHeaderFields",
     .files = [](const std::string&, const AppServer&) {
         // "0abc: \r\n": a name no field of HTTP has (a digit first), three letters or digits, no value.
         const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyz";
         std::string fields;
         for (int i = 0; i < 36'000; ++i) {
             fields += std::string(i ? ", \"0" : "\"0") + digits[i / 1296] + digits[i / 36 % 36] + digits[i % 36] + "\": \"\"";
         }
         return Files{{".settings", R"({"headers": {)" + fields + "}}"}};
     },
     .checkIn = "KAFDeviceLoginFailedState",
     .logged = kHeadOfTooManyFields.c_str(),
     // The launch interface's own show and hide.
     .launchWithin = 3},
    // The answers that the platform reads, the store's product page that the upgrade button's sheet keeps
    // and an advertising network's creative, are read no further than they fit in the server's answers'
    // memory: the page is not kept, and the network's banners are not filled.
    {.name = "AHugeProductPage",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"store/product/1.json", R"({"id": 1, "more": )" + manyEmptyObjects() + "}"}};
     },
     .asked = {"/store/product/1"},
     .logged = "The store's product page does not fit in what is left of the server's answers' memory",
     .heldAtMost = kKAFServerAnswersMemoryBudget + kHeldBeyondTheBudgets},
    {.name = "AHugeCreative",
     .files = [](const std::string&, const AppServer&) {
         return Files{{"adnetwork/admob/banner.json",
                       R"({"image": "/adnetwork/creative/banner.png", "more": )" + manyEmptyObjects() + "}"}};
     },
     .asked = {"/adnetwork/admob/banner"},
     .logged = "The creative does not fit in what is left of the server's answers' memory",
     .heldAtMost = kKAFServerAnswersMemoryBudget + kHeldBeyondTheBudgets},
};

INSTANTIATE_TEST_SUITE_P(Rows, HostileServerRoadTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
