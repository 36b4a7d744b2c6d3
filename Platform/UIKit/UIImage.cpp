/*
 * Makes images from data, files and bundle resources, keeps each one's bitmap, scale and
 * orientation, and draws them into the current UIKit context. Loading reads a JPEG's Exif
 * orientation, so the bitmap stays as stored and is turned when drawn. Writing a JPEG puts the
 * orientation back as an Exif segment. imageNamed tries variants scaled for the screen and shares
 * each decoded file through a process-wide cache. Images with caps are drawn in up to three parts
 * per direction, with a one-point middle stretched; all other drawing goes through one context
 * transform.
 */
#include "Platform/UIKit/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIScreen.h"

K_DEFINE_CLASS(UIImage)

namespace {
// The images of imageNamed, by the path of their file, kept for the life of the process as the
// platform keeps them while memory allows.
struct NamedImageCache {
    std::mutex mutex;
    std::unordered_map<std::string, Ref<UIImage>> images;
};

NamedImageCache& namedImageCache() {
    // The cache is allocated once and never deleted, so it stays usable during static destruction
    // at exit.
    static auto* cache = new NamedImageCache;
    return *cache;
}

// Exif orientations 1 to 8 and the image orientations they stand for.
constexpr UIImageOrientation kExifOrientations[] = {
    UIImageOrientationUp,           UIImageOrientationUpMirrored,   UIImageOrientationDown,
    UIImageOrientationDownMirrored, UIImageOrientationLeftMirrored, UIImageOrientationRight,
    UIImageOrientationRightMirrored, UIImageOrientationLeft,
};

// Gives the 1-based position in kExifOrientations, or 1 for an orientation not in the table.
uint16_t exifOrientationOf(UIImageOrientation orientation) {
    for (uint16_t i = 0; i < 8; ++i) {
        if (kExifOrientations[i] == orientation) return i + 1;
    }
    return 1;
}

// The orientation tag of the first Exif segment of JPEG data, found by walking the segments before the
// image data; up when there is none or it cannot be read.
UIImageOrientation exifOrientation(const uint8_t* bytes, size_t length) {
    size_t at = 2;  // after the start-of-image marker
    // Each segment starts with 0xFF and a marker byte. A byte other than 0xFF where a segment
    // should start ends the walk.
    while (at + 4 <= length && bytes[at] == 0xFF) {
        uint8_t marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9) break;  // the image data, or the end
        // The big-endian length counts its own two bytes but not the marker, so a segment spans 2
        // + segment bytes from at.
        size_t segment = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // A length under 2 or running past the data means the segments cannot be trusted, so the
        // walk stops.
        if (segment < 2 || at + 2 + segment > length) break;
        const uint8_t* body = bytes + at + 4;
        size_t size = segment - 2;
        // Requiring 14 bytes covers the 6-byte Exif header and the 8-byte TIFF header, so
        // read32(4) stays in range.
        if (marker == 0xE1 && size >= 14 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            const uint8_t* tiff = body + 6;
            size_t tiffSize = size - 6;
            // The TIFF header's first two bytes give the byte order of every later read: "II" is
            // little-endian and "MM" is big-endian.
            bool little = tiff[0] == 'I' && tiff[1] == 'I';
            if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) break;
            auto read16 = [&](size_t o) -> uint32_t {
                return little ? tiff[o] | tiff[o + 1] << 8 : tiff[o] << 8 | tiff[o + 1];
            };
            auto read32 = [&](size_t o) -> uint32_t { return little ? read16(o) | read16(o + 2) << 16 : read16(o) << 16 | read16(o + 2); };
            // The first directory's offset is counted from the TIFF header. Both checks ensure its
            // 2-byte entry count can be read.
            size_t directory = read32(4);
            if (directory > tiffSize || tiffSize - directory < 2) break;
            size_t entries = read16(directory);
            for (size_t i = 0; i < entries; ++i) {
                // Entries are 12 bytes each and follow the count. An entry past the segment ends
                // the search.
                size_t entry = directory + 2 + 12 * i;
                if (entry > tiffSize || tiffSize - entry < 12) break;
                // This is the same tag that withExifOrientation writes.
                if (read16(entry) != 0x0112) continue;
                // A short value sits in the first two bytes of the entry's 4-byte value field.
                uint32_t value = read16(entry + 8);
                return value >= 1 && value <= 8 ? kExifOrientations[value - 1] : UIImageOrientationUp;
            }
            // Only the first Exif segment is read; a later one is ignored.
            break;
        }
        at += 2 + segment;
    }
    return UIImageOrientationUp;
}

// JPEG data with an Exif segment holding only the orientation tag, placed after the start-of-image marker.
Ref<NSData> withExifOrientation(const Ref<NSData>& jpeg, UIImageOrientation orientation) {
    // Up needs no tag, so the data is returned unchanged, as is nil or too-short data.
    if (!jpeg || jpeg->length() < 2 || orientation == UIImageOrientationUp) return jpeg;
    uint16_t value = exifOrientationOf(orientation);
    const uint8_t segment[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,        // APP1, 34 bytes with the length
        'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,             // big-endian TIFF, directory at 8
        0x00, 0x01,                                               // one entry:
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,           // orientation, one short,
        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00,                                   // no next directory
    };
    const auto* bytes = static_cast<const uint8_t*>(jpeg->bytes());
    // The result is the start-of-image marker, then the new segment, then the rest. Because the
    // new segment comes first, exifOrientation reads it back even if the data already had one.
    std::vector<uint8_t> result(bytes, bytes + 2);
    result.insert(result.end(), segment, segment + sizeof segment);
    result.insert(result.end(), bytes + 2, bytes + jpeg->length());
    return NSData::dataWithVector(std::move(result));
}
}  // namespace

namespace {
// The orientation that image data says: a JPEG picture's Exif orientation, up for anything else.
UIImageOrientation orientationOfData(const Ref<NSData>& data) {
    // Anything not starting with the JPEG start-of-image bytes, such as PNG data, is taken as up.
    if (!data || data->length() < 2) return UIImageOrientationUp;
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    bool jpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
    return jpeg ? exifOrientation(bytes, data->length()) : UIImageOrientationUp;
}

// These are the quarter-turn orientations, which swap width and height when drawn.
bool isTurned(UIImageOrientation orientation) {
    return orientation == UIImageOrientationLeft || orientation == UIImageOrientationRight ||
           orientation == UIImageOrientationLeftMirrored || orientation == UIImageOrientationRightMirrored;
}
}  // namespace

Ref<UIImage> UIImage::imageWithData(const Ref<NSData>& data, CGFloat scale) {
    CGImageRef bitmap = CGImage::imageWithData(data);
    return bitmap ? imageWithCGImage(bitmap, scale, orientationOfData(data)) : nullptr;
}

Ref<UIImage> UIImage::imageWithDataToFill(const Ref<NSData>& data, const CGImageDecodeTarget& target, CGFloat scale) {
    UIImageOrientation orientation = orientationOfData(data);
    CGImageDecodeTarget upright = target;
    // The target is in drawn terms, but the bitmap is decoded as stored, so a turned image swaps
    // the fit. For example, a 300 by 200 fit with Right orientation decodes to 200 by 300.
    if (isTurned(orientation)) upright.fit = {target.fit.height, target.fit.width};
    CGImageRef bitmap = CGImage::imageWithData(data, upright);
    return bitmap ? imageWithCGImage(bitmap, scale, orientation) : nullptr;
}

Ref<UIImage> UIImage::imageWithContentsOfFile(const Ref<NSString>& path) {
    if (!path) return nullptr;
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    std::string name = path->utf8();
    size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    CGFloat scale = 1;
    if (name.ends_with("@2x")) scale = 2;
    if (name.ends_with("@3x")) scale = 3;
    return imageWithData(data, scale);
}

Ref<UIImage> UIImage::imageWithCGImage(const CGImageRef& image, CGFloat scale, UIImageOrientation orientation) {
    if (!image) return nullptr;
    auto result = make<UIImage>();
    result->initWithCGImage(image, scale, orientation);
    return result;
}

Ref<UIImage> UIImage::animatedImageWithImages(const Ref<NSArray>& images, NSTimeInterval duration) {
    auto result = make<UIImage>();
    // A nil or empty array, or a first object that is not a UIImage, leaves the result without a
    // bitmap.
    auto first = images ? as<UIImage>(images->firstObject()) : nullptr;
    if (first) result->initWithCGImage(first->CGImage(), first->scale(), first->imageOrientation());
    result->images_ = images ? images : NSArray::array();
    result->duration_ = duration;
    return result;
}

Ref<UIImage> UIImage::imageNamed(const Ref<NSString>& name) {
    if (!name || name->length() == 0) return nullptr;
    Ref<NSString> extension = name->pathExtension();
    Ref<NSString> base = name;
    // "icon.jpg" looks for base "icon" with extension "jpg", while "icon" looks for "icon" with
    // extension "png".
    if (extension->length() > 0) {
        base = name->stringByDeletingPathExtension();
    } else {
        extension = ns("png");
    }
    std::vector<Ref<NSString>> candidates;
    // A screen scale of 3 tries "icon@3x", then "icon@2x", then "icon". A fractional scale is
    // truncated, so 2.5 starts at "@2x".
    for (int scale = static_cast<int>(UIScreen::mainScreen()->scale()); scale > 1; --scale) {
        candidates.push_back(ns(base->utf8() + "@" + std::to_string(scale) + "x"));
    }
    candidates.push_back(base);

    Ref<NSBundle> bundle = NSBundle::mainBundle();
    NamedImageCache& cache = namedImageCache();
    for (const auto& candidate : candidates) {
        Ref<NSString> path = bundle->pathForResourceOfType(candidate, extension);
        if (!path) continue;
        const std::string key = path->utf8();
        {
            std::lock_guard lock(cache.mutex);
            auto found = cache.images.find(key);
            // The key is the resolved path, so "icon" and "icon.png" share one cached image.
            if (found != cache.images.end()) return found->second;
        }
        Ref<UIImage> image = imageWithContentsOfFile(path);
        // If the first file found does not decode, the result is nil; lower-scale candidates are
        // not tried.
        if (!image) return nullptr;
        // Two threads may decode the same file at once; the first one stored is the one every caller gets.
        std::lock_guard lock(cache.mutex);
        // try_emplace keeps the image stored first when two threads race.
        return cache.images.try_emplace(key, image).first->second;
    }
    return nullptr;
}

void UIImage::initWithCGImage(const CGImageRef& image, CGFloat scale, UIImageOrientation orientation) {
    image_ = image;
    // A scale of zero or below becomes 1, so size() never divides by zero.
    scale_ = scale > 0 ? scale : 1;
    orientation_ = orientation;
}

CGSize UIImage::size() const {
    if (!image_) return CGSizeZero;
    CGFloat w = CGFloat(image_->width()) / scale_, h = CGFloat(image_->height()) / scale_;
    // For example, a 200 by 100 bitmap at scale 2 with Right orientation has size {50, 100}.
    return isTurned(orientation_) ? CGSizeMake(h, w) : CGSizeMake(w, h);
}

Ref<UIImage> UIImage::stretchableImageWithLeftCapWidth(NSInteger leftCapWidth, NSInteger topCapHeight) const {
    Ref<UIImage> result = imageWithCGImage(image_, scale_, orientation_);
    if (!result) return nullptr;
    // A negative cap becomes 0, which means no cap in that direction.
    result->leftCapWidth_ = std::max<NSInteger>(leftCapWidth, 0);
    result->topCapHeight_ = std::max<NSInteger>(topCapHeight, 0);
    return result;
}

Ref<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets capInsets) const {
    // Insets come from configuration: one that is not finite, or larger than any image, is no whole number
    // of points to convert.
    auto cap = [](CGFloat inset) {
        // Values are clamped to 0 through 1e6 and truncated, so 12.7 becomes 12 and NaN or
        // infinity becomes 0.
        return std::isfinite(inset) ? NSInteger(std::clamp<CGFloat>(inset, 0, 1e6f)) : 0;
    };
    Ref<UIImage> result = stretchableImageWithLeftCapWidth(cap(capInsets.left), cap(capInsets.top));
    // The insets are kept, but drawing uses only the left and top caps. The right and bottom parts
    // are what remains after the one stretched point.
    if (result) result->capInsets_ = capInsets;
    return result;
}

Ref<UIImage> UIImage::animatedImageNamed(const Ref<NSString>& name, NSTimeInterval duration) {
    return animatedResizableImageNamed(name, UIEdgeInsetsZero, duration);
}

Ref<UIImage> UIImage::animatedResizableImageNamed(const Ref<NSString>& name, UIEdgeInsets capInsets,
                                                  NSTimeInterval duration) {
    if (!name) return nullptr;
    auto frames = NSMutableArray::array();
    // Frames are name0, name1 and so on, up to the first missing number. A missing name0 is
    // skipped, so files spin1 and spin2 give two frames. If neither name0 nor name1 exists, the
    // result is nil.
    for (int i = 0;; ++i) {
        Ref<UIImage> frame = imageNamed(ns(name->utf8() + std::to_string(i)));
        if (!frame && i == 0) continue;
        if (!frame) break;
        if (capInsets != UIEdgeInsetsZero) frame = frame->resizableImageWithCapInsets(capInsets);
        frames->addObject(frame);
    }
    if (frames->count() == 0) return nullptr;
    return animatedImageWithImages(frames, duration);
}

void UIImage::drawInRect(CGRect rect) const { drawInRect(rect, kCGBlendModeNormal, 1); }

namespace {
// One of the three parts of a stretchable image along one direction: where it is taken from in the
// image and where it goes in the target (points).
struct StretchSpan {
    CGFloat from, length, to, targetLength;
};

// The cap, the one stretching point and the rest; one span over everything when there is no cap, the
// cap leaves no point to stretch, or the target is too small for both fixed parts.
int stretchSpans(CGFloat size, NSInteger cap, CGFloat target, StretchSpan spans[3]) {
    // For example, a size of 20, a cap of 5 and a target of 100 give end 14 and three spans: {0,
    // 5, 0, 5}, {5, 1, 5, 81} and {6, 14, 86, 14}.
    CGFloat start = static_cast<CGFloat>(cap), end = size - start - 1;
    // With no cap, no point left to stretch, or fixed parts wider than the target, the whole image
    // is scaled into the target.
    if (cap <= 0 || end < 0 || start + end > target) {
        spans[0] = {0, size, 0, target};
        return 1;
    }
    spans[0] = {0, start, 0, start};
    spans[1] = {start, 1, start, target - start - end};
    spans[2] = {start + 1, end, target - end, end};
    return 3;
}
}  // namespace

bool UIImage::drawStretchedInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const {
    // Caps are measured on the upright bitmap; turned images draw stretched as a whole.
    if ((leftCapWidth_ == 0 && topCapHeight_ == 0) || orientation_ != UIImageOrientationUp) return false;
    CGSize own = size();
    StretchSpan columns[3], rows[3];
    // Sizes and caps are in points here. Each part's source rectangle is multiplied by scale_ to
    // address bitmap pixels.
    int columnCount = stretchSpans(own.width, leftCapWidth_, rect.size.width, columns);
    int rowCount = stretchSpans(own.height, topCapHeight_, rect.size.height, rows);
    // When neither direction has caps that fit, stretching gives nothing over a plain draw.
    if (columnCount == 1 && rowCount == 1) return false;
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            const StretchSpan &column = columns[c], &row = rows[r];
            // Parts of zero length are skipped, such as a right part when the cap leaves nothing
            // after the stretched point.
            if (column.length <= 0 || row.length <= 0 || column.targetLength <= 0 || row.targetLength <= 0) continue;
            // Each piece keeps the image's scale, so its point size matches the span it was cut
            // for.
            Ref<UIImage> piece = imageWithCGImage(
                image_->imageInRect(CGRectMake(column.from * scale_, row.from * scale_, column.length * scale_,
                                               row.length * scale_)),
                scale_);
            if (!piece) continue;
            piece->drawInRect(CGRectMake(rect.origin.x + column.to, rect.origin.y + row.to, column.targetLength,
                                         row.targetLength),
                              blendMode, alpha);
        }
    }
    return true;
}

void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const {
    auto context = UIGraphicsGetCurrentContext();
    if (!context || !image_) return;
    if (drawStretchedInRect(rect, blendMode, alpha)) return;
    CGContextSaveGState(context);
    CGContextSetBlendMode(context, blendMode);
    CGContextSetAlpha(context, alpha);
    // Move to the rectangle's centre, turn and mirror as the orientation says, then flip the y axis so
    // that the bitmap's first row comes out on top.
    CGContextTranslateCTM(context, rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
    // Every orientation from UpMirrored onward in the enum's order counts as mirrored.
    bool mirrored = orientation_ >= UIImageOrientationUpMirrored;
    CGFloat angle = 0;
    bool turned = false;
    switch (orientation_) {
        case UIImageOrientationDown:
        case UIImageOrientationDownMirrored: angle = std::numbers::pi_v<float>; break;
        case UIImageOrientationLeft:
        case UIImageOrientationLeftMirrored: angle = -std::numbers::pi_v<float> / 2, turned = true; break;
        case UIImageOrientationRight:
        case UIImageOrientationRightMirrored: angle = std::numbers::pi_v<float> / 2, turned = true; break;
        default: break;
    }
    if (angle != 0) CGContextRotateCTM(context, angle);
    if (mirrored) CGContextScaleCTM(context, -1, 1);
    // After a quarter turn, the rectangle's width lies along the context's y axis, so the drawn
    // width and height swap.
    CGFloat w = turned ? rect.size.height : rect.size.width, h = turned ? rect.size.width : rect.size.height;
    CGContextScaleCTM(context, 1, -1);
    // Drawn centred on the origin, which the earlier translation placed at the rectangle's centre.
    CGContextDrawImage(context, CGRectMake(-w / 2, -h / 2, w, h), image_);
    CGContextRestoreGState(context);
}

void UIImage::drawAtPoint(CGPoint point) const {
    CGSize s = size();
    // Draws at the image's own size in points, with width and height already swapped for turned
    // orientations.
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

Ref<NSString> UIImage::description() const {
    CGSize s = size();
    return NSString::stringWithFormat("<UIImage: %p>, {%g, %g}", static_cast<const void*>(this), double(s.width),
                                      double(s.height));
}

Ref<NSData> UIImagePNGRepresentation(const Ref<UIImage>& image) {
    // PNG data carries no orientation, so a turned image's PNG holds the bitmap as stored.
    return image && image->CGImage() ? image->CGImage()->PNGRepresentation() : nullptr;
}

Ref<NSData> UIImageJPEGRepresentation(const Ref<UIImage>& image, CGFloat quality) {
    if (!image || !image->CGImage()) return nullptr;
    // The orientation goes back into the JPEG as Exif, so imageWithData on this data gives the
    // same orientation again.
    return withExifOrientation(image->CGImage()->JPEGRepresentation(quality), image->imageOrientation());
}
