#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "Platform/CoreGraphics/CGSpanCompositor.h"
#include "Platform/CoreGraphics/CGSpanCompositorPrivate.h"
#include "Platform/CoreGraphics/CoreGraphics.h"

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

// Every way of sampling this processor has, each made the one in use in turn (the best again at the end).
class EachSampling {
public:
    ~EachSampling() { CGSpanUseSampling(CGSpanBestSampling()); }
    std::vector<CGSpanSampling> ways() const {
        std::vector<CGSpanSampling> ways;
        for (CGSpanSampling way : {CGSpanSampling::scalar, CGSpanSampling::sse2, CGSpanSampling::avx2}) {
            if (int(way) <= int(CGSpanBestSampling())) ways.push_back(way);
        }
        return ways;
    }
    // Each way, with an image with alpha (0) and one without (its alpha bits).
    std::vector<std::pair<CGSpanSampling, uint32_t>> waysWithAlphaAndWithout() const {
        std::vector<std::pair<CGSpanSampling, uint32_t>> runs;
        for (CGSpanSampling way : ways()) {
            for (uint32_t opaque : {0u, 0xFF000000u}) runs.emplace_back(way, opaque);
        }
        return runs;
    }
    static const char* name(CGSpanSampling way) {
        return way == CGSpanSampling::scalar ? "scalar" : way == CGSpanSampling::sse2 ? "SSE2" : "AVX2";
    }
};

}  // namespace

// The processor's best way is the one in use; a way it lacks is refused. This machine's processors
// have SSE2 at least (x86-64), and its builds check AVX2 wherever the processor has it.
TEST(CGSpanSampling, TheBestWayIsInUseAndEachWayItHasCanBeChosen) {
    EachSampling each;
    EXPECT_EQ(CGSpanSamplingInUse(), CGSpanBestSampling());
#if defined(__x86_64__)
    EXPECT_GE(int(CGSpanBestSampling()), int(CGSpanSampling::sse2));
    __builtin_cpu_init();
    EXPECT_EQ(CGSpanBestSampling() == CGSpanSampling::avx2, __builtin_cpu_supports("avx2") != 0);
#endif
    for (CGSpanSampling way : each.ways()) {
        EXPECT_TRUE(CGSpanUseSampling(way)) << EachSampling::name(way);
        EXPECT_EQ(CGSpanSamplingInUse(), way);
    }
    if (CGSpanBestSampling() != CGSpanSampling::avx2) {
        EXPECT_FALSE(CGSpanUseSampling(CGSpanSampling::avx2));
        EXPECT_EQ(CGSpanSamplingInUse(), each.ways().back());
    }
}

// Runs of bilinear samples, however the run is split between the whole-run paths and the per-pixel one
// at the edges, give each pixel's own interpolation exactly, and write nothing past the run's end, each
// way of sampling.
TEST(CGSpanSampling, BilinearRunsMatchPerPixelInterpolation) {
    EachSampling each;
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

    for (auto [way, opaque] : each.waysWithAlphaAndWithout()) {
        ASSERT_TRUE(CGSpanUseSampling(way));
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
            EXPECT_EQ(mismatches, 0) << step.name << (opaque ? ", no alpha" : ", alpha") << ", " << EachSampling::name(way)
                                     << ": first at " << first;
        }
    }
}

// Box-filtered runs of a shrunk, unturned image give each sample as a run of one gives it, however many
// columns and samples the run's wider paths take at a time, within a level of pixman's own sum over the
// taps (exactly pixman's from an image with alpha), and write nothing past the run's end. The runs start left of the image, inside it and near its
// right edge, on its first, middle and last rows. Each way of sampling.
TEST(CGSpanSampling, BoxRunsMatchSampleBySample) {
    EachSampling each;
    constexpr int width = 61, height = 13, stride = width * 4 + 8;
    std::vector<unsigned char> pixels = randomPixels(stride, height, 777);
    const int32_t xs[] = {-3 * 65536 + 0x4000, 0x8000, 5 * 65536 + 0x1234, (width - 2) * 65536 + 0x9000};
    const int32_t ys[] = {0x8000, 6 * 65536 + 0x9000, (height - 1) * 65536 + 0x2000};
    constexpr uint32_t kUntouched = 0x5A5A5A5A;
    for (auto [way, opaque] : each.waysWithAlphaAndWithout()) {
        ASSERT_TRUE(CGSpanUseSampling(way));
        const Source source{pixels.data(), stride, width, height, opaque};
        for (double shrink : {1.5, 2.0, 3.3, 4.7}) {
            const BoxFilter box(shrink);
            const auto step = int32_t(shrink * 65536);
            const Sampler sampler{source, Filter::Box, step, 0, box, box};
            // A run that moves down the image is summed sample by sample as pixman sums it; a run of one
            // of them is a sample at its start.
            const Sampler pixman{source, Filter::Box, step, 1, box, box};
            int mismatches = 0, furtherThanALevel = 0, offPixman = 0;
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
                                offPixman += out[size_t(i)] != exact;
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
            EXPECT_EQ(mismatches, 0) << "shrunk " << shrink << (opaque ? ", no alpha" : ", alpha") << ", "
                                     << EachSampling::name(way) << ": first at " << first;
            EXPECT_EQ(furtherThanALevel, 0) << "shrunk " << shrink << (opaque ? ", no alpha" : ", alpha") << ", "
                                            << EachSampling::name(way);
            if (!opaque) EXPECT_EQ(offPixman, 0) << "shrunk " << shrink << ", alpha, " << EachSampling::name(way);
        }
    }
}

// Runs sampled together, one after another into one row of samples, give each run's samples as the run
// alone gives them, and write nothing past the last: runs of every length from none up, inside the
// image and reaching past its edges (which the four-lane way samples a pixel at a time), with the
// sampler told that every run lies inside where they do, and from an image too narrow for any run to
// lie inside. Each filter, each way of sampling.
TEST(CGSpanSampling, RunsSampledTogetherMatchEachRunAlone) {
    EachSampling each;
    constexpr int width = 29, height = 19, stride = width * 4 + 4;
    std::vector<unsigned char> pixels = randomPixels(stride, height, 4242);
    constexpr uint32_t kUntouched = 0x5A5A5A5A;
    struct Step {
        const char* name;
        Filter filter;
        int32_t x, y;
    };
    const Step steps[] = {{"bilinear enlarged", Filter::Bilinear, 26214, 0},
                          {"bilinear turned", Filter::Bilinear, 56756, -32768},
                          {"nearest", Filter::Nearest, 65536, 0},
                          {"box", Filter::Box, 2 * 65536, 0}};
    // Runs from start positions inside the image and past each of its edges, of lengths 0 to 9 in turn.
    std::vector<SampleRun> inside, anywhere;
    for (int i = 0; i < 60; ++i) {
        const int count = i % 10;
        inside.push_back({(2 + i % 7) * 65536 + 0x3A00 * (i % 3), (5 + i % 11) * 65536 + 0x1F00 * (i % 5), count});
        anywhere.push_back({(i % 9 - 2) * 4 * 65536 + 0x7700, (i % 6 - 1) * 5 * 65536 + 0x2200, count});
    }
    for (auto [way, opaque] : each.waysWithAlphaAndWithout()) {
        ASSERT_TRUE(CGSpanUseSampling(way));
        for (const int imageWidth : {width, 1}) {
            const Source source{pixels.data(), stride, imageWidth, height, opaque};
            const BoxFilter box(2.0);
            for (const Step& step : steps) {
                Sampler sampler{source, step.filter, step.x, step.y, box, box};
                for (const auto* runs : {&inside, &anywhere}) {
                    // Every run of the first list lies inside the wide image (from columns 2 to 9 and rows 5
                    // to 16, at most eight steps of a pixel or less on), which the sampler may be told.
                    sampler.everyRunInside = runs == &inside && imageWidth == width && step.filter == Filter::Bilinear;
                    size_t total = 0;
                    for (const SampleRun& r : *runs) total += size_t(r.count);
                    std::vector<uint32_t> together(total + 4, kUntouched), alone(total + 4, kUntouched);
                    sampler.runAll(runs->data(), runs->size(), together.data());
                    size_t at = 0;
                    for (const SampleRun& r : *runs) {
                        sampler.run(r.vx, r.vy, alone.data() + at, r.count);
                        at += size_t(r.count);
                    }
                    EXPECT_EQ(together, alone)
                        << step.name << (runs == &inside ? ", inside" : ", anywhere")
                        << (imageWidth == 1 ? ", one column" : "") << (opaque ? ", no alpha" : ", alpha") << ", "
                        << EachSampling::name(way);
                }
            }
        }
    }
}

// The same clipped draws, kept and painted together as the distortions paint theirs, give the same pixels
// each way of sampling, whether the runs' samples are taken together or run by run: the picture less a
// circle at its own scale (nearest samples), then enlarged discs, each hiding most of the one before
// (bilinear samples, short runs), and turned rings, over a picture without alpha and one with it.
TEST(CGSpanSampling, KeptClippedDrawsPaintTheSameEachWay) {
    EachSampling each;
    constexpr int width = 90, height = 70;
    for (bool opaque : {true, false}) {
        cairo_surface_t* surface =
            cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
        const int stride = cairo_image_surface_get_stride(surface);
        const std::vector<unsigned char> pixels = randomPixels(stride, height, 99);
        cairo_surface_flush(surface);
        std::copy(pixels.begin(), pixels.end(), cairo_image_surface_get_data(surface));
        // Premultiplied: no channel above the alpha.
        for (int y = 0; y < height && !opaque; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) + y * stride);
            for (int x = 0; x < width; ++x) {
                const uint32_t alpha = row[x] >> 24;
                auto channel = [&](int shift) { return std::min((row[x] >> shift) & 0xFF, alpha) << shift; };
                row[x] = alpha << 24 | channel(16) | channel(8) | channel(0);
            }
        }
        cairo_surface_mark_dirty(surface);
        const CGImageRef picture = CGImage::imageWithSurface(surface);
        auto draw = [&] {
            auto c = CGBitmapContextCreate(nullptr, width, height, 8, 0, nullptr, 0);
            c->setDrawsClippedImagesBySpans(true);
            c->setKeepsClippedImageDraws(true);
            CGContextSetInterpolationQuality(c, kCGInterpolationHigh);
            constexpr CGFloat turn = 2 * std::numbers::pi_v<CGFloat>;
            auto through = [&](auto clip, CGFloat angle, CGFloat scale) {
                CGContextSaveGState(c);
                clip();
                CGContextEOClip(c);
                CGContextTranslateCTM(c, 45, 35);
                CGContextRotateCTM(c, angle);
                CGContextScaleCTM(c, scale, scale);
                CGContextTranslateCTM(c, -45, -35);
                CGContextDrawImage(c, CGRectMake(0, 0, width, height), picture);
                CGContextRestoreGState(c);
            };
            through([&] {
                CGContextAddRect(c, CGRectMake(0, 0, width, height));
                CGContextAddArc(c, 45, 35, 30, 0, turn, 0);
            }, 0, 1);
            for (int i = 0; i < 12; ++i) {
                const CGFloat radius = 31 - 2.4f * CGFloat(i), scale = 1 + 0.09f * CGFloat(i);
                through([&] { CGContextAddArc(c, 45, 35, radius, 0, turn, 0); }, 0, scale);
            }
            for (int i = 0; i < 3; ++i) {
                through([&] {
                    CGContextAddArc(c, 45, 35, 33 - 9 * CGFloat(i), 0, turn, 0);
                    CGContextClosePath(c);
                    CGContextMoveToPoint(c, 45 + 26 - 9 * CGFloat(i), 35);
                    CGContextAddArc(c, 45, 35, 26 - 9 * CGFloat(i), 0, turn, 0);
                }, 0.4f * CGFloat(i + 1), 1.1f);
            }
            return CGBitmapContextCreateImage(c);
        };
        std::vector<CGImageRef> pictures;
        for (CGSpanSampling way : each.ways()) {
            ASSERT_TRUE(CGSpanUseSampling(way));
            pictures.push_back(draw());
        }
        for (size_t k = 1; k < pictures.size(); ++k) {
            int differing = 0;
            for (size_t y = 0; y < height; ++y) {
                for (size_t x = 0; x < width; ++x) {
                    differing += pictures[k]->pixelAt(x, y) != pictures[0]->pixelAt(x, y);
                }
            }
            EXPECT_EQ(differing, 0) << EachSampling::name(each.ways()[k]) << (opaque ? ", no alpha" : ", alpha");
        }
    }
}
