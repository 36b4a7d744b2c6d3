#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {

// Converts by output value type rather than by class, which the structure, mask, class and
// selector cases need: a type such as CGRect's has no object class for the class-based template to
// name.
Id convertText(const Id& value, const Ref<KValueType>& type) {
    return KValueConverter_convertNSObjectWithOutputValueType(value, type);
}

// Every text form of the geometry and transform converters, with the value it gives (nil: none).
TEST(TypedTextConverters, GeometryAndTransformTexts) {
    // Expected value for the "m = [...]" row: a translation by (1, 2, 3) puts 1, 2, 3 in the
    // fourth row of the matrix, so the sixteen numbers are read row by row, and text before the
    // "[" is ignored.
    CATransform3D translated = CATransform3DMakeTranslation(1, 2, 3);
    // Each row holds the input text, the target value type and the expected boxed value. Named
    // constants accept surrounding whitespace, as the trailing-space and newline rows show. Brace
    // forms give fields in declaration order, so "{{0, 0}, {320, 50}}" gives origin (0, 0) and
    // size 320 by 50.
    const std::tuple<const char*, Ref<KValueType>, Id> cases[] = {
        {"CGPointZero", KValueTypeCGPoint::valueType(), NSValue::valueWith(CGPointZero)},
        {"{10, 20}", KValueTypeCGPoint::valueType(), NSValue::valueWith(CGPointMake(10, 20))},
        {"CGSizeZero", KValueTypeCGSize::valueType(), NSValue::valueWith(CGSizeZero)},
        {"{3, 4}", KValueTypeCGSize::valueType(), NSValue::valueWith(CGSizeMake(3, 4))},
        {"CGRectZero", KValueTypeCGRect::valueType(), NSValue::valueWith(CGRectZero)},
        {"CGRectZero ", KValueTypeCGRect::valueType(), NSValue::valueWith(CGRectZero)},
        {"{{0, 0}, {320, 50}}", KValueTypeCGRect::valueType(), NSValue::valueWith(CGRectMake(0, 0, 320, 50))},
        {"UIEdgeInsetsZero", KValueTypeUIEdgeInsets::valueType(), NSValue::valueWith(UIEdgeInsetsZero)},
        {"{1, 2, 3, 4}", KValueTypeUIEdgeInsets::valueType(), NSValue::valueWith(UIEdgeInsetsMake(1, 2, 3, 4))},
        {"UIOffsetZero", KValueTypeUIOffset::valueType(), NSValue::valueWith(UIOffsetZero)},
        {"{5, 6}", KValueTypeUIOffset::valueType(), NSValue::valueWith(UIOffsetMake(5, 6))},
        {"CGAffineTransformIdentity", KValueTypeCGAffineTransform::valueType(),
         NSValue::valueWith(CGAffineTransformIdentity)},
        {"[2, 0, 0, 2, 5, 6]", KValueTypeCGAffineTransform::valueType(),
         NSValue::valueWith(CGAffineTransformMake(2, 0, 0, 2, 5, 6))},
        {"  CATransform3DIdentity\n", KValueTypeCATransform3D::valueType(), NSValue::valueWith(CATransform3DIdentity)},
        {"[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]", KValueTypeCATransform3D::valueType(),
         NSValue::valueWith(CATransform3DIdentity)},
        {"m = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1]", KValueTypeCATransform3D::valueType(),
         NSValue::valueWith(translated)},
        {"[1, 0, 0, 0, 0, 1]", KValueTypeCATransform3D::valueType(), nullptr},  // fewer than sixteen numbers
        {"1, 0, 0, 1", KValueTypeCATransform3D::valueType(), nullptr},          // no "["
        {"UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight", KValueTypeUIViewAutoresizing::valueType(),
         ns(18u)},
        {"UIViewAutoresizingFlexibleWidth|UIViewAutoresizingFlexibleHeight&UIViewAutoresizingFlexibleHeight",
         KValueTypeUIViewAutoresizing::valueType(), ns(16u)},
        {"UIViewAutoresizingNone", KValueTypeUIViewAutoresizing::valueType(), ns(0u)},
        {"UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin | "
         "UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin",
         KValueTypeUIViewAutoresizing::valueType(), ns(45u)},
        {"UIViewAutoresizingFlexibleWidht", KValueTypeUIViewAutoresizing::valueType(), nullptr},  // misspelt
        {"UIViewAutoresizingFlexibleWidth |", KValueTypeUIViewAutoresizing::valueType(), nullptr},
    };
    // The text is also streamed into each failure message, so a failure names its row.
    for (const auto& [text, type, expected] : cases) {
        Id result = convertText(ns(text), type);
        // A null expected value means the converter must refuse the text outright.
        if (!expected) {
            EXPECT_EQ(result, nullptr) << text;
        } else {
            // Compared with isEqual because each conversion yields a new boxed value; on failure
            // the result's description, or nil, is printed.
            EXPECT_TRUE(expected->isEqual(result)) << text << " gave " << (result ? result->description()->utf8() : "nil");
        }
    }
    // A number, not only text, is accepted for the autoresizing type and comes back equal to
    // itself.
    EXPECT_TRUE(convertText(ns(18), KValueTypeUIViewAutoresizing::valueType())->isEqual(ns(18)));
}

TEST(TypedTextConverters, ColoursFontsClassesAndSelectors) {
    // Hex text is trimmed and read as red, green, blue and alpha bytes, so 0x00FF0080 gives green
    // with alpha 128/255. A colour name is trimmed too, and an unknown name gives nil. A brace
    // form needs a trailing (RGBA) or (HSBA) tag and gives nil without one. A number is read in
    // the same byte order, so 0x0000FFFF gives opaque blue.
    const std::pair<Id, Ref<UIColor>> colours[] = {
        {ns(" 0xFF0000FF \n"), UIColor::colorWithRed(1, 0, 0, 1)},
        {ns("0x00FF0080"), UIColor::colorWithRed(0, 1, 0, 128.0f / 255)},
        {ns(" red "), UIColor::redColor()},
        {ns("{0, 0, 1, 0.5}(RGBA)"), UIColor::colorWithRed(0, 0, 1, 0.5f)},
        {ns("{0, 1, 1, 1}(HSBA)"), UIColor::colorWithHue(0, 1, 1, 1)},
        {ns("chartreuse"), nullptr},
        {ns("{1, 0, 0, 1}"), nullptr},
        {NSNumber::numberWithUnsignedInt(0x0000FFFFu), UIColor::colorWithRed(0, 0, 1, 1)},
    };
    for (const auto& [value, expected] : colours) {
        // The template form converts by the target class rather than by value type.
        Id result = KValueConverter_convert<UIColor>(value);
        if (!expected) {
            EXPECT_EQ(result, nullptr) << value->description()->utf8();
        } else {
            EXPECT_TRUE(expected->isEqual(result)) << value->description()->utf8();
        }
    }
    // Too few hex digits throw instead of answering nil, unlike the unknown forms above.
    EXPECT_THROW(KValueConverter_convert<UIColor>(ns("0xFFF")), KInvalidArgumentException);

    // A bare number gives the system font at that size.
    EXPECT_TRUE(KValueConverter_convert<UIFont>(ns(20))->isEqual(UIFont::systemFontOfSize(20)));
    // A family that scripts/setup installs (fonts-dejavu-core), at the standard size.
    auto named = KValueConverter_convert<UIFont>(ns("DejaVu Sans"));
    // ASSERT stops the test here, so the family and size checks never dereference null.
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->familyName()->utf8(), "DejaVu Sans");
    // Given only a family name, the font takes the system's standard size.
    EXPECT_EQ(named->pointSize(), UIFont::systemFontSize());
    // An unknown family gives nil rather than falling back to another font.
    EXPECT_EQ(KValueConverter_convert<UIFont>(ns("No Such Font Family")), nullptr);

    // The class object itself comes back, compared by identity.
    EXPECT_EQ(convertText(ns("UILabel"), KValueTypeClass::valueType()), UILabel::classObject());
    EXPECT_EQ(convertText(ns(" UILabel"), KValueTypeClass::valueType()), nullptr);  // class names are not trimmed
    // Unlike class names, selector names are trimmed before lookup.
    Id selector = convertText(ns(" setTitle:forState: "), KValueTypeSEL::valueType());
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(as<NSValue>(selector)->selectorValue(), SEL("setTitle:forState:"));
    // Round trip: the selector converted to a string and back again must equal the first selector.
    Id name = KValueConverter_convertValue(selector, KValueTypeSEL::valueType(), KValueTypeNSString::valueType());
    EXPECT_TRUE(convertText(name, KValueTypeSEL::valueType())->isEqual(selector));
}

TEST(TypedTextConverters, ArraysDictionariesAndURLs) {
    // Text in brackets, once trimmed, is read as JSON: " [1,2] " gives numbers, and JSON the
    // reader refuses gives nil. Other text is split on commas with no trimming of the parts. So
    // "a, b" keeps the leading space, and "[1," (no closing bracket) splits into "[1" and an empty
    // string. Text without a comma gives nil.
    const std::pair<const char*, Id> arrays[] = {
        {" [1,2] ", nsarray({1, 2})},
        {"a,b", nsarray({"a", "b"})},
        {"a, b", nsarray({"a", " b"})},
        {"a", nullptr},
        {"[1,", nsarray({"[1", ""})},
        {"[1,]", nullptr},  // JSON the reader refuses
    };
    for (const auto& [text, expected] : arrays) {
        Id result = KValueConverter_convert<NSArray>(ns(text));
        if (!expected) {
            EXPECT_EQ(result, nullptr) << text;
        } else {
            EXPECT_TRUE(expected->isEqual(result)) << text;
        }
    }
    // Dictionary text is read as JSON; broken JSON and plain comma text both give nil.
    EXPECT_TRUE(KValueConverter_convert<NSDictionary>(ns("{\"a\": [1]}"))->isEqual(nsdict({{"a", nsarray({1})}})));
    EXPECT_EQ(KValueConverter_convert<NSDictionary>(ns("{\"a\": }")), nullptr);
    EXPECT_EQ(KValueConverter_convert<NSDictionary>(ns("a,b")), nullptr);
    // An array becomes a dictionary keyed by each element's index written as a string.
    EXPECT_TRUE(KValueConverter_convert<NSDictionary>(nsarray({"x", "y"}))->isEqual(nsdict({{"0", "x"}, {"1", "y"}})));

    // Blank text gives no URL.
    EXPECT_EQ(KValueConverter_convert<NSURL>(ns("  ")), nullptr);
    // Text without a scheme is trimmed and taken as a file path, keeping its inner space.
    EXPECT_TRUE(KValueConverter_convert<NSURL>(ns(" /tmp/a b ")) ->isEqual(NSURL::fileURLWithPath(ns("/tmp/a b"))));
    // Text with a scheme keeps its absolute string exactly as written.
    EXPECT_EQ(KValueConverter_convert<NSURL>(ns("http://example.com/x"))->absoluteString()->utf8(),
              "http://example.com/x");
}

// Fixture providing the UI environment and the temporary application home used below.
class TypedImageConverters : public UITestCase {};

TEST_F(TypedImageConverters, ImagesFromDataFilesNamesAndColours) {
    // Files that descriptions name are read inside the application's home.
    const std::string folder = environment.home().home();
    std::string path = folder + "/dot.png";
    // The PNG must be written, or the reads below have nothing to find.
    ASSERT_TRUE(writePNG(plainImage(3, 2, 1, 0x00FF00FF), path));
    // The same image reached three ways, each of which must decode to the 3 by 2 image with the
    // written pixel at (1, 1).
    const Id sources[] = {
        NSData::dataWithContentsOfFile(ns(path)),
        NSURL::fileURLWithPath(ns(path)),
        ns("file://" + path),
    };
    for (const Id& source : sources) {
        auto image = KValueConverter_convert<UIImage>(source);
        ASSERT_NE(image, nullptr) << source->description()->utf8();
        EXPECT_EQ(image->size(), CGSizeMake(3, 2));
        EXPECT_EQ(image->CGImage()->pixelAt(1, 1), 0x00FF00FFu);
    }
    // A missing file, bytes that are no image and an unknown resource name all give nil.
    EXPECT_EQ(KValueConverter_convert<UIImage>(ns("file://" + folder + "/missing.png")), nullptr);
    EXPECT_EQ(KValueConverter_convert<UIImage>(NSData::dataWithBytes("no image", 8)), nullptr);
    EXPECT_EQ(KValueConverter_convert<UIImage>(ns("no-such-resource")), nullptr);

    // An image converted to a colour gives a pattern colour, which its description names by colour
    // space.
    auto pattern = KValueConverter_convert<UIColor>(plainImage(2, 2, 1, 0xFF0000FF));
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->description()->utf8(), "UIPatternColorSpace");
}

}  // namespace
