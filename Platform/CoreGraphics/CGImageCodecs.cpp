// The headers of PNG and JPEG pictures, their decoding, whole or shrunk for a target as the rows come, and
// JPEG encoding.
#include "Platform/CoreGraphics/CGImageCodecs.h"

#include <cairo.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLog.h"

namespace {

// The kept size shrunk by one factor in both directions to at most maximumPixels (which is at least 1):
// a side that would fall under one pixel stays at one, and the other side takes what is left.
CGBitmapPixels proportionallyWithin(CGBitmapPixels kept, uint64_t maximumPixels) {
    double factor = std::sqrt(double(maximumPixels) / (double(kept.width) * double(kept.height)));
    CGBitmapPixels shrunk{std::clamp(int(double(kept.width) * factor), 1, kept.width),
                          std::clamp(int(double(kept.height) * factor), 1, kept.height)};
    if (uint64_t(shrunk.width) * uint64_t(shrunk.height) > maximumPixels) {
        if (shrunk.width >= shrunk.height) shrunk.width = int(std::max<uint64_t>(1, maximumPixels / uint64_t(shrunk.height)));
        else shrunk.height = int(std::max<uint64_t>(1, maximumPixels / uint64_t(shrunk.width)));
    }
    return shrunk;
}

// The size kept of a picture of width x height pixels: the picture's own, or each side shrunk to the
// target's fit, and for a target that keeps proportions shrunk further to its pixels. false, after a log
// line, when the picture is past the bitmap bounds or would keep more than the target's pixels.
bool keptSize(uint32_t width, uint32_t height, const CGImageDecodeTarget* target, const char* what,
              CGBitmapPixels* kept) {
    if (!CGBitmapSizeIsAllowed(width, height, what)) return false;
    *kept = {int(width), int(height)};
    if (!target) return true;
    kept->width = std::min(kept->width, std::max(target->fit.width, 1));
    kept->height = std::min(kept->height, std::max(target->fit.height, 1));
    if (uint64_t(kept->width) * uint64_t(kept->height) > target->maximumPixels && target->keepsProportions &&
        target->maximumPixels > 0) {
        *kept = proportionallyWithin(*kept, target->maximumPixels);
    }
    if (uint64_t(kept->width) * uint64_t(kept->height) <= target->maximumPixels) return true;
    NSLog("%s of %u x %u pixels, kept at %d x %d, refused: more than the %llu pixels it may take", what, width,
          height, kept->width, kept->height, static_cast<unsigned long long>(target->maximumPixels));
    return false;
}

// Cairo's rounding of a colour value times an alpha (cairo-png.c, multiply_alpha).
inline uint32_t multiplyAlpha(uint32_t alpha, uint32_t color) {
    uint32_t temp = alpha * color + 0x80;
    return (temp + (temp >> 8)) >> 8;
}

// Averages a picture down to a smaller surface as its rows come: each kept pixel is the average of the
// premultiplied pixels it covers (a box of one or more whole source pixels a side), so a shrink of any
// ratio samples every pixel. Sums are held for a band of kept rows only: in order (the rows come each
// once, top to bottom, and one kept row is held at a time) or as a fixed band [first, first + count)
// that ignores rows outside it (for pictures whose rows come in several passes, decoded once per band).
class Shrinker {
public:
    Shrinker(int fromWidth, int fromHeight, cairo_surface_t* surface, bool inOrder, int first, int count)
        : fromHeight_(fromHeight), width_(cairo_image_surface_get_width(surface)),
          height_(cairo_image_surface_get_height(surface)), surface_(surface), inOrder_(inOrder),
          first_(first), count_(inOrder ? 1 : count), columnOf_(size_t(fromWidth)), columnCount_(size_t(width_)),
          rowCount_(size_t(height_)), sums_(size_t(count_) * size_t(width_) * 4) {
        for (int x = 0; x < fromWidth; ++x) {
            columnOf_[size_t(x)] = int(int64_t(x) * width_ / fromWidth);
            ++columnCount_[size_t(columnOf_[size_t(x)])];
        }
        for (int y = 0; y < fromHeight; ++y) ++rowCount_[size_t(rowOf(y))];
        opaque_ = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    }

    // Adds `count` pixels of source row y, at columns x0, x0 + step, ...: RGB bytes, or RGBA bytes of
    // straight (not premultiplied) alpha.
    void addRGB(int y, const uint8_t* pixels, int count, int x0, int step) { add<3>(y, pixels, count, x0, step); }
    void addRGBA(int y, const uint8_t* pixels, int count, int x0, int step) { add<4>(y, pixels, count, x0, step); }

    // Writes the kept rows of the band (the last one, in order) into the surface.
    void finish() {
        cairo_surface_flush(surface_);
        unsigned char* data = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        for (int row = first_; row < std::min(first_ + count_, height_); ++row) {
            auto* out = reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride));
            uint64_t* sums = sums_.data() + size_t(row - first_) * size_t(width_) * 4;
            for (int x = 0; x < width_; ++x, sums += 4) {
                uint64_t n = uint64_t(columnCount_[size_t(x)]) * uint64_t(rowCount_[size_t(row)]);
                auto mean = [&](int channel) { return uint32_t((sums[channel] + n / 2) / n); };
                uint32_t alpha = opaque_ ? 0xFF : mean(0);
                out[x] = alpha << 24 | mean(1) << 16 | mean(2) << 8 | mean(3);
            }
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        cairo_surface_mark_dirty(surface_);
    }

private:
    int rowOf(int y) const { return int(int64_t(y) * height_ / fromHeight_); }

    // Adds the pixels' premultiplied alpha, red, green and blue to the sums of their kept columns. The
    // arithmetic is written out in the loop, which runs for every pixel of a picture.
    template <int Bytes>
    void add(int y, const uint8_t* pixels, int count, int x0, int step) {
        uint64_t* sums = rowSums(y);
        if (!sums) return;
        const bool wholeRow = x0 == 0 && step == 1;
        // A whole row: each kept column in turn takes the run of source columns it covers, summed in
        // registers first (a run is at most 32767 pixels of 255). Otherwise each pixel is a run of its own,
        // into its own column.
        for (int i = 0, next = 0; i < count && next < width_;) {
            int column = wholeRow ? next++ : columnOf_[size_t(x0 + i * step)];
            int end = wholeRow ? std::min(count, i + columnCount_[size_t(column)]) : i + 1;
            uint32_t runA = 0, runR = 0, runG = 0, runB = 0;
            for (; i < end; ++i, pixels += Bytes) {
                uint32_t alpha = Bytes == 4 ? pixels[3] : 255;
                runA += alpha;
                if (alpha == 255) {
                    runR += pixels[0], runG += pixels[1], runB += pixels[2];
                } else {
                    runR += multiplyAlpha(alpha, pixels[0]), runG += multiplyAlpha(alpha, pixels[1]),
                        runB += multiplyAlpha(alpha, pixels[2]);
                }
            }
            uint64_t* sum = sums + size_t(column) * 4;
            sum[0] += runA, sum[1] += runR, sum[2] += runG, sum[3] += runB;
        }
    }

    uint64_t* rowSums(int y) {
        int row = rowOf(y);
        if (inOrder_ && row != first_) {
            finish();
            first_ = row;
        }
        if (row < first_ || row >= first_ + count_) return nullptr;
        return sums_.data() + size_t(row - first_) * size_t(width_) * 4;
    }

    int fromHeight_;
    int width_, height_;
    cairo_surface_t* surface_;
    bool inOrder_;
    bool opaque_ = false;
    int first_, count_;
    std::vector<int> columnOf_;     // the kept column of each source column
    std::vector<int> columnCount_;  // the source columns of each kept column
    std::vector<int> rowCount_;     // the source rows of each kept row
    std::vector<uint64_t> sums_;    // alpha, red, green, blue of each kept pixel of the band
};

// The sums of a band take at most this much: a kept picture of more rows is decoded once per band when its
// rows come in several passes.
constexpr size_t kShrinkBandBytes = size_t(8) << 20;

cairo_surface_t* newSurface(cairo_format_t format, CGBitmapPixels size) {
    cairo_surface_t* surface = cairo_image_surface_create(format, size.width, size.height);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

// --- JPEG ----------------------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(error->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// What one JPEG decode keeps: the surface, written directly or through a shrinker.
class JPEGDecode {
public:
    explicit JPEGDecode(const CGImageDecodeTarget* target) : target_(target) {}
    ~JPEGDecode() {
        if (surface_) cairo_surface_destroy(surface_);
    }

    // Whether a picture of that size may be decoded; the eighths of its size that libjpeg decodes it at.
    bool allow(uint32_t width, uint32_t height) { return keptSize(width, height, target_, "CGImage: a JPEG picture", &kept_); }
    unsigned eighths(uint32_t width, uint32_t height) const {
        if (uint32_t(kept_.width) == width && uint32_t(kept_.height) == height) return 8;
        for (unsigned n = 1; n < 8; ++n) {
            if ((uint64_t(width) * n + 7) / 8 >= uint64_t(kept_.width) && (uint64_t(height) * n + 7) / 8 >= uint64_t(kept_.height)) return n;
        }
        return 8;
    }
    // libjpeg decodes width x height pixels.
    bool begin(int width, int height) {
        surface_ = newSurface(CAIRO_FORMAT_RGB24, kept_);
        if (!surface_) return false;
        if (width != kept_.width || height != kept_.height) {
            shrinker_ = std::make_unique<Shrinker>(width, height, surface_, true, 0, 1);
        } else {
            cairo_surface_flush(surface_);
        }
        return true;
    }
    void row(int y, const uint8_t* rgb, int count) {
        if (shrinker_) return shrinker_->addRGB(y, rgb, count, 0, 1);
        auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_) +
                                                size_t(y) * size_t(cairo_image_surface_get_stride(surface_)));
        for (int x = 0; x < count; ++x, rgb += 3) out[x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    cairo_surface_t* finish() {
        if (shrinker_) shrinker_->finish();
        else cairo_surface_mark_dirty(surface_);
        return std::exchange(surface_, nullptr);
    }

private:
    const CGImageDecodeTarget* target_;
    CGBitmapPixels kept_{0, 0};
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<Shrinker> shrinker_;
};

// The decode after the set-up: libjpeg's errors jump out of it into withJPEG, so it holds nothing that
// needs destroying.
bool readJPEGRows(jpeg_decompress_struct& info, JPEGDecode& decode) {
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    if (!decode.allow(info.image_width, info.image_height)) return false;
    info.scale_num = decode.eighths(info.image_width, info.image_height);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    if (!decode.begin(int(info.output_width), int(info.output_height))) return false;
    // The row comes from libjpeg's own pool, which jpeg_destroy_decompress frees.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
        int y = int(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        decode.row(y, rows[0], int(info.output_width));
    }
    jpeg_finish_decompress(&info);
    return true;
}

// Runs read (which answers whether it read what it wanted) on a libjpeg decompressor set up to read the
// bytes; false when libjpeg fails. read must hold nothing that needs destroying: libjpeg's errors jump
// out of it back here.
template <class Read>
bool withJPEG(const uint8_t* bytes, size_t length, Read read) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    if (setjmp(error.jump)) {
        if (error.manager.msg_code == JERR_NO_BACKING_STORE) {
            NSLog("CGImage: a JPEG picture refused: it needs more than %ld MiB to decode", kCGImageJPEGWorkingMemory >> 20);
        }
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Past this, libjpeg would hold the rest on disk, which it cannot: the decode fails.
    info.mem->max_memory_to_use = kCGImageJPEGWorkingMemory;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    bool done = read(info);
    jpeg_destroy_decompress(&info);
    return done;
}

// --- PNG -----------------------------------------------------------------------------------------------

struct PNGSource {
    const uint8_t* bytes;
    size_t length;
    size_t offset;
};

void pngRead(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PNGSource*>(png_get_io_ptr(png));
    if (source->length - source->offset < count) png_error(png, "the data ends early");
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

[[noreturn]] void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

// What one shrinking PNG decode keeps across its bands.
class PNGShrink {
public:
    // A picture of `from` pixels (its header's) kept at `kept`.
    PNGShrink(CGBitmapPixels from, CGBitmapPixels kept) : from_(from), kept_(kept) {}
    ~PNGShrink() {
        if (surface_) cairo_surface_destroy(surface_);
    }

    // The header is read: the picture's size, whether it has alpha and comes in passes, and the bytes of
    // one row as it comes.
    bool begin(uint32_t width, uint32_t height, bool alpha, bool interlaced, size_t rowBytes) {
        if (width != uint32_t(from_.width) || height != uint32_t(from_.height) || rowBytes != size_t(width) * 4) return false;
        if (!surface_) {
            surface_ = newSurface(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, kept_);
            if (!surface_) return false;
            interlaced_ = interlaced;
            bandRows_ = interlaced ? int(std::max<size_t>(1, kShrinkBandBytes / (size_t(kept_.width) * 32))) : 1;
            row_.resize(size_t(width) * 4);
        }
        shrinker_ = std::make_unique<Shrinker>(int(width), int(height), surface_, !interlaced_, bandFirst_, bandRows_);
        return true;
    }
    uint8_t* rowBuffer() { return row_.data(); }
    void row(int y, int count, int x0, int step) { shrinker_->addRGBA(y, row_.data(), count, x0, step); }
    // The band is done; whether another one must be decoded.
    bool nextBand() {
        shrinker_->finish();
        bandFirst_ += bandRows_;
        return interlaced_ && bandFirst_ < kept_.height;
    }
    cairo_surface_t* take() { return std::exchange(surface_, nullptr); }

private:
    CGBitmapPixels from_, kept_;
    cairo_surface_t* surface_ = nullptr;
    std::unique_ptr<Shrinker> shrinker_;
    std::vector<uint8_t> row_;
    bool interlaced_ = false;
    int bandFirst_ = 0, bandRows_ = 1;
};

// The decode after the set-up: libpng's errors jump out of it into readPNG, so it holds nothing that
// needs destroying. Every row of every pass (one pass unless interlaced) reaches the shrink as 8-bit RGBA.
bool readPNGRows(png_structp png, png_infop info, PNGShrink& shrink) {
    png_read_info(png, info);
    int colorType = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (!shrink.begin(width, height, alpha, interlaced, png_get_rowbytes(png, info))) return false;
    // Without libpng's interlace handling, each pass comes as a picture of its own pixels.
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        uint32_t columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        uint32_t rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        if (columns == 0 || rows == 0) continue;  // libpng skips such a pass
        int x0 = interlaced ? int(PNG_PASS_START_COL(pass)) : 0, step = interlaced ? 1 << PNG_PASS_COL_SHIFT(pass) : 1;
        int y0 = interlaced ? int(PNG_PASS_START_ROW(pass)) : 0, shift = interlaced ? PNG_PASS_ROW_SHIFT(pass) : 0;
        for (uint32_t r = 0; r < rows; ++r) {
            png_read_row(png, shrink.rowBuffer(), nullptr);
            shrink.row(y0 + int(r << shift), int(columns), x0, step);
        }
    }
    return true;
}

bool readPNG(const uint8_t* bytes, size_t length, PNGShrink& shrink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PNGSource source{bytes, length, 0};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, pngRead);
    png_set_user_limits(png, kCGBitmapMaximumSide, kCGBitmapMaximumSide);
    bool read = readPNGRows(png, info, shrink);
    png_destroy_read_struct(&png, &info, nullptr);
    return read;
}

struct ReadCursor {
    const uint8_t* bytes;
    size_t length;
    size_t offset;
};

cairo_status_t readPNGStream(void* closure, unsigned char* data, unsigned int length) {
    auto* cursor = static_cast<ReadCursor*>(closure);
    if (cursor->length - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, cursor->bytes + cursor->offset, length);
    cursor->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CGImageDataFormat CGImageDataFormatOf(const uint8_t* bytes, size_t length) {
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (length >= sizeof pngSignature && std::memcmp(bytes, pngSignature, sizeof pngSignature) == 0) {
        return CGImageDataFormat::PNG;
    }
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return CGImageDataFormat::JPEG;
    return CGImageDataFormat::None;
}

std::optional<CGImageHeader> CGImageReadHeader(const uint8_t* bytes, size_t length) {
    CGImageHeader header;
    header.format = CGImageDataFormatOf(bytes, length);
    if (header.format == CGImageDataFormat::PNG) {
        // The image header chunk comes first (13 bytes long, "IHDR"): its width and height are big-endian
        // words at 16 and 20. Data without it is no picture libpng would read.
        static const uint8_t chunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        if (length < 24 || std::memcmp(bytes + 8, chunk, sizeof chunk) != 0) return std::nullopt;
        auto word = [bytes](size_t at) {
            return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        header.width = word(16);
        header.height = word(20);
        return header;
    }
    if (header.format == CGImageDataFormat::JPEG) {
        bool read = withJPEG(bytes, length, [&header](jpeg_decompress_struct& info) {
            jpeg_read_header(&info, TRUE);
            header.width = info.image_width;
            header.height = info.image_height;
            return true;
        });
        if (read) return header;
    }
    return std::nullopt;
}

cairo_surface_t* CGImageDecode(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target) {
    switch (CGImageDataFormatOf(bytes, length)) {
    case CGImageDataFormat::PNG:
        return CGImageDecodePNG(bytes, length, target);
    case CGImageDataFormat::JPEG:
        return CGImageDecodeJPEG(bytes, length, target);
    case CGImageDataFormat::None:
        break;
    }
    return nullptr;
}

cairo_surface_t* CGImageDecodeJPEG(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target) {
    JPEGDecode decode(target);
    bool read = withJPEG(bytes, length, [&decode](jpeg_decompress_struct& info) { return readJPEGRows(info, decode); });
    return read ? decode.finish() : nullptr;
}

cairo_surface_t* CGImageDecodePNG(const uint8_t* bytes, size_t length, const CGImageDecodeTarget* target) {
    std::optional<CGImageHeader> header = CGImageReadHeader(bytes, length);
    if (!header || header->format != CGImageDataFormat::PNG) return nullptr;
    CGBitmapPixels kept;
    if (!keptSize(header->width, header->height, target, "CGImage: a PNG picture", &kept)) return nullptr;
    if (uint32_t(kept.width) == header->width && uint32_t(kept.height) == header->height) {
        // Kept whole: Cairo's own reader.
        ReadCursor cursor{bytes, length, 0};
        cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readPNGStream, &cursor);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
        cairo_surface_destroy(surface);
        return nullptr;
    }
    PNGShrink shrink({int(header->width), int(header->height)}, kept);
    do {
        if (!readPNG(bytes, length, shrink)) return nullptr;
    } while (shrink.nextBand());
    return shrink.take();
}

Ref<NSData> CGImageEncodeJPEG(const CGImage& image, CGFloat quality) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return nullptr;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(static_cast<int>(quality * 100 + 0.5f), 0, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    // The row comes from libjpeg's own pool, which jpeg_destroy_compress frees.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.image_width * 3, 1);
    while (info.next_scanline < info.image_height) {
        for (size_t x = 0; x < info.image_width; ++x) {
            uint32_t rgba = image.pixelAt(x, info.next_scanline);
            row[0][x * 3] = static_cast<JSAMPLE>(rgba >> 24);
            row[0][x * 3 + 1] = static_cast<JSAMPLE>(rgba >> 16);
            row[0][x * 3 + 2] = static_cast<JSAMPLE>(rgba >> 8);
        }
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    auto data = NSData::dataWithBytes(buffer, size);
    free(buffer);
    return data;
}
