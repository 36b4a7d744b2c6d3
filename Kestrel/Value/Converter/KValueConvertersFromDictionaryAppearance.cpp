// The description converters to colours, fonts and images.
#include "Kestrel/Value/Converter/KValueConvertersFromDictionaryPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "Kestrel/Categories/UIImage+KUIImageEnhancements.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Value/Converter/KValueEntries.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImage.h"

using kvalue_dictionary::floatEntry;
using kvalue_dictionary::has;

// Each of the three takes a dictionary and gives a colour, a font or an image.
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIColor, KValueTypeNSDictionary, KValueTypeUIColor)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIFont, KValueTypeNSDictionary, KValueTypeUIFont)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSDictionaryToUIImage, KValueTypeNSDictionary, KValueTypeUIImage)

namespace {
// The frames of an animated image from a description, together: each frame is decoded within the bound
// of a picture from outside, and the frames past this many bytes of pixels are left out (a log line).
constexpr uint64_t kAnimatedImageMaximumBytes = uint64_t(64) << 20;

// Width × height × 4 bytes for one frame, times the frame count, where a missing or empty frame
// list counts as one. Example: a 100 × 50 image with 3 frames gives 100·50·4·3 = 60000 bytes.
uint64_t pixelBytes(const Ref<UIImage>& image) {
    const uint64_t frames = image->images() ? std::max<uint64_t>(1, image->images()->count()) : 1;
    return uint64_t(CGImageGetWidth(image->CGImage())) * CGImageGetHeight(image->CGImage()) * 4 * frames;
}

// An entry that is no array gives an empty list. Elements that convert to no image are counted and
// skipped. The frame whose bytes push the total past the bound is dropped along with every frame
// after it, and the frames before it are kept.
Ref<NSArray> framesEntry(const Id& images) {
    auto list = as<NSArray>(KValueConverter_convertNSObjectWithOutputValueClass(images, NSArray::classObject()));
    auto frames = NSMutableArray::array();
    if (!list) return frames;
    uint64_t bytes = 0;
    NSUInteger refused = 0;
    for (const Id& element : *list) {
        auto frame = KValueConverter_convert<UIImage>(element);
        if (!frame) {
            ++refused;
            continue;
        }
        bytes += pixelBytes(frame);
        // The test is strictly greater. Four 2048 × 2048 frames, 16 MiB each, total exactly 64 MiB
        // and are all kept; a fifth frame is left out.
        if (bytes > kAnimatedImageMaximumBytes) {
            NSLog("KValueConverter: an animated image's frames past %llu MiB are left out",
                  static_cast<unsigned long long>(kAnimatedImageMaximumBytes >> 20));
            break;
        }
        frames->addObject(frame);
    }
    // One line for all the frames that are no image, however many the list holds.
    if (refused > 0) NSLog("KValueConverter: %lu frames of an animated image that are no image are left out", refused);
    return frames;
}

// True as soon as any one of the keys is present.
bool hasAny(const Ref<NSDictionary>& d, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (has(d, key)) return true;
    }
    return false;
}

// False when any component is NaN or infinite.
bool finite(std::initializer_list<CGFloat> components) {
    for (CGFloat component : components) {
        if (!std::isfinite(component)) return false;
    }
    return true;
}

// Null when the key is missing or its entry converts to no colour.
Ref<UIColor> colorEntry(const Ref<NSDictionary>& d, const char* key) {
    Id entry = d->objectForKey(key);
    return entry ? KValueConverter_convert<UIColor>(entry) : nullptr;
}

// Zero insets when the key is missing or its entry gives no value.
UIEdgeInsets insetsEntry(const Ref<NSDictionary>& d, const char* key) {
    auto value = as<NSValue>(KValueEntryValue(d->objectForKey(key), KValueEntryKind::EdgeInsets));
    return value ? value->get<UIEdgeInsets>() : UIEdgeInsetsZero;
}
}  // namespace

// The first form found wins, in order: red/green/blue, hue/saturation/brightness, white, then
// derived from "color". Any single key of a form selects it, and its missing siblings take
// floatEntry's default. So {"red": 1, "white": 1} is read as an RGB colour and the white is
// ignored.
Id KValueConverterNSDictionaryToUIColor::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    // Components that are not finite numbers describe no colour.
    CGFloat alpha = floatEntry(d, "alpha", 1);
    // Alpha is checked for every form, so a non-finite alpha also refuses a colour derived from
    // "color".
    if (!finite({alpha})) return nullptr;
    if (hasAny(d, {"red", "green", "blue"})) {
        CGFloat red = floatEntry(d, "red"), green = floatEntry(d, "green"), blue = floatEntry(d, "blue");
        return finite({red, green, blue}) ? UIColor::colorWithRed(red, green, blue, alpha) : nullptr;
    }
    if (hasAny(d, {"hue", "saturation", "brightness"})) {
        CGFloat hue = floatEntry(d, "hue"), saturation = floatEntry(d, "saturation"),
                brightness = floatEntry(d, "brightness");
        return finite({hue, saturation, brightness}) ? UIColor::colorWithHue(hue, saturation, brightness, alpha)
                                                     : nullptr;
    }
    if (has(d, "white")) {
        CGFloat white = floatEntry(d, "white");
        return finite({white}) ? UIColor::colorWithWhite(white, alpha) : nullptr;
    }
    if (!has(d, "color")) return nullptr;
    Ref<UIColor> base = colorEntry(d, "color");
    if (!base) return nullptr;
    // For a derived colour, "alpha" comes before every other key. {"color": …, "alpha": 0.5,
    // "multiply": …} only changes the alpha.
    if (has(d, "alpha")) return base->colorWithAlphaComponent(alpha);
    if (KValueEntryFlag(d->objectForKey("luminanceMapping"))) return colorByLuminanceMapping(base);
    using Combine = Ref<UIColor> (*)(const Ref<UIColor>&, const Ref<UIColor>&);
    // Table order decides ties: with both "add" and "darken", only add is used. A present key
    // whose colour cannot be made gives null and does not fall through to later keys.
    static constexpr std::pair<const char*, Combine> kCombinations[] = {
        {"multiply", colorByMultiplyingByColor},
        {"add", colorByAddingColor},
        {"lighten", colorByLighteningToColor},
        {"darken", colorByDarkeningToColor},
    };
    for (const auto& [key, combine] : kCombinations) {
        if (has(d, key)) {
            Ref<UIColor> other = colorEntry(d, key);
            return other ? combine(base, other) : nullptr;
        }
    }
    return nullptr;
}

// The size is read and judged before the name. A missing "size" is whatever KValueEntryNumber
// makes of null, judged in the same way. For the system name, "bold" wins over "italic". Any other
// text goes to fontWithName, and a missing or non-text name gives null.
Id KValueConverterNSDictionaryToUIFont::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    // A size from outside beyond the bound of such fonts (or NaN, or negative) makes no font.
    double points = KValueEntryNumber(d->objectForKey("size"));
    if (!UIFontIsAcceptableOutsidePointSize(points)) return nullptr;
    auto size = CGFloat(points);
    auto name = as<NSString>(d->objectForKey("name"));
    if (name && name->isEqualToString("system")) {
        if (KValueEntryFlag(d->objectForKey("bold"))) return UIFont::boldSystemFontOfSize(size);
        if (KValueEntryFlag(d->objectForKey("italic"))) return UIFont::italicSystemFontOfSize(size);
        return UIFont::systemFontOfSize(size);
    }
    return name ? UIFont::fontWithName(name, size) : nullptr;
}

// Forms are tried in order: animated, resizable, then colour with size. An animated description
// uses a text "imageName" first, with cap insets only when the key is present. Otherwise it uses
// the "images" list, where a missing list gives an empty array. A non-text "imageName" falls
// through to "images".
Id KValueConverterNSDictionaryToUIImage::convertValue(const Id& input) {
    auto d = as<NSDictionary>(input);
    if (!d) return nullptr;
    if (KValueEntryFlag(d->objectForKey("animated"))) {
        double duration = KValueEntryNumber(d->objectForKey("duration"));
        if (auto name = as<NSString>(d->objectForKey("imageName"))) {
            if (!has(d, "capInsets")) return UIImage::animatedImageNamed(name, duration);
            return UIImage::animatedResizableImageNamed(name, insetsEntry(d, "capInsets"), duration);
        }
        Id images = d->objectForKey("images");
        return UIImage::animatedImageWithImages(images ? framesEntry(images) : NSArray::array(), duration);
    }
    if (KValueEntryFlag(d->objectForKey("resizable"))) {
        Id entry = d->objectForKey("image");
        // A missing or unconvertible "image" gives null, not an unstretched image.
        Ref<UIImage> image = entry ? KValueConverter_convert<UIImage>(entry) : nullptr;
        return image ? image->resizableImageWithCapInsets(insetsEntry(d, "capInsets")) : nullptr;
    }
    if (has(d, "color") && has(d, "size")) {
        // A described picture is made at one pixel a point, within the pixels of a picture from outside.
        CGSize size = KValueEntrySize(d->objectForKey("size"));
        // The pixel test runs only when both sides are positive. It multiplies in double, so large
        // sides cannot overflow a CGFloat product. Zero or negative sizes pass on to the maker
        // unchecked.
        if (size.width > 0 && size.height > 0 &&
            double(size.width) * double(size.height) > double(kCGImageOutsidePictureMaximumPixels)) {
            NSLog("KValueConverter: a described image of %g x %g points is past %llu pixels and is not made",
                  double(size.width), double(size.height),
                  static_cast<unsigned long long>(kCGImageOutsidePictureMaximumPixels));
            return nullptr;
        }
        // The colour may be null when "color" converts to none; it is passed on as it is.
        return KUIImageEnhancements_solidColorImageWithColorSizeBorderColorBorderWidth(colorEntry(d, "color"), size,
                                                                                       nullptr, 0);
    }
    return nullptr;
}
