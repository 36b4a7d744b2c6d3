#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CGImageCodecs.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIImage.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/OversizedPictures.h"
#include "tests/support/VirtualTime.h"

class ImageData : public VirtualTimeTest {};

namespace {
uint32_t crc32Of(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG file of nothing but its header, which declares the size, and its end: a sound header chunk
// (with its checksum), so that only the size can make it be refused before decoding.
std::vector<uint8_t> pngHeaderDeclaring(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (uint32_t word : {width, height}) {
        for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(word >> shift));
    }
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, no interlacing
    uint32_t crc = crc32Of(bytes.data() + 12, 17);
    for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(crc >> shift));
    bytes.insert(bytes.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return bytes;
}
}  // namespace

TEST_F(ImageData, JPEGDataKeepsTheOrientationAndPNGDataHasNone) {
    auto bitmap = paintedImage(6, 4, 1, [](int x, int) { return x < 3 ? 0xFF0000FFu : 0x0000FFFFu; })->CGImage();
    for (int o = UIImageOrientationUp; o <= UIImageOrientationRightMirrored; ++o) {
        auto orientation = static_cast<UIImageOrientation>(o);
        auto image = UIImage::imageWithCGImage(bitmap, 2, orientation);
        auto back = UIImage::imageWithData(UIImageJPEGRepresentation(image, 0.9f), 2);
        ASSERT_TRUE(back) << o;
        EXPECT_EQ(back->imageOrientation(), orientation);
        EXPECT_EQ(back->size(), image->size()) << o;  // turned for left and right: 1 x 1.5 points
        auto png = UIImage::imageWithData(UIImagePNGRepresentation(image));
        EXPECT_EQ(png->imageOrientation(), UIImageOrientationUp);
    }
    EXPECT_EQ(UIImage::imageWithCGImage(bitmap, 2, UIImageOrientationLeft)->size(), CGSizeMake(2, 3));

    // An Exif segment that ends early, or whose directory points outside it, leaves the image upright.
    Ref<NSData> jpeg = UIImageJPEGRepresentation(UIImage::imageWithCGImage(bitmap, 1, UIImageOrientationRight), 1);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(jpeg->bytes()),
                               static_cast<const uint8_t*>(jpeg->bytes()) + jpeg->length());
    ASSERT_EQ(bytes[2], 0xFF);
    ASSERT_EQ(bytes[3], 0xE1);
    std::vector<uint8_t> farDirectory = bytes;
    farDirectory[17] = 0x7F;  // the first directory's offset
    auto image = UIImage::imageWithData(NSData::dataWithVector(farDirectory));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationUp);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 20);
    EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithVector(cut)));
}

TEST_F(ImageData, PicturesTellTheirAlphaAndOnesClaimingOver64MegapixelsAreRefused) {
    Ref<UIImage> image = paintedImage(4, 4, 1, [](int x, int) { return x < 2 ? 0xFF0000FFu : 0x00000000u; });
    Ref<NSData> jpegData = UIImageJPEGRepresentation(image, 0.9f);
    EXPECT_EQ(CGImageGetAlphaInfo(UIImage::imageWithData(UIImagePNGRepresentation(image))->CGImage()),
              kCGImageAlphaPremultipliedFirst);
    EXPECT_EQ(CGImageGetAlphaInfo(UIImage::imageWithData(jpegData)->CGImage()), kCGImageAlphaNoneSkipFirst);

    // A frame header that claims 9000 x 9000 pixels is refused before anything is decoded (libjpeg would
    // otherwise make up the missing rows of such a picture).
    const auto* start = static_cast<const uint8_t*>(jpegData->bytes());
    std::vector<uint8_t> jpeg(start, start + jpegData->length());
    size_t frame = 2;
    while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 9, jpeg.size());
    for (size_t field : {frame + 5, frame + 7}) {  // the height, then the width
        jpeg[field] = 9000 >> 8;
        jpeg[field + 1] = 9000 & 0xFF;
    }
    EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithVector(jpeg)));
}

TEST_F(ImageData, PNGHeadersDeclaringSizesPastTheBoundsAreRefusedBeforeDecoding) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    struct Case {
        uint32_t width, height;
        bool refused;  // by its size; the others fail for want of pixel data
    } cases[] = {
        {100000, 100000, true}, {32768, 1, true}, {8193, 8193, true},  // a little more than 2^26 pixels
        {0xFFFFFFFF, 1, true},  {0, 4, true},     {32767, 2, false},  {2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        logged.clear();
        EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithVector(pngHeaderDeclaring(c.width, c.height))));
        bool refused = !logged.empty() &&
                       logged[0].find("CGImage: a PNG picture of " + std::to_string(c.width) + " x " +
                                      std::to_string(c.height) + " pixels refused") != std::string::npos;
        EXPECT_EQ(refused, c.refused) << (logged.empty() ? "" : logged[0]);
    }
}

// The one reader of picture headers: a PNG's image header chunk, as it claims the size (not yet checked
// against any bound), and a JPEG's frame as libjpeg reads it past the segments before it; what is neither,
// or ends before its size, has none.
TEST_F(ImageData, HeadersTellTheFormatAndTheSizeTheyClaim) {
    auto bytesOf = [](const Ref<NSData>& data) {
        const auto* start = static_cast<const uint8_t*>(data->bytes());
        return std::vector<uint8_t>(start, start + data->length());
    };
    std::vector<uint8_t> jpeg = bytesOf(plainJPEGData(40, 24));
    std::vector<uint8_t> commented = jpeg;
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0xEA, 0x62};  // an application segment of 60000 bytes
    segment.resize(2 + 60000, 'x');
    commented.insert(commented.begin() + 2, segment.begin(), segment.end());
    std::vector<uint8_t> png = pngHeaderDeclaring(100000, 7);
    std::vector<uint8_t> otherChunk = png;
    otherChunk[12] = 'X';
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::optional<std::pair<uint32_t, uint32_t>> size;
        CGImageDataFormat format;
    } cases[] = {
        {"a PNG header past the bounds", png, std::make_pair(100000u, 7u), CGImageDataFormat::PNG},
        {"a PNG whose first chunk is another", otherChunk, std::nullopt, CGImageDataFormat::PNG},
        {"a PNG cut in its header", std::vector<uint8_t>(png.begin(), png.begin() + 20), std::nullopt, CGImageDataFormat::PNG},
        {"a JPEG", jpeg, std::make_pair(40u, 24u), CGImageDataFormat::JPEG},
        {"a JPEG with a long segment before its frame", commented, std::make_pair(40u, 24u), CGImageDataFormat::JPEG},
        {"a JPEG cut before its frame", std::vector<uint8_t>(commented.begin(), commented.begin() + 1000), std::nullopt,
         CGImageDataFormat::JPEG},
        {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, std::nullopt, CGImageDataFormat::None},
        {"nothing", {}, std::nullopt, CGImageDataFormat::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CGImageDataFormatOf(c.bytes.data(), c.bytes.size()), c.format);
        std::optional<CGImageHeader> header = CGImageReadHeader(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(header.has_value(), c.size.has_value());
        if (!header) continue;
        EXPECT_EQ(header->format, c.format);
        EXPECT_EQ(std::make_pair(header->width, header->height), *c.size);
    }
}

namespace {
// PNG data of width x height pixels of the colours 0xRRGGBBAA that the function gives, of the colour type
// (PNG_COLOR_TYPE_RGB, _RGBA or _GRAY: the red byte) and Adam7-interlaced when asked.
std::vector<uint8_t> pngOf(int width, int height, int colorType, bool interlaced,
                           const std::function<uint32_t(int x, int y)>& colour) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    size_t channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * channels);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[size_t(y)] = pixels.data() + size_t(y) * size_t(width) * channels;
        for (int x = 0; x < width; ++x) {
            uint32_t c = colour(x, y);
            for (size_t k = 0; k < channels; ++k) rows[size_t(y)][size_t(x) * channels + k] = uint8_t(c >> (24 - 8 * k));
        }
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Four quadrants: red, green / blue, half-transparent white.
uint32_t quadrants(int x, int y, int width, int height) {
    bool left = x < width / 2, top = y < height / 2;
    return top ? (left ? 0xFF0000FFu : 0x00FF00FFu) : (left ? 0x0000FFFFu : 0xFFFFFF80u);
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {24, 16, 8, 0}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}
}  // namespace

TEST_F(ImageData, PicturesLargerThanTheirViewAreShrunkToItAsTheyAreDecoded) {
    auto data = [](std::vector<uint8_t> bytes) { return NSData::dataWithVector(std::move(bytes)); };
    auto colour = [](int w, int h) { return [w, h](int x, int y) { return quadrants(x, y, w, h); }; };
    // A JPEG picture of the quadrants, through a PNG one (JPEG has no alpha: the fourth is white).
    Ref<CGImage> source = CGImage::imageWithData(data(pngOf(200, 100, PNG_COLOR_TYPE_RGB, false, colour(200, 100))));
    ASSERT_TRUE(source);
    Ref<NSData> jpeg = UIImageJPEGRepresentation(UIImage::imageWithCGImage(source), 0.95f);
    struct Case {
        const char* what;
        Ref<NSData> data;
        int fitWidth, fitHeight;
        int keptWidth, keptHeight;
        int tolerance;    // of each channel at the quadrants' centres
        bool alpha;
        bool grey = false;
    } cases[] = {
        {"PNG, RGB, by ten each way", data(pngOf(200, 100, PNG_COLOR_TYPE_RGB, false, colour(200, 100))), 20, 10, 20, 10, 0, false},
        {"PNG, RGBA, across only", data(pngOf(200, 100, PNG_COLOR_TYPE_RGBA, false, colour(200, 100))), 50, 400, 50, 100, 1, true},
        {"PNG, grey, uneven boxes", data(pngOf(200, 100, PNG_COLOR_TYPE_GRAY, false, colour(200, 100))), 30, 7, 30, 7, 0, false, true},
        {"PNG, interlaced", data(pngOf(200, 100, PNG_COLOR_TYPE_RGBA, true, colour(200, 100))), 20, 10, 20, 10, 1, true},
        // Kept rows of more than one band: the passes are decoded once per band.
        {"PNG, interlaced, two bands", data(pngOf(2100, 700, PNG_COLOR_TYPE_RGBA, true, colour(2100, 700))), 1050, 350, 1050, 350, 1, true},
        {"JPEG, at an eighth then averaged", jpeg, 20, 10, 20, 10, 24, false},
        {"JPEG, at half", jpeg, 100, 50, 100, 50, 24, false},
        {"PNG, smaller than its view: whole", data(pngOf(200, 100, PNG_COLOR_TYPE_RGBA, false, colour(200, 100))), 640, 100, 200, 100, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<UIImage> image = UIImage::imageWithDataToFill(c.data, {{c.fitWidth, c.fitHeight}});
        ASSERT_TRUE(image);
        const CGImageRef& bitmap = image->CGImage();
        ASSERT_EQ(bitmap->width(), size_t(c.keptWidth));
        ASSERT_EQ(bitmap->height(), size_t(c.keptHeight));
        EXPECT_EQ(bitmap->alphaInfo(), c.alpha ? kCGImageAlphaPremultipliedFirst : kCGImageAlphaNoneSkipFirst);
        for (auto [fx, fy] : {std::pair{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}}) {
            auto x = size_t(fx * c.keptWidth), y = size_t(fy * c.keptHeight);
            uint32_t expected = quadrants(int(fx * 4), int(fy * 4), 4, 4);
            if (c.grey) expected = (expected >> 24) * 0x01010100u;  // the red byte as grey
            if (!c.alpha) expected |= 0xFF;
            EXPECT_PRED3(near, bitmap->pixelAt(x, y), expected, c.tolerance) << x << ", " << y;
        }
    }
    // Whole when the picture fits: the same pixels as without a view.
    Ref<NSData> small = data(pngOf(20, 10, PNG_COLOR_TYPE_RGBA, false, colour(20, 10)));
    Ref<CGImage> whole = UIImage::imageWithData(small)->CGImage(), fitted = UIImage::imageWithDataToFill(small, {{20, 10}})->CGImage();
    for (size_t y = 0; y < 10; ++y) {
        for (size_t x = 0; x < 20; ++x) EXPECT_EQ(fitted->pixelAt(x, y), whole->pixelAt(x, y));
    }
}

TEST_F(ImageData, AFittedPictureKeepsNoMorePixelsThanItMayAndTurnedOnesFitTurned) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    Ref<NSData> png = NSData::dataWithVector(pngOf(200, 100, PNG_COLOR_TYPE_RGB, false, [](int x, int y) { return quadrants(x, y, 200, 100); }));
    EXPECT_TRUE(UIImage::imageWithDataToFill(png, {{20, 10}, 200}));
    EXPECT_FALSE(UIImage::imageWithDataToFill(png, {{20, 10}, 199}));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("CGImage: a PNG picture of 200 x 100 pixels, kept at 20 x 10, refused: more than the 199 pixels"),
              std::string::npos) << logged[0];

    // A JPEG picture shown turned a quarter fills a tall view with its width.
    Ref<UIImage> turned = UIImage::imageWithCGImage(CGImage::imageWithData(png), 1, UIImageOrientationRight);
    Ref<UIImage> image = UIImage::imageWithDataToFill(UIImageJPEGRepresentation(turned, 0.9f), {{10, 20}});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationRight);
    EXPECT_EQ(image->size(), CGSizeMake(10, 20));

    // A progressive JPEG picture holds every coefficient until its last scan: one that would need more
    // than libjpeg's working memory is refused, however small its view.
    Ref<NSData> jpegData = UIImageJPEGRepresentation(UIImage::imageWithCGImage(CGImage::imageWithData(png)), 0.9f);
    const auto* start = static_cast<const uint8_t*>(jpegData->bytes());
    std::vector<uint8_t> jpeg(start, start + jpegData->length());
    size_t frame = 2;
    while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
    ASSERT_LT(frame + 9, jpeg.size());
    jpeg[frame + 1] = 0xC2;  // progressive
    for (size_t field : {frame + 5, frame + 7}) {
        jpeg[field] = 8000 >> 8;
        jpeg[field + 1] = 8000 & 0xFF;
    }
    logged.clear();
    EXPECT_FALSE(UIImage::imageWithDataToFill(NSData::dataWithVector(jpeg), {{20, 10}}));
    EXPECT_FALSE(UIImage::imageWithData(NSData::dataWithVector(jpeg)));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("CGImage: a JPEG picture refused: it needs more than 64 MiB to decode"), std::string::npos) << logged[0];
}

// A picture from outside that no view sizes is shrunk, its proportions kept, to the pixels it may keep as it
// is decoded; what cannot be decoded within them is refused with a log line.
TEST_F(ImageData, OutsidePicturesAreShrunkWithTheirProportionsToTheirBound) {
    std::vector<std::string> logged;
    NSLogSetOutput([&](const std::string& text) { logged.push_back(text); });
    struct Case {
        const char* what;
        Ref<NSData> data;
        uint64_t bound;
        int keptWidth, keptHeight;  // 0: refused
        uint32_t colour = 0;        // of the kept pixels, 0xRRGGBBAA
        const char* log = nullptr;  // what the refusal logs
    } cases[] = {
        {"PNG, 4096 x 4096", plainPNGData(4096, 4096, 0x336699), kCGImageOutsidePictureMaximumPixels, 2048, 2048, 0x336699FF},
        {"JPEG, 4096 x 4096, at half", plainJPEGData(4096, 4096), kCGImageOutsidePictureMaximumPixels, 2048, 2048,
         kPlainJPEGGrey * 0x01010100u | 0xFF},
        {"PNG, 6000 x 1500", plainPNGData(6000, 1500, 0x336699), kCGImageOutsidePictureMaximumPixels, 4096, 1024, 0x336699FF},
        {"JPEG, 3000 x 1000, shrunk from an eighth", plainJPEGData(3000, 1000), 300, 30, 10, kPlainJPEGGrey * 0x01010100u | 0xFF},
        {"PNG, a row of 5000: one pixel high", plainPNGData(5000, 2, 0x336699), 1000, 1000, 1, 0x336699FF},
        {"PNG within the bound: whole", plainPNGData(300, 200, 0x336699), kCGImageOutsidePictureMaximumPixels, 300, 200, 0x336699FF},
        {"JPEG past the bitmap bounds", plainJPEGData(9000, 9000), kCGImageOutsidePictureMaximumPixels, 0, 0, 0,
         "CGImage: a JPEG picture of 9000 x 9000 pixels refused"},
        {"no pixel at all", plainPNGData(40, 40, 0x336699), 0, 0, 0, 0, "kept at 40 x 40, refused: more than the 0 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        Ref<UIImage> image = UIImage::imageWithDataToFill(c.data, CGImageDecodeTargetWithin(c.bound));
        if (c.keptWidth == 0) {
            EXPECT_FALSE(image);
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].find(c.log), std::string::npos) << logged[0];
            continue;
        }
        ASSERT_TRUE(image);
        const CGImageRef& bitmap = image->CGImage();
        EXPECT_EQ(bitmap->width(), size_t(c.keptWidth));
        EXPECT_EQ(bitmap->height(), size_t(c.keptHeight));
        EXPECT_LE(uint64_t(bitmap->width()) * bitmap->height(), c.bound);
        EXPECT_EQ(bitmap->pixelAt(bitmap->width() / 2, bitmap->height() / 2), c.colour);
        EXPECT_TRUE(logged.empty()) << logged[0];
    }
}
