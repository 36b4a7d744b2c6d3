/*
 * Builds PNG and JPEG bytes by hand, using zlib for deflate and CRC-32. pngChunk frames PNG chunks
 * and JPEGBits packs entropy-coded bits. plainPNGData streams rows into deflate, and plainJPEGData
 * writes the tables and a scan of DC values only. oversizedPictures builds two such pictures once,
 * with their expected kept sizes, and keptWithinTheOutsideBound checks a decoded image against one
 * of them.
 */
#include "tests/support/OversizedPictures.h"

#include <zlib.h>

#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/UIKit/UIImage.h"

namespace {

// Appends the low `bytes` bytes of value, most significant first: 2200 in 4 bytes gives 00 00 08
// 98.
void appendBig(std::string& out, uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

// The length counts the data only; the CRC covers the type and the data.
std::string pngChunk(const std::string& type, const std::string& data) {
    std::string out, body = type + data;
    appendBig(out, uint32_t(data.size()), 4);
    out += body;
    appendBig(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))), 4);
    return out;
}

Ref<NSData> dataOf(const std::string& bytes) { return NSData::dataWithBytes(bytes.data(), bytes.size()); }

// Bits written most significant first; a 0xFF byte of the entropy-coded data is followed by a 0 byte.
class JPEGBits {
public:
    // put(1, 2) then put(200, 8) gives the bits 01 11001000; the first eight make the byte 0x72
    // and the last two wait.
    void put(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = uint8_t(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8) flush();
        }
    }
    // The last byte is padded with ones.
    std::string finish() {
        while (filled_ != 0) put(1, 1);
        return std::move(out_);
    }

private:
    void flush() {
        out_ += char(byte_);
        // Byte stuffing: a 0 after each 0xFF, so decoders do not read it as a marker.
        if (byte_ == 0xFF) out_ += '\0';
        byte_ = 0;
        filled_ = 0;
    }
    std::string out_;
    uint8_t byte_ = 0;
    int filled_ = 0;
};

}  // namespace

Ref<NSData> plainPNGData(uint32_t width, uint32_t height, uint32_t rgb) {
    // The first row has filter byte 0 (none) and the colour in each pixel. Later rows have filter
    // 2 (up) and all-zero differences. Each row is 1 + 3 × width bytes: 6601 for a width of 2200.
    std::string first(1, '\0'), up(1 + size_t(width) * 3, '\0'), compressed;
    for (uint32_t x = 0; x < width; ++x) first += {char(rgb >> 16), char(rgb >> 8), char(rgb)};
    up[0] = 2;
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    std::vector<Bytef> out(1 << 16);
    for (uint32_t y = 0; y < height; ++y) {
        std::string& row = y == 0 ? first : up;
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        // Z_FINISH only on the last row, so all rows form one zlib stream.
        int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // Repeats while deflate fills the whole 64 KiB buffer, so no output is left behind.
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    std::string header;
    appendBig(header, width, 4);
    appendBig(header, height, 4);
    header += std::string{8, 2, 0, 0, 0};  // 8 bits, RGB, deflate, no filter method, not interlaced
    return dataOf("\x89PNG\r\n\x1a\n" + pngChunk("IHDR", header) + pngChunk("IDAT", compressed) + pngChunk("IEND", ""));
}

Ref<NSData> plainJPEGData(uint32_t width, uint32_t height) {
    // The segment length counts its own two bytes and the body, but not the marker.
    auto segment = [](uint8_t marker, const std::string& body) {
        std::string out{char(0xFF), char(marker)};
        appendBig(out, uint32_t(body.size() + 2), 2);
        return out + body;
    };
    // Quantisation by 1; one grey component.
    std::string quantisation(1, '\0');
    // Precision byte 0 (8-bit values, table 0), then 64 divisors of 1.
    quantisation += std::string(64, '\1');
    // Precision 8, height, width, then one component: id 1, sampling 1×1, quantisation table 0.
    std::string frame{8};
    appendBig(frame, height, 2);
    appendBig(frame, width, 2);
    frame += std::string{1, 1, 0x11, 0};
    // The DC differences: category 0 (code 00) and 8 (code 01); the AC table: end of block (code 00). Codes
    // of two bits, since a code of all ones is not allowed.
    std::string dc{0x00, 0, 2};
    dc += std::string(14, '\0') + std::string{0, 8};
    std::string ac{0x10, 0, 1};
    ac += std::string(14, '\0') + std::string(1, '\0');
    // One component (id 1, DC and AC table 0), spectral range 0–63, no successive approximation.
    std::string scan{1, 1, 0x00, 0, 63, 0};
    // A block of one level v has the DC coefficient 8 (v - 128): the first block's difference is that,
    // 200, of category 8 (128 to 255), and every later one is 0.
    constexpr int dcValue = 8 * (int(kPlainJPEGGrey) - 128);
    static_assert(dcValue >= 128 && dcValue <= 255);
    JPEGBits bits;
    // Blocks rounded up in each direction: 4096 × 3072 gives 512 × 384 = 196608 blocks.
    uint64_t blocks = uint64_t((width + 7) / 8) * ((height + 7) / 8);
    for (uint64_t block = 0; block < blocks; ++block) {
        // The first block takes 12 bits (DC code 01, 8 value bits, EOB 00) and each later block
        // takes 4. At 4096 × 3072 that is 786440 bits, about 98 KB.
        if (block == 0) {
            bits.put(1, 2);
            bits.put(uint32_t(dcValue), 8);
        } else {
            bits.put(0, 2);
        }
        bits.put(0, 2);
    }
    // Start of image; 0xD9 below is end of image.
    std::string jpeg{char(0xFF), char(0xD8)};
    jpeg += segment(0xDB, quantisation) + segment(0xC0, frame) + segment(0xC4, dc) + segment(0xC4, ac) +
            segment(0xDA, scan) + bits.finish();
    jpeg += {char(0xFF), char(0xD9)};
    return dataOf(jpeg);
}

const std::vector<OversizedPicture>& oversizedPictures() {
    // Built on first call and kept for the process. The kept sizes keep the proportions: 2200 /
    // 2000 ≈ 2147 / 1952.
    static const std::vector<OversizedPicture> pictures{
        {"PNG of 2200 x 2000", plainPNGData(2200, 2000, 0x336699), 2147, 1952},
        {"JPEG of 4096 x 3072", plainJPEGData(4096, 3072), 2364, 1773},
    };
    return pictures;
}

::testing::AssertionResult keptWithinTheOutsideBound(const Ref<UIImage>& image, const OversizedPicture& picture) {
    if (!image || !image->CGImage()) return ::testing::AssertionFailure() << "no image";
    size_t width = image->CGImage()->width(), height = image->CGImage()->height();
    // Fails when the image exceeds the pixel bound or differs from the expected size.
    if (width * height > kCGImageOutsidePictureMaximumPixels || width != size_t(picture.keptWidth) ||
        height != size_t(picture.keptHeight)) {
        return ::testing::AssertionFailure() << "kept at " << width << " x " << height << ", not " << picture.keptWidth
                                             << " x " << picture.keptHeight << " within "
                                             << kCGImageOutsidePictureMaximumPixels << " pixels";
    }
    return ::testing::AssertionSuccess();
}
