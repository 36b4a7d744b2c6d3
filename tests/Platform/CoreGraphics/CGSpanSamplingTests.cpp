#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGSpanCompositorPrivate.h"

using namespace cg_span;

namespace {

// The sample at the 16.16 position (vx, vy) one pixel at a time, the image padded beyond its edges.
uint32_t referenceSample(const Source& source, int32_t vx, int32_t vy) {
    int32_t sx = vx - 0x8000, sy = vy - 0x8000;
    int x = sx >> 16, y = sy >> 16;
    return interpolate(source.at(x, y), source.at(x + 1, y), source.at(x, y + 1), source.at(x + 1, y + 1),
                       (sx >> 9) & 0x7F, (sy >> 9) & 0x7F);
}

// Pixels of random bytes (each channel and alpha), height rows of the stride.
std::vector<unsigned char> randomPixels(int stride, int height, uint32_t seed) {
    std::vector<unsigned char> pixels(size_t(stride) * size_t(height));
    for (auto& byte : pixels) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
    }
    return pixels;
}

}  // namespace

// Runs of bilinear samples, however the run is split between the whole-run paths and the per-pixel one
// at the edges, give each pixel's own interpolation exactly, and write nothing past the run's end.
TEST(CGSpanSampling, BilinearRunsMatchPerPixelInterpolation) {
    constexpr int width = 23, height = 17, stride = width * 4 + 12;
    std::vector<unsigned char> pixels = randomPixels(stride, height, 12345);
    // Steps along a row: turned both ways, enlarged, shrunk to 3/4, and both at once.
    struct Step {
        const char* name;
        int32_t x, y;
    };
    const Step steps[] = {
        {"unit", 65536, 0},           {"turned", 56756, 32768},     {"turned back", 56756, -32768},
        {"turned far", -32768, 56756}, {"enlarged", 26214, 0},       {"enlarged turned", -21000, 15500},
        {"shrunk", 87381, 0},         {"shrunk turned", 61789, -61789},
    };
    // Positions on both sides of each edge of the positions whose four pixels lie inside, and within.
    const int32_t lastX = ((width - 1) << 16) + 0x8000, lastY = ((height - 1) << 16) + 0x8000;
    const int32_t xs[] = {0x8000 - 1, 0x8000, 0x8000 + 0x1FF, 7 * 65536 + 0x4A3C, lastX - 1, lastX, -3 * 65536};
    const int32_t ys[] = {0x8000 - 1, 0x8000, 0x8000 + 0x3F80, 9 * 65536 + 0xC0DE, lastY - 1, lastY, -2 * 65536};
    constexpr uint32_t kUntouched = 0x5A5A5A5A;

    for (uint32_t opaque : {0u, 0xFF000000u}) {
        // Without alpha the pixels' fourth bytes are left as they are: the samples' alpha is still full.
        const Source source{pixels.data(), stride, width, height, opaque};
        const BoxFilter unused;
        for (const Step& step : steps) {
            const Sampler sampler{source, Filter::Bilinear, step.x, step.y, unused, unused};
            int mismatches = 0;
            std::string first;
            for (int count = 0; count <= 20; ++count) {
                for (int32_t ax : xs) {
                    for (int32_t ay : ys) {
                        // Runs that start at the position, and runs that end there.
                        for (int end = 0; end < 2; ++end) {
                            int32_t vx = ax - (end ? step.x * std::max(count - 1, 0) : 0);
                            int32_t vy = ay - (end ? step.y * std::max(count - 1, 0) : 0);
                            std::vector<uint32_t> out(size_t(count) + 4, kUntouched);
                            sampler.run(vx, vy, out.data(), count);
                            for (int i = 0; i < count + 4; ++i) {
                                uint32_t expected =
                                    i < count ? referenceSample(source, vx + step.x * i, vy + step.y * i) : kUntouched;
                                if (out[size_t(i)] == expected) continue;
                                if (!mismatches++) {
                                    first = "count " + std::to_string(count) + " from (" + std::to_string(vx) + ", " +
                                            std::to_string(vy) + "), sample " + std::to_string(i);
                                }
                            }
                        }
                    }
                }
            }
            EXPECT_EQ(mismatches, 0) << step.name << (opaque ? ", no alpha" : ", alpha") << ": first at " << first;
        }
    }
}

// Box-filtered runs of a shrunk, unturned image give each sample as a run of one gives it, however many
// columns and samples the run's wider paths take at a time, within a level of pixman's own sum over the
// taps, and write nothing past the run's end. The runs start left of the image, inside it and near its
// right edge, on its first, middle and last rows.
TEST(CGSpanSampling, BoxRunsMatchSampleBySample) {
    constexpr int width = 61, height = 13, stride = width * 4 + 8;
    std::vector<unsigned char> pixels = randomPixels(stride, height, 777);
    const int32_t xs[] = {-3 * 65536 + 0x4000, 0x8000, 5 * 65536 + 0x1234, (width - 2) * 65536 + 0x9000};
    const int32_t ys[] = {0x8000, 6 * 65536 + 0x9000, (height - 1) * 65536 + 0x2000};
    constexpr uint32_t kUntouched = 0x5A5A5A5A;
    for (uint32_t opaque : {0u, 0xFF000000u}) {
        const Source source{pixels.data(), stride, width, height, opaque};
        for (double shrink : {1.5, 2.0, 3.3, 4.7}) {
            const BoxFilter box(shrink);
            const auto step = int32_t(shrink * 65536);
            const Sampler sampler{source, Filter::Box, step, 0, box, box};
            // A run that moves down the image is summed sample by sample as pixman sums it; a run of one
            // of them is a sample at its start.
            const Sampler pixman{source, Filter::Box, step, 1, box, box};
            int mismatches = 0, furtherThanALevel = 0;
            std::string first;
            for (int count = 0; count <= 24; ++count) {
                for (int32_t vx : xs) {
                    for (int32_t vy : ys) {
                        std::vector<uint32_t> out(size_t(count) + 4, kUntouched);
                        sampler.run(vx, vy, out.data(), count);
                        for (int i = 0; i < count + 4; ++i) {
                            uint32_t expected = kUntouched;
                            if (i < count) {
                                sampler.run(vx + step * i, vy, &expected, 1);
                                uint32_t exact = 0;
                                pixman.run(vx + step * i, vy, &exact, 1);
                                for (int shift = 0; shift < 32; shift += 8) {
                                    if (std::abs(int((out[size_t(i)] >> shift) & 0xFF) - int((exact >> shift) & 0xFF)) > 1) {
                                        ++furtherThanALevel;
                                    }
                                }
                            }
                            if (out[size_t(i)] == expected) continue;
                            if (!mismatches++) {
                                first = "count " + std::to_string(count) + " from (" + std::to_string(vx) + ", " +
                                        std::to_string(vy) + "), sample " + std::to_string(i);
                            }
                        }
                    }
                }
            }
            EXPECT_EQ(mismatches, 0) << "shrunk " << shrink << (opaque ? ", no alpha" : ", alpha") << ": first at "
                                     << first;
            EXPECT_EQ(furtherThanALevel, 0) << "shrunk " << shrink << (opaque ? ", no alpha" : ", alpha");
        }
    }
}
