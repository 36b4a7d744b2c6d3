// The one rule for what comes from outside: the links that it may open, and the cleaned copy of an alert
// description, whose buttons are then tapped as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {

// Whether a "failWithException" entry is anywhere in the value.
bool holdsFailure(const Id& value) {
    if (auto array = as<NSArray>(value)) {
        for (const Id& element : *array) {
            if (holdsFailure(element)) return true;
        }
    }
    if (auto dictionary = as<NSDictionary>(value)) {
        for (const auto& [key, entry] : *dictionary) {
            if (key->isEqual(ns("failWithException")) || holdsFailure(entry)) return true;
        }
    }
    return false;
}

Ref<NSDictionary> openButton(const char* title, const Id& link, bool fail = true) {
    auto info = NSMutableDictionary::dictionary();
    if (link) info->setObjectForKey(link, "URL");
    if (fail) info->setObjectForKey(ns(true), "failWithException");
    return nsdict({{"title", title}, {"action", "openURL"}, {"info", info}});
}

Ref<NSDictionary> alert(const char* title, const Ref<NSArray>& buttons) {
    return nsdict({{"title", title}, {"preferredStyle", 1}, {"buttons", buttons}});
}

// The "info" of the button at the index.
Ref<NSDictionary> infoOf(const Ref<NSDictionary>& alert, NSUInteger index) {
    auto buttons = as<NSArray>(alert->objectForKey("buttons"));
    return as<NSDictionary>(as<NSDictionary>(buttons->objectAtIndex(index))->objectForKey("info"));
}

// A key window with a root controller, a bundle whose own URL scheme is "kite", and the links that the
// application was asked to open.
class OutsideDescriptionTest : public UITestCase {
  protected:
    void SetUp() override {
        std::string path = environment.home().root() + "/bundle";
        std::filesystem::create_directories(path);
        auto types = nsarray({nsdict({{"CFBundleURLSchemes", nsarray({"kite"})}})});
        NSPropertyListSerialization::writePropertyListToFile(
            nsdict({{"CFBundleIdentifier", "org.kestrel.test"}, {"CFBundleURLTypes", types}}),
            ns(path + "/Info.plist"), NSPropertyListXMLFormat_v1_0, true);
        bundle = NSBundle::bundleWithPath(ns(path));
        window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
        window->setRootViewController(UIViewController::controller());
        window->makeKeyAndVisible();
        UIApplication::sharedApplication()->setOpenURLHook([this](const Ref<NSURL>& url) {
            opened.push_back(url->absoluteString()->utf8());
            return true;
        });
        NSLogSetOutput([lines = lines](const std::string& text) { lines->push_back(text); });
    }

    // Taps the button of the top alert and lets the dismissal end; nothing may raise.
    void tap(const char* title) {
        ASSERT_TRUE(window->topAlert());
        ASSERT_TRUE(window->topAlert()->tapButtonWithTitle(ns(title)));
        EXPECT_NO_THROW(advance(kUITransitionDuration)) << title;
    }

    Ref<NSBundle> bundle;
    Ref<UIWindow> window;
    std::vector<std::string> opened;
    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
};

TEST_F(OutsideDescriptionTest, OnlyWebLinksAndTheApplicationsOwnOpen) {
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"http://example.com/a", true},
        {"HTTPS://example.com/", true},
        {"kite://open", true},
        {"KITE:open", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"example.com/a", false},
        {"/etc/passwd", false},
        {"~/Documents/made/x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        Ref<NSURL> url = KOutsideLinkURL(ns(c.link), bundle);
        EXPECT_EQ(static_cast<bool>(url), c.opens);
        if (url) EXPECT_TRUE(KOutsideInputMayOpenURL(url, bundle));
        if (Ref<NSURL> parsed = NSURL::URLWithString(ns(c.link))) {
            EXPECT_EQ(KOutsideInputMayOpenURL(parsed, bundle), c.opens);
            EXPECT_EQ(KOutsideLinkURL(parsed, bundle), c.opens ? parsed : nullptr);
        }
    }
    // A file location is refused without being converted: its folder is not made.
    EXPECT_FALSE(std::filesystem::exists(environment.home().home() + "/Documents/made"));
    // The application's own schemes are the bundle's: the test's main bundle has none.
    EXPECT_FALSE(KOutsideInputMayOpenURL(NSURL::URLWithString(ns("kite://open"))));
    EXPECT_TRUE(KOutsideInputMayOpenURL(NSURL::URLWithString(ns("https://example.com/"))));
    EXPECT_FALSE(KOutsideInputMayOpenURL(nullptr, bundle));
    EXPECT_FALSE(KOutsideLinkURL(ns(7), bundle));
    EXPECT_FALSE(KOutsideLinkURL(nullptr, bundle));
}

// "failWithException" at every depth and links of every kind: the copy keeps no failure and only the links
// that may open, as URLs; the description itself is left as it was.
TEST_F(OutsideDescriptionTest, TheCleanedCopyKeepsNoFailureAndNoForbiddenLink) {
    auto further = alert("Further", nsarray({openButton("Deeper", ns("file:///etc/hosts"))}));
    Ref<NSDictionary> description = nsdict(
        {{"title", "Ask"},
         {"failWithException", true},
         {"buttons",
          nsarray({openButton("File", ns("file:///etc/passwd")),
                   openButton("Web", ns("https://example.com/")), openButton("Own", ns("kite://open")),
                   openButton("Script", ns("javascript:alert(1)")), openButton("None", ns("example.com")),
                   openButton("Missing", nullptr),
                   openButton("Given", NSURL::URLWithString(ns("file:///etc/passwd"))),
                   nsdict({{"title", "More"},
                           {"action", "showAlertView"},
                           {"userInfo", nsdict({{"deep", nsarray({nsdict({{"failWithException", 1}})})}})},
                           {"info", nsdict({{"alertView", further}})}}),
                   ns("not a button")})}});
    Ref<NSDictionary> cleaned = KCleanedOutsideAlertDescription(description, bundle);
    ASSERT_TRUE(cleaned);
    EXPECT_FALSE(holdsFailure(cleaned));
    EXPECT_TRUE(holdsFailure(description));
    EXPECT_EQ(as<NSArray>(cleaned->objectForKey("buttons"))->count(), 9u);

    const char* const kept[] = {nullptr, "https://example.com/", "kite://open", nullptr, nullptr, nullptr,
                                nullptr};
    for (NSUInteger i = 0; i < std::size(kept); ++i) {
        SCOPED_TRACE(i);
        Id link = infoOf(cleaned, i)->objectForKey("URL");
        if (!kept[i]) {
            EXPECT_FALSE(link);
            continue;
        }
        ASSERT_TRUE(as<NSURL>(link));
        EXPECT_EQ(as<NSURL>(link)->absoluteString()->utf8(), kept[i]);
    }
    auto cleanedFurther = as<NSDictionary>(infoOf(cleaned, 7)->objectForKey("alertView"));
    ASSERT_TRUE(cleanedFurther);
    EXPECT_FALSE(infoOf(cleanedFurther, 0)->objectForKey("URL"));
    bool told = false;
    for (const std::string& line : *lines)
        told |= line.find("5 links that it may not open") != std::string::npos;
    EXPECT_TRUE(told);

    EXPECT_FALSE(KCleanedOutsideAlertDescription(ns("Ask"), bundle));
    EXPECT_FALSE(KCleanedOutsideAlertDescription(nullptr, bundle));
}

// Further alerts nest down to the bound and no deeper; an alert keeps its first buttons up to the bound.
TEST_F(OutsideDescriptionTest, NestingAndButtonsAreBounded) {
    Ref<NSDictionary> chain = alert("Last", nsarray({}));
    for (int i = 0; i < KOutsideAlertMaximumNesting + 3; ++i) {
        chain = alert("Level", nsarray({nsdict({{"title", "More"},
                                                {"action", "showAlertController"},
                                                {"info", nsdict({{"alertController", chain}})}})}));
    }
    int alerts = 0;
    for (Ref<NSDictionary> level = KCleanedOutsideAlertDescription(chain, bundle); level;
         level = as<NSDictionary>(infoOf(level, 0) ? infoOf(level, 0)->objectForKey("alertController")
                                                   : nullptr)) {
        ++alerts;
        if (as<NSArray>(level->objectForKey("buttons"))->count() == 0) break;
    }
    EXPECT_EQ(alerts, KOutsideAlertMaximumNesting + 1);

    auto many = NSMutableArray::array();
    for (unsigned i = 0; i < KOutsideAlertMaximumButtons + 10; ++i)
        many->addObject(nsdict({{"title", ns(std::to_string(i))}}));
    Ref<NSDictionary> cleaned = KCleanedOutsideAlertDescription(alert("Many", many), bundle);
    auto buttons = as<NSArray>(cleaned->objectForKey("buttons"));
    ASSERT_EQ(buttons->count(), KOutsideAlertMaximumButtons);
    EXPECT_EQ(as<NSDictionary>(buttons->lastObject())->objectForKey("title")->description()->utf8(),
              std::to_string(KOutsideAlertMaximumButtons - 1));
}

// The texts an alert shows (its title, its message, its buttons' and its further alerts' titles) are cut
// to the bound, at the start of a character; shorter ones are kept as they are.
TEST_F(OutsideDescriptionTest, TextsAreCutToTheBound) {
    std::string longText;
    while (longText.size() <= KOutsideAlertMaximumTextLength) longText += "\u00e9t\u00e9 ";
    Ref<NSString> huge = ns(longText);
    auto further = nsdict({{"title", huge}, {"message", huge}, {"buttons", nsarray({nsdict({{"title", huge}})})}});
    Ref<NSDictionary> description = nsdict(
        {{"title", huge},
         {"message", huge},
         {"buttons", nsarray({nsdict({{"title", huge}, {"info", nsdict({{"alertView", further}})}}),
                              nsdict({{"title", "Short"}})})}});
    Ref<NSDictionary> cleaned = KCleanedOutsideAlertDescription(description, bundle);
    ASSERT_TRUE(cleaned);
    auto cleanedFurther = as<NSDictionary>(infoOf(cleaned, 0)->objectForKey("alertView"));
    ASSERT_TRUE(cleanedFurther);
    auto buttonTitle = [](const Ref<NSDictionary>& alert, NSUInteger i) {
        return as<NSString>(as<NSDictionary>(as<NSArray>(alert->objectForKey("buttons"))->objectAtIndex(i))->objectForKey("title"));
    };
    for (Ref<NSString> text : {as<NSString>(cleaned->objectForKey("title")), as<NSString>(cleaned->objectForKey("message")),
                               buttonTitle(cleaned, 0), as<NSString>(cleanedFurther->objectForKey("title")),
                               as<NSString>(cleanedFurther->objectForKey("message")), buttonTitle(cleanedFurther, 0)}) {
        ASSERT_TRUE(text);
        EXPECT_LE(text->utf8().size(), KOutsideAlertMaximumTextLength);
        EXPECT_GE(text->utf8().size(), KOutsideAlertMaximumTextLength - 3);
        EXPECT_TRUE(longText.starts_with(text->utf8()));
        EXPECT_TRUE(NSString::stringWithUTF8String(text->utf8()));  // no character cut in two
    }
    EXPECT_EQ(buttonTitle(cleaned, 1)->utf8(), "Short");
    bool told = false;
    for (const std::string& line : *lines) told |= line.find("6 texts were cut") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(KCappedOutsideText(ns("Short"))->utf8(), "Short");
    EXPECT_FALSE(KCappedOutsideText(nullptr));
}

// A text is split as componentsSeparatedByString splits it, up to the bound of components: a list of a
// million commas, read as an array, a set or a colour, makes no more objects than the bound.
TEST_F(OutsideDescriptionTest, TextsAreSplitIntoBoundedComponents) {
    for (const char* text : {"a,b,,c", "", ",", "plain"}) {
        EXPECT_TRUE(KOutsideTextComponents(ns(text), ",")->isEqual(ns(text)->componentsSeparatedByString(","))) << text;
    }
    Ref<NSString> commas = ns(std::string(1'000'000, ','));
    auto array = KDictionaryValueConverter::convertValueToValueOfType<NSArray>(commas, KDictionaryValueTypeNSArray);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->count(), KOutsideTextMaximumComponents);
    bool told = false;
    for (const std::string& line : *lines) told |= line.find("is split only into its first 1024 components") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(KOutsideTextComponents(ns("{1, 2, 3, 4, 5, 6}"), ",", 4)->count(), 4u);
    EXPECT_EQ(KOutsideTextComponents(nullptr, ",")->count(), 0u);
}

// The alert of a cleaned description, tapped: a button that asked to raise, or to open a file or a script,
// does nothing; the web's and the application's own links open; a further alert's buttons are as safe.
TEST_F(OutsideDescriptionTest, TappedButtonsOfACleanedAlertNeitherRaiseNorOpenFiles) {
    auto further = alert("Further", nsarray({openButton("Deeper", ns("file:///etc/hosts")),
                                             openButton("Away", ns("https://example.com/away"))}));
    Ref<NSDictionary> description = alert(
        "Ask", nsarray({openButton("File", ns("file:///etc/passwd")),
                        openButton("Script", ns("javascript:alert(1)")),
                        openButton("Web", ns("https://example.com/")), openButton("Own", ns("kite://open")),
                        nsdict({{"title", "More"},
                                {"action", "showAlertView"},
                                {"info", nsdict({{"alertView", further}})}})}));
    Ref<KAlertController> made = KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(
        KCleanedOutsideAlertDescription(description, bundle), KDictionaryValueTypeKAlertController);
    ASSERT_TRUE(made);
    made->setParentViewController(window->rootViewController());
    for (const char* title : {"File", "Script", "Web", "Own"}) {
        made->present(false);
        tap(title);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/", "kite://open"}));

    opened.clear();
    made->present(false);
    tap("More");
    advance(kUITransitionDuration);  // the further alert is presented animated
    ASSERT_TRUE(window->topAlert());
    EXPECT_EQ(window->topAlert()->title()->utf8(), "Further");
    tap("Deeper");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(window->topAlert());
}

}  // namespace
