/*
 * Checks the converters for colours, fonts, text attributes, images, geometry, operation queues
 * and home-relative URLs, mostly through convert with a type name. Fonts and images are also
 * converted through the typed KValueConverter_convert. The image tests write a 4 by 4 PNG into the
 * test home's root and use that folder as the main bundle. Web fetches are answered by a handler
 * that records each URL and returns data only for the path /ok.png. The font and picture tests
 * keep sizes and pixel counts from outside within fixed bounds, and the URL tests keep ~ paths
 * inside the home's folders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryTextAttributesNSDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/Kestrel/Dictionary/ValueConverter/ConvertedValue.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/OversizedPictures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

using kdictionary_converter_tests::convert;

// Brace text needs an (RGBA) or (HSBA) suffix and four components. Hex text and an unsigned number
// both read in red, green, blue, alpha byte order, so 0xFF0000FF gives red 1, green 0, blue 0,
// alpha 1. Names must match exactly, so " red" fails.
TEST(ColorValueConverter, EveryForm) {
    const std::pair<Id, Ref<UIColor>> cases[] = {
        {ns("{0, 0, 1, 0.5}(RGBA)"), UIColor::colorWithRed(0, 0, 1, 0.5f)},
        {ns("{0, 1, 1, 1}(HSBA)"), UIColor::colorWithHue(0, 1, 1, 1)},
        {ns("0xFF0000FF"), UIColor::colorWithRed(1, 0, 0, 1)},
        {NSNumber::numberWithUnsignedInt(0xFF0000FFu), UIColor::colorWithRed(1, 0, 0, 1)},
        {ns("clear"), UIColor::clearColor()},
        {ns("red"), UIColor::redColor()},
        {ns("viewFlipsideBackground"), UIColor::viewFlipsideBackgroundColor()},
        {ns("scrollViewTexturedBackground"), UIColor::scrollViewTexturedBackgroundColor()},
        {ns("underPageBackground"), UIColor::underPageBackgroundColor()},
        {ns("{1, 0, 0, 1}"), nullptr},
        {ns("{1, 0, 1}(RGBA)"), nullptr},  // fewer than four components
        // Components beyond a double's or a float's range.
        {ns("{" + std::string(400, '1') + "0, 1, 1, 1}(HSBA)"), nullptr},
        {ns("{1e39, 1, 1, 1}(HSBA)"), nullptr},
        {ns("{1, -1e400, 0, 1}(RGBA)"), nullptr},
        {ns("chartreuse"), nullptr},
        {ns(" red"), nullptr},
        {nsarray({}), nullptr},
    };
    for (const auto& [value, expected] : cases) {
        Id result = convert(value, KDictionaryValueTypeUIColor);
        // A null expectation means the value must give nil.
        if (!expected) {
            EXPECT_EQ(result, nullptr) << value->description()->utf8();
        } else {
            EXPECT_TRUE(expected->isEqual(result)) << value->description()->utf8();
        }
    }
    auto red = UIColor::redColor();
    EXPECT_EQ(convert(red, KDictionaryValueTypeUIColor), red);
    // Hex text with the wrong number of digits throws instead of giving nil.
    EXPECT_THROW(convert(ns("0xFFF"), KDictionaryValueTypeUIColor), KInvalidArgumentException);
}

// A font size from outside makes a font only within the bound of such sizes, through every converter that
// reads one: a number, or a description's "size".
TEST(FontAndTextAttributeConverters, SizesBeyondTheOutsideBoundMakeNoFont) {
    // UIFontMaximumOutsidePointSize is the largest size accepted. Sizes above it, and negative,
    // NaN and infinite sizes, give no font.
    const struct {
        double size;
        bool makes;
    } cases[] = {{0, true},     {12.5, true},   {UIFontMaximumOutsidePointSize, true}, {UIFontMaximumOutsidePointSize + 1, false},
                 {1e9, false},  {1e308, false}, {-1, false},                          {std::nan(""), false},
                 {HUGE_VAL, false}};
    for (const auto& [size, makes] : cases) {
        Id number = NSNumber::numberWithDouble(size);
        Id description = nsdict({{"name", "system"}, {"size", number}, {"bold", true}});
        // Each size is tried four ways: as a number and inside a description, through both the
        // dictionary converter and the typed converter.
        for (const Id& font : {convert(number, KDictionaryValueTypeUIFont), convert(description, KDictionaryValueTypeUIFont),
                               Id(KValueConverter_convert<UIFont>(number)), Id(KValueConverter_convert<UIFont>(description))}) {
            EXPECT_EQ(font != nullptr, makes) << size;
            // An accepted size is kept exactly, not clamped.
            if (font && makes) EXPECT_EQ(as<UIFont>(font)->pointSize(), CGFloat(size));
        }
    }
}

// bold and italic together give the bold system font.
TEST(FontAndTextAttributeConverters, SystemFontsAndAttributeTables) {
    auto bold = as<UIFont>(convert(nsdict({{"name", "system"}, {"size", 12}, {"bold", true}, {"italic", true}}),
                                   KDictionaryValueTypeUIFont));
    ASSERT_NE(bold, nullptr);
    EXPECT_TRUE(bold->isEqual(UIFont::boldSystemFontOfSize(12)));
    EXPECT_TRUE(convert(ns(14), KDictionaryValueTypeUIFont)->isEqual(UIFont::systemFontOfSize(14)));
    // A family name that matches no font gives nil.
    EXPECT_EQ(convert(ns("No Such Font Family"), KDictionaryValueTypeUIFont), nullptr);

    // The unknown key is dropped, leaving three entries. Each kept value is converted for its
    // attribute: a number into a font, a colour name into a colour, and kern text into a number.
    auto attributes = nsdict({{"NSFont", 14}, {"unknown", 1}, {"NSColor", "blue"}, {"NSKern", "1.5"}});
    auto result = as<NSDictionary>(convert(attributes, KDictionaryValueTypeTextAttributesNSDictionary));
    ASSERT_NE(result, nullptr);
    // The result is a new dictionary, not the input.
    EXPECT_NE(result, attributes);
    EXPECT_EQ(result->count(), 3u);
    EXPECT_TRUE(result->objectForKey(NSFontAttributeName)->isEqual(UIFont::systemFontOfSize(14)));
    EXPECT_TRUE(result->objectForKey(NSForegroundColorAttributeName)->isEqual(UIColor::blueColor()));
    EXPECT_TRUE(result->objectForKey(NSKernAttributeName)->isEqual(ns(1.5)));
}

// The main bundle is the folder around the test's home; web addresses are answered by the test.
class ImageValueConverter : public VirtualTimeTest {
protected:
    // button.png goes into the bundle folder, and png holds the data that the web handler serves.
    void SetUp() override {
        ASSERT_TRUE(writePNG(plainImage(4, 4, 1, 0xFF0000FF), folder + "/button.png"));
        png = UIImagePNGRepresentation(plainImage(2, 2, 1, 0x00FF00FF));
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(folder)));
        // Records each fetched URL. Only the path /ok.png is answered, with whatever png holds at
        // the time.
        setURLFetchNetworkHandler([this](const Ref<NSURL>& url, Ref<NSError>*) -> Ref<NSData> {
            fetched.push_back(url->absoluteString()->utf8());
            return url->path()->isEqualToString("/ok.png") ? png : nullptr;
        });
    }
    static Ref<UIImage> image(const Id& value) {
        return as<UIImage>(convert(value, KDictionaryValueTypeUIImage));
    }
    // folder is the home's root, which SetUp makes the main bundle.
    const std::string folder = environment.home().root();
    Ref<NSData> png;
    std::vector<std::string> fetched;
};

TEST_F(ImageValueConverter, ImagesDataURLsAndNames) {
    auto green = plainImage(1, 1, 1, 0x00FF00FF);
    EXPECT_EQ(image(green), green);
    EXPECT_EQ(image(png)->size(), CGSizeMake(2, 2));
    // Data that is no image gives nil.
    EXPECT_EQ(image(NSData::dataWithBytes("junk", 4)), nullptr);
    EXPECT_EQ(image(NSURL::fileURLWithPath(ns(folder + "/button.png")))->size(), CGSizeMake(4, 4));

    // Web addresses are fetched while the caller waits; only the lower-case schemes count as addresses.
    EXPECT_NE(image(ns("http://images.example.com/ok.png")), nullptr);
    EXPECT_NE(image(ns("https://images.example.com/ok.png")), nullptr);
    EXPECT_EQ(image(ns("http://images.example.com/missing.png")), nullptr);
    // The upper-case scheme is not fetched, and it is not found as an image name either.
    EXPECT_EQ(image(ns("HTTP://images.example.com/ok.png")), nullptr);
    // Only three fetches are recorded; the upper-case address never reached the handler.
    EXPECT_EQ(fetched, (std::vector<std::string>{"http://images.example.com/ok.png", "https://images.example.com/ok.png",
                                                 "http://images.example.com/missing.png"}));

    // A bare name is looked up in the main bundle and gives the same object as imageNamed.
    Ref<UIImage> named = image(ns("button"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named, UIImage::imageNamed(ns("button")));
    EXPECT_EQ(image(ns("absent")), nullptr);
    EXPECT_EQ(image(ns(7)), nullptr);
}

// The configuration is merged from the server: a picture that its image values name, as data, a file or a
// web address, through the dictionary's converter or the typed one, keeps no more than the pixels of a
// picture from outside.
TEST_F(ImageValueConverter, OversizedPicturesAreShrunkToTheBoundOfOutsidePictures) {
    // Each picture is tried as data, as a web address answered with the picture, and as a file
    // read through the typed converter.
    for (const OversizedPicture& picture : oversizedPictures()) {
        SCOPED_TRACE(picture.what);
        ASSERT_TRUE(picture.data->writeToFile(ns(folder + "/large"), true));
        // Setting png makes the web handler answer /ok.png with this picture.
        png = picture.data;
        Ref<NSURL> file = NSURL::fileURLWithPath(ns(folder + "/large"));
        // The typed converter of a URL reads it and converts the data with the typed converter of data.
        const Ref<UIImage> images[] = {image(picture.data), image(ns("https://images.example.com/ok.png")),
                                       KValueConverter_convert<UIImage>(file)};
        for (const Ref<UIImage>& kept : images) EXPECT_TRUE(keptWithinTheOutsideBound(kept, picture));
    }
}

// Caps come as comma text, an array of numbers or an array of texts. The first two give the left
// cap width and the top cap height, and a third is ignored.
TEST_F(ImageValueConverter, DescriptionsWithStretchCaps) {
    for (const Id& stretch : {Id(ns("2,1")), Id(nsarray({2, 1})), Id(nsarray({"2", "1", "9"}))}) {
        Ref<UIImage> stretchable = image(nsdict({{"image", "button"}, {"stretch", stretch}}));
        ASSERT_NE(stretchable, nullptr) << stretch->description()->utf8();
        EXPECT_EQ(stretchable->leftCapWidth(), 2);
        EXPECT_EQ(stretchable->topCapHeight(), 1);
        // The stretched image shares the pixels of the named one.
        EXPECT_EQ(stretchable->CGImage(), UIImage::imageNamed(ns("button"))->CGImage());
    }
    // One cap is no stretch: the named image itself.
    EXPECT_EQ(image(nsdict({{"image", "button"}, {"stretch", nsarray({5})}})), UIImage::imageNamed(ns("button")));
    EXPECT_EQ(image(nsdict({{"image", "button"}})), UIImage::imageNamed(ns("button")));
    // Without an image entry, or with an image that cannot be found, there is nothing to stretch,
    // so the result is nil.
    EXPECT_EQ(image(nsdict({{"stretch", nsarray({1, 1})}})), nullptr);
    EXPECT_EQ(image(nsdict({{"image", "absent"}, {"stretch", nsarray({1, 1})}})), nullptr);
}

// Points and sizes are written as two numbers in braces, and a rect as a point followed by a size.
TEST(GeometryValueConverters, BraceText) {
    EXPECT_TRUE(convert(ns("{1, 2}"), KDictionaryValueTypeCGPoint)->isEqual(NSValue::valueWithCGPoint({1, 2})));
    EXPECT_TRUE(convert(ns("{320, 50}"), KDictionaryValueTypeCGSize)->isEqual(NSValue::valueWithCGSize({320, 50})));
    EXPECT_TRUE(convert(ns("{{0, 1}, {320, 50}}"), KDictionaryValueTypeCGRect)
                    ->isEqual(NSValue::valueWithCGRect(CGRectMake(0, 1, 320, 50))));
}

// The text "mainQueue" gives the main queue, and a dictionary builds a new queue with its
// settings.
TEST(OperationQueueConverter, SharedAndNewQueues) {
    EXPECT_EQ(convert(ns("mainQueue"), KDictionaryValueTypeNSOperationQueue), NSOperationQueue::mainQueue());
    auto queue = as<NSOperationQueue>(convert(nsdict({{"maxConcurrentOperationCount", 2}, {"suspended", true}, {"name", "q"}}),
                                              KDictionaryValueTypeNSOperationQueue));
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->isSuspended());
    EXPECT_EQ(queue->name()->utf8(), "q");
    queue->setSuspended(false);
    // Any other queue name gives nil.
    EXPECT_EQ(convert(ns("otherQueue"), KDictionaryValueTypeNSOperationQueue), nullptr);
}

class HomeURLs : public VirtualTimeTest {
protected:
    Ref<NSURL> url(const char* text) { return as<NSURL>(convert(ns(text), KDictionaryValueTypeNSURL)); }
    const std::string home = environment.home().home();
};

// The prefixes ~/Documents, ~/Library and ~/tmp map into the home folder.
TEST_F(HomeURLs, LocationsInsideTheApplicationsFolders) {
    EXPECT_EQ(url("~/Documents/notes/a.txt")->path()->utf8(), home + "/Documents/notes/a.txt");
    bool isDirectory = false;
    // Converting the URL also created its parent folder.
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(ns(home + "/Documents/notes"), &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(url("~/Library/Caches/x")->path()->utf8(), home + "/Library/Caches/x");
    EXPECT_EQ(url("~/Documents/Inbox/m")->path()->utf8(), home + "/Documents/Inbox/m");
    // A path ending in a slash names a folder, so a new file name with the extension "file" is
    // made inside it.
    auto fresh = url("~/Documents/");
    EXPECT_EQ(fresh->path()->stringByDeletingLastPathComponent()->utf8(), home + "/Documents");
    EXPECT_EQ(fresh->pathExtension()->utf8(), "file");
    EXPECT_EQ(fresh->lastPathComponent()->length(), 41u);
    // Locations that would leave their folder, and unknown prefixes, give nil.
    for (const char* text : {"~/tmp/../../outside/x", "~/Documents//etc/passwd", "~/Desktop/x"}) {
        EXPECT_EQ(url(text), nullptr) << text;
    }
    // A refused location creates no folder.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(ns(home + "/../outside")));
    // "a/../b" resolves to "b" without leaving tmp, so it is accepted.
    EXPECT_TRUE(url("~/tmp/a/../b")->path()->hasSuffix("/tmp/b"));
}

}  // namespace
