// The image's samples along a run of target pixels, as pixman takes them through its transform with
// the filter Cairo's good quality comes to.

#include <atomic>
#include <cfloat>
#include <cstring>

#include "Platform/CoreGraphics/CGSpanCompositor.h"
#include "Platform/CoreGraphics/CGSpanCompositorPrivate.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace cg_span {
uint32_t interpolate(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int distx, int disty) {
    uint64_t wx = uint64_t(distx) << 1, wy = uint64_t(disty) << 1;
    uint64_t wxy = wx * wy, wxiy = wx * (256 - wy), wixy = (256 - wx) * wy, wixiy = (256 - wx) * (256 - wy);
    uint64_t f = (tl & 0xFF0000FFull) * wixiy + (tr & 0xFF0000FFull) * wxiy + (bl & 0xFF0000FFull) * wixy +
                 (br & 0xFF0000FFull) * wxy;
    uint64_t r = f & 0x0000FF0000FF0000ull;
    auto spread = [](uint64_t p) { return ((p << 16) & 0x000000FF00000000ull) | (p & 0x0000FF00ull); };
    f = spread(tl) * wixiy + spread(tr) * wxiy + spread(bl) * wixy + spread(br) * wxy;
    r |= ((f >> 16) & 0x000000FF00000000ull) | (f & 0xFF000000ull);
    return uint32_t(r >> 16);
}

namespace {
// The best way of sampling this processor has, and the way in use (CGSpanUseSampling).
CGSpanSampling bestSampling() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return CGSpanSampling::avx2;
#endif
#if defined(__SSE2__)
    return CGSpanSampling::sse2;
#else
    return CGSpanSampling::scalar;
#endif
}
std::atomic<CGSpanSampling>& samplingInUse() {
    static std::atomic<CGSpanSampling> sampling{CGSpanBestSampling()};
    return sampling;
}

// bilinearRun one sample at a time, in plain arithmetic.
void bilinearRunScalar(const unsigned char* data, int stride, uint32_t opaque, int32_t vx, int32_t vy, int32_t stepX,
                       int32_t stepY, uint32_t* out, int count) {
    for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) {
        int32_t sx = vx - 0x8000, sy = vy - 0x8000;
        const auto* top = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(sy >> 16) * stride) + (sx >> 16);
        const auto* under = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(top) + stride);
        out[i] = interpolate(top[0], top[1], under[0], under[1], (sx >> 9) & 0x7F, (sy >> 9) & 0x7F) | opaque;
    }
}

// Bilinear samples along a run of target pixels whose four source pixels all lie inside the image: the
// first at the 16.16 position (vx, vy), each next one step on. The same sums as interpolate, with the
// weights a quarter as large (7-bit by 7-bit, so that the products fit pmaddwd) and the sums shifted
// two bits less. An image without alpha gets its alpha forced after the sum, which equals forcing it on
// the four pixels, as the weights sum to one.
void bilinearRun(const unsigned char* data, int stride, uint32_t opaque, int32_t vx, int32_t vy, int32_t stepX,
                 int32_t stepY, uint32_t* out, int count, bool simd) {
#if defined(__SSE2__)
    if (!simd) return bilinearRunScalar(data, stride, opaque, vx, vy, stepX, stepY, out, count);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi32(int(opaque));
    // Two samples at a time, the first's sums in the low halves of the registers and the second's in
    // the high ones.
    int i = 0;
    for (; i + 2 <= count; i += 2, vx += 2 * stepX, vy += 2 * stepY) {
        const int32_t sx0 = vx - 0x8000, sy0 = vy - 0x8000, sx1 = sx0 + stepX, sy1 = sy0 + stepY;
        const unsigned char* top0 = data + ptrdiff_t(sy0 >> 16) * stride + ptrdiff_t(sx0 >> 16) * 4;
        const unsigned char* top1 = data + ptrdiff_t(sy1 >> 16) * stride + ptrdiff_t(sx1 >> 16) * 4;
        __m128i t0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top0)), zero);
        __m128i b0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top0 + stride)), zero);
        __m128i t1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top1)), zero);
        __m128i b1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top1 + stride)), zero);
        __m128i wy0 = _mm_set1_epi16(int16_t((sy0 >> 9) & 0x7F)), wy1 = _mm_set1_epi16(int16_t((sy1 >> 9) & 0x7F));
        __m128i v0 = _mm_add_epi16(_mm_mullo_epi16(t0, _mm_sub_epi16(full, wy0)), _mm_mullo_epi16(b0, wy0));
        __m128i v1 = _mm_add_epi16(_mm_mullo_epi16(t1, _mm_sub_epi16(full, wy1)), _mm_mullo_epi16(b1, wy1));
        const int dx0 = (sx0 >> 9) & 0x7F, dx1 = (sx1 >> 9) & 0x7F;
        __m128i wx0 = _mm_set1_epi32(int32_t(uint32_t(dx0) << 16 | uint32_t(128 - dx0)));
        __m128i wx1 = _mm_set1_epi32(int32_t(uint32_t(dx1) << 16 | uint32_t(128 - dx1)));
        __m128i sum0 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(v0, _mm_srli_si128(v0, 8)), wx0), 14);
        __m128i sum1 = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(v1, _mm_srli_si128(v1, 8)), wx1), 14);
        __m128i both = _mm_packs_epi32(sum0, sum1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(both, both), alpha));
    }
    for (; i < count; ++i, vx += stepX, vy += stepY) {
        int32_t sx = vx - 0x8000, sy = vy - 0x8000;
        const unsigned char* top = data + ptrdiff_t(sy >> 16) * stride + ptrdiff_t(sx >> 16) * 4;
        __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
        __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + stride)), zero);
        __m128i wy = _mm_set1_epi16(int16_t((sy >> 9) & 0x7F));
        // Top and bottom weighed: the left pixel's channels in the low half, the right one's in the high.
        __m128i v = _mm_add_epi16(_mm_mullo_epi16(t, _mm_sub_epi16(full, wy)), _mm_mullo_epi16(b, wy));
        __m128i lr = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
        int dx = (sx >> 9) & 0x7F;
        __m128i wx = _mm_set1_epi32(int32_t(uint32_t(dx) << 16 | uint32_t(128 - dx)));
        __m128i sum = _mm_srli_epi32(_mm_madd_epi16(lr, wx), 14);
        sum = _mm_packs_epi32(sum, sum);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))) | opaque;
    }
#else
    (void)simd;
    bilinearRunScalar(data, stride, opaque, vx, vy, stepX, stepY, out, count);
#endif
}

// Whether every sample of the run has its four pixels inside the image: the samples lie on a line, so
// its two ends tell.
inline bool runInside(const Sampler& sampler, int32_t vx, int32_t vy, int count) {
    if (sampler.everyRunInside) return true;
    const int64_t endX = vx + int64_t(sampler.stepX) * (count - 1), endY = vy + int64_t(sampler.stepY) * (count - 1);
    return int(sampler.inside(vx, vy)) & int(sampler.inside(endX, endY));
}

// Bilinear samples along a run from the image padded beyond its edges, one at a time.
[[gnu::noinline]] void bilinearPadded(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out, int count) {
    const Source& source = sampler.source;
    for (int i = 0; i < count; ++i, vx += sampler.stepX, vy += sampler.stepY) {
        int32_t sx = vx - 0x8000, sy = vy - 0x8000;
        int ix = sx >> 16, iy = sy >> 16;
        out[i] = interpolate(source.at(ix, iy), source.at(ix + 1, iy), source.at(ix, iy + 1),
                             source.at(ix + 1, iy + 1), (sx >> 9) & 0x7F, (sy >> 9) & 0x7F);
    }
}

#if defined(__x86_64__)
// The 8 bytes at a in the low half and those at b in the high half.
__attribute__((target("avx2"), always_inline)) inline __m128i loadTwo(const unsigned char* a, const unsigned char* b) {
    long long high;
    std::memcpy(&high, b, sizeof high);
    return _mm_insert_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)), high, 1);
}

// Four samples with AVX2, at the 16.16 positions less half a pixel in the four 64-bit lanes of positions
// (x in the low half, y in the high one; all inside the image, so none is negative). Each sample's two
// top pixels and two bottom ones go into its lane; the two pixels of a row are weighed together first
// (pmaddubsw, the weights negated so that 128 fits a signed byte), then the two rows (pmaddwd, negated
// again): the products of bilinearRun summed in another order, so the same sums.
__attribute__((target("avx2"), always_inline)) inline __m128i bilinearFour(__m256i data, int stride, __m256i strides,
                                                                          __m256i positions, __m128i alpha) {
    // Each pixel pair's channels side by side, left then right.
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3,
                                           7, 8, 12, 9, 13, 10, 14, 11, 15);
    // The lane's low 16 bits, four times.
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8,
                                            9, 8, 9, 8, 9, 8, 9);
    // Each top left pixel's address: the row's start, then the column's four bytes.
    __m256i rows = _mm256_mul_epi32(_mm256_srli_epi64(positions, 48), strides);
    __m256i columns = _mm256_srli_epi64(_mm256_and_si256(positions, _mm256_set1_epi64x(0xFFFF0000)), 14);
    __m256i addresses = _mm256_add_epi64(_mm256_add_epi64(rows, columns), data);
    // Plain loads: on many processors a gather of four is slower than four loads.
    __m128i first = _mm256_castsi256_si128(addresses), second = _mm256_extracti128_si256(addresses, 1);
    const auto* p0 = reinterpret_cast<const unsigned char*>(_mm_cvtsi128_si64(first));
    const auto* p1 = reinterpret_cast<const unsigned char*>(_mm_extract_epi64(first, 1));
    const auto* p2 = reinterpret_cast<const unsigned char*>(_mm_cvtsi128_si64(second));
    const auto* p3 = reinterpret_cast<const unsigned char*>(_mm_extract_epi64(second, 1));
    __m256i top = _mm256_inserti128_si256(_mm256_castsi128_si256(loadTwo(p0, p1)), loadTwo(p2, p3), 1);
    __m256i bottom = _mm256_inserti128_si256(_mm256_castsi128_si256(loadTwo(p0 + stride, p1 + stride)),
                                             loadTwo(p2 + stride, p3 + stride), 1);
    // The 7-bit weights (bits 9 to 15), dx in the low half of each lane and dy in the high one.
    __m256i d = _mm256_srli_epi32(_mm256_slli_epi32(positions, 16), 25);
    // In the low half the left and right weights as the bytes (dx - 128, -dx), 128 - 255 * dx in 16 bits;
    // in the high half the top and bottom ones as the 16-bit (dy - 128, -dy), 0xFF80 - 65535 * dy.
    __m256i w = _mm256_add_epi32(
        _mm256_sub_epi32(_mm256_set1_epi64x(0xFF8000000080), _mm256_sllv_epi32(d, _mm256_set1_epi64x(16ll << 32 | 8))),
        d);
    __m256i wx = _mm256_shuffle_epi8(w, spread);
    // Minus each row's sums across, 16 bits a channel.
    __m256i across0 = _mm256_maddubs_epi16(_mm256_shuffle_epi8(top, pairs), wx);
    __m256i across1 = _mm256_maddubs_epi16(_mm256_shuffle_epi8(bottom, pairs), wx);
    // The sums down, 32 bits a channel: the first and third samples, then the second and fourth.
    __m256i even = _mm256_madd_epi16(_mm256_unpacklo_epi16(across0, across1), _mm256_shuffle_epi32(w, 0x55));
    __m256i odd = _mm256_madd_epi16(_mm256_unpackhi_epi16(across0, across1), _mm256_shuffle_epi32(w, 0xFF));
    __m256i words = _mm256_packs_epi32(_mm256_srli_epi32(even, 14), _mm256_srli_epi32(odd, 14));
    __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    return _mm_or_si128(bytes, alpha);
}

// The position (x, y) in each 64-bit lane.
__attribute__((target("avx2"), always_inline)) inline __m256i at(uint32_t x, uint32_t y) {
    return _mm256_set1_epi64x(int64_t(uint64_t(y) << 32 | x));
}
__attribute__((target("avx2"), always_inline)) inline __m256i lanes(const int32_t (&pairs)[8]) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs));
}

// Stores the first count (1 to 3) of the four samples.
__attribute__((target("avx2"), always_inline)) inline void storeFirst(uint32_t* out, __m128i four, int count) {
    if (count & 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), four);
        four = _mm_srli_si128(four, 8);
        out += 2;
    }
    if (count & 1) *out = uint32_t(_mm_cvtsi128_si32(four));
}

// Sampler::bilinear with AVX2, with what the runs of one sampler share in registers.
struct BilinearAvx2 {
    const Sampler& sampler;
    __m256i base, strides, laneSteps, step4;
    __m128i alpha;

    __attribute__((target("avx2"), always_inline)) explicit BilinearAvx2(const Sampler& sampler)
        : sampler(sampler),
          base(_mm256_set1_epi64x(int64_t(reinterpret_cast<uintptr_t>(sampler.source.data)))),
          strides(_mm256_set1_epi64x(sampler.source.stride)), laneSteps(lanes(sampler.laneSteps[3])),
          step4(lanes(sampler.fourSteps)), alpha(_mm_set1_epi32(int(sampler.source.opaque))) {}

    // A run whose samples all lie inside the image four at a time. A run of fewer than four is worked
    // out once with the lanes past its end at its last sample; a longer one's last one to three samples
    // are worked out with the three before them again, from the run's end back, the samples already
    // stored there written over with the same values.
    __attribute__((target("avx2"), always_inline)) void run(int32_t vx, int32_t vy, uint32_t* out, int count) const {
        if (count <= 0) return;
        if (!runInside(sampler, vx, vy, count)) return bilinearPadded(sampler, vx, vy, out, count);
        const int stride = sampler.source.stride;
        // The positions less half a pixel, in 32 bits: the sums wrap as the lanes' sums do.
        const uint32_t sx = uint32_t(vx) - 0x8000, sy = uint32_t(vy) - 0x8000;
        if (count < 4) {
            const __m256i positions = _mm256_add_epi32(at(sx, sy), lanes(sampler.laneSteps[count - 1]));
            storeFirst(out, bilinearFour(base, stride, strides, positions, alpha), count);
            return;
        }
        __m256i positions = _mm256_add_epi32(at(sx, sy), laneSteps);
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            const __m128i four = bilinearFour(base, stride, strides, positions, alpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
            positions = _mm256_add_epi32(positions, step4);
        }
        if (i == count) return;
        const auto back = uint32_t(count - 4);
        positions = at(sx + back * uint32_t(sampler.stepX), sy + back * uint32_t(sampler.stepY));
        const __m128i four = bilinearFour(base, stride, strides, _mm256_add_epi32(positions, laneSteps), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + back), four);
    }

    // Asks for the cache lines of the image that a run inside it starts in (both rows), which the
    // samples of the runs written out before it wait for otherwise.
    __attribute__((target("avx2"), always_inline)) void fetchAhead(int32_t vx, int32_t vy) const {
        const Source& source = sampler.source;
        const unsigned char* first =
            source.data + ptrdiff_t((vy - 0x8000) >> 16) * source.stride + ptrdiff_t((vx - 0x8000) >> 16) * 4;
        __builtin_prefetch(first);
        __builtin_prefetch(first + source.stride);
    }

    // Runs one after another into out, four samples at a time across the runs' ends, so that a short
    // run costs no more than its samples. Each sample's position less half a pixel (x and y in a 64-bit
    // lane, as run() takes it) is written out first, four at a time from each run's first, those past
    // a run's end written over by the next run's; then the samples are taken four at a time, the last
    // one to three with the lanes past them at the last one's position. A run with a sample outside
    // the image holds the image's first position in its place (the image has two rows and columns at
    // least, or no run lies inside), and is sampled one pixel at a time once the rest are.
    __attribute__((target("avx2"), always_inline)) void together(const SampleRun* list, size_t count,
                                                                 uint32_t* out) const {
        if (sampler.limitX == 0 || sampler.limitY == 0) {
            for (const SampleRun* r = list; r != list + count; out += r->count, ++r) run(r->vx, r->vy, out, r->count);
            return;
        }
        static thread_local std::vector<int64_t> positions;
        // The runs sampled one pixel at a time, and where their samples go.
        struct Padded {
            const SampleRun* run;
            uint32_t* out;
        };
        static thread_local std::vector<Padded> padded;
        padded.clear();
        size_t total = 0;
        for (const SampleRun* r = list; r != list + count; ++r) total += size_t(std::max(r->count, 0));
        if (total == 0) return;
        // Room for the three positions past the last run that its writes may reach.
        if (positions.size() < total + 3) positions.resize(std::max(total + 3, positions.size() * 2));
        int64_t* p = positions.data();
        for (const SampleRun* r = list; r != list + count; ++r) {
            const int n = r->count;
            if (n <= 0) continue;
            if (runInside(sampler, r->vx, r->vy, n)) {
                fetchAhead(r->vx, r->vy);
                __m256i four = _mm256_add_epi32(at(uint32_t(r->vx) - 0x8000, uint32_t(r->vy) - 0x8000), laneSteps);
                for (int i = 0; i < n; i += 4) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), four);
                    four = _mm256_add_epi32(four, step4);
                }
            } else {
                std::fill_n(p, n, int64_t(0));
                padded.push_back({r, out + (p - positions.data())});
            }
            p += n;
        }
        std::fill_n(p, 3, p[-1]);
        const int stride = sampler.source.stride;
        const int64_t* const q = positions.data();
        size_t i = 0;
        for (; i + 4 <= total; i += 4) {
            const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bilinearFour(base, stride, strides, four, alpha));
        }
        if (i < total) {
            const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + i));
            storeFirst(out + i, bilinearFour(base, stride, strides, four, alpha), int(total - i));
        }
        for (const Padded& r : padded) bilinearPadded(sampler, r.run->vx, r.run->vy, r.out, r.run->count);
    }
};

__attribute__((target("avx2"))) void bilinearAvx2(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out,
                                                  int count) {
    BilinearAvx2(sampler).run(vx, vy, out, count);
}
__attribute__((target("avx2"))) void bilinearAllAvx2(const Sampler& sampler, const SampleRun* list, size_t count,
                                                     uint32_t* out) {
    BilinearAvx2(sampler).together(list, count, out);
}

#endif

// The 16.16 position v rounded to the middle of its phase (of 2^(16 - shift) phases a pixel), as pixman
// aligns its filters.
inline int32_t phaseCentre(int32_t v, int shift) { return ((v >> shift) << shift) + ((1 << shift) >> 1); }

// Where boxRun's samples take their taps from: for the 16.16 position v, the weights of its phase (each
// four times, one for each channel) and the sums of its first column (sums holding column `from` first).
struct BoxTaps {
    const float* weights;
    const float* column;
    const int32_t* taps;
    int first;
};
class BoxTapFinder {
public:
    BoxTapFinder(const BoxFilter& box, const float* sums, int from)
        : weights_(box.weights.data()), taps_(box.taps.data()), sums_(sums), width_(box.width), shift_(16 - box.phaseBits),
          from_(from), offset_(((box.width << 16) - 65536) >> 1) {}
    BoxTaps at(int32_t v) const {
        const int32_t r = phaseCentre(v, shift_);
        const ptrdiff_t phase = ((r & 0xFFFF) >> shift_) * width_;
        const int first = (r - 1 - offset_) >> 16;
        return {weights_ + phase * 4, sums_ + ptrdiff_t(first - from_) * 4, taps_ + phase, first};
    }

private:
    const float* weights_;
    const int32_t* taps_;
    const float* sums_;
    int width_, shift_, from_;
    int32_t offset_;
};

// The box filter's sum over the taps, as pixman works it out: each pair of taps' weight rounded to 16.16,
// each channel's total rounded and clamped. The products and their sums are whole numbers below 2^24,
// which single-precision floats hold exactly.
uint32_t convolve(const Source& source, const int32_t* tapsX, int width, int firstX, const int32_t* tapsY, int height,
                  int firstY, bool simd) {
#if defined(__SSE2__)
    if (simd) {
        const bool inside = firstX >= 0 && firstX + width <= source.width && firstY >= 0 && firstY + height <= source.height;
        const __m128i zero = _mm_setzero_si128();
        __m128 total = _mm_setzero_ps();
        for (int i = 0; i < height; ++i) {
            int64_t fy = tapsY[i];
            if (!fy) continue;
            int y = inside ? firstY + i : std::clamp(firstY + i, 0, source.height - 1);
            const auto* pixels = reinterpret_cast<const uint32_t*>(source.data + ptrdiff_t(y) * source.stride);
            for (int j = 0; j < width; ++j) {
                int64_t fx = tapsX[j];
                if (!fx) continue;
                auto f = float((fx * fy + 0x8000) >> 16);
                int x = inside ? firstX + j : std::clamp(firstX + j, 0, source.width - 1);
                __m128i p = _mm_cvtsi32_si128(int(pixels[x] | source.opaque));
                p = _mm_unpacklo_epi16(_mm_unpacklo_epi8(p, zero), zero);
                total = _mm_add_ps(total, _mm_mul_ps(_mm_cvtepi32_ps(p), _mm_set1_ps(f)));
            }
        }
        __m128i sum = _mm_srai_epi32(_mm_add_epi32(_mm_cvtps_epi32(total), _mm_set1_epi32(0x8000)), 16);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sum, sum), zero)));
    }
#endif
    (void)simd;
    int32_t total[4] = {};
    for (int i = 0; i < height; ++i) {
        int64_t fy = tapsY[i];
        if (!fy) continue;
        for (int j = 0; j < width; ++j) {
            int64_t fx = tapsX[j];
            if (!fx) continue;
            auto f = int32_t((fx * fy + 0x8000) >> 16);
            uint32_t p = source.at(firstX + j, firstY + i);
            for (int c = 0; c < 4; ++c) total[c] += int32_t((p >> (8 * c)) & 0xFF) * f;
        }
    }
    uint32_t sample = 0;
    for (int c = 0; c < 4; ++c) sample |= uint32_t(std::clamp((total[c] + 0x8000) >> 16, 0, 255)) << (8 * c);
    return sample;
}

// boxRun weighs each sample by the product of its column's and its row's weights (the row's halved),
// where pixman rounds the weight of each pair of taps to 16.16. Per pair the two weights differ by at most
// half a unit for the rounding and one unit's share of the column's weight for an odd row weight, so the
// sum of a channel (pixels up to 255) lies within `margin` levels of pixman's, floats' rounding included:
// below a level for every filter it takes, so a sample is at most a level off. From an image without
// alpha that is a level off in the pixel painted, as a pixel inside the clip may be. From an image with
// alpha the colour and the alpha could each be a level off and the pixel blended with them two, so there
// a sample whose sum lies within the margin of a half level, where pixman's rounding could go the other
// way, is summed again as pixman sums it, and the samples are pixman's exactly.
struct BoxExact {
    const Source& source;
    const int32_t* tapsY;
    int height, firstY;
    float margin;

    BoxExact(const Source& source, const int32_t* tapsY, int height, int firstY, int width)
        : source(source), tapsY(tapsY), height(height), firstY(firstY) {
        int odd = 0;
        for (int i = 0; i < height; ++i) odd += tapsY[i] & 1;
        // Without alpha no sample is summed again: no fraction lies below -1 or above 2.
        margin = source.opaque ? -1.0f : float(255.0 * (0.5 * width * height + odd) / 65536.0 + 1.0 / 1024);
    }
    uint32_t sample(const BoxTaps& taps, int width) const {
        return convolve(source, taps.taps, width, taps.first, tapsY, height, firstY, true);
    }
};

#if defined(__x86_64__)
// boxRun's sums down the filter's rows with AVX2, eight columns at a time from column c up to `end`, while
// the eight lie inside the image's width (the last eight may reach past `end`), into sums (column `from`
// first); answers the first column not summed. The same whole-number sums as the SSE2 loop.
__attribute__((target("avx2"))) int boxColumnsAvx2(const uint32_t* const* rows, const __m128i* weights, int pairs,
                                                 uint32_t opaque, int c, int end, int width, int from, float* sums) {
    const __m256i zero = _mm256_setzero_si256(), alpha = _mm256_set1_epi32(int(opaque));
    for (; c < end && c + 7 < width; c += 8) {
        // Within each 128-bit half, s0 to s3 get the half's first to fourth pixel: pixels 0 to 3 in the
        // low halves, 4 to 7 in the high ones.
        __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int k = 0; k < pairs; ++k) {
            const __m256i w = _mm256_broadcastsi128_si256(weights[k]);
            __m256i a = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k] + c)), alpha);
            __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2 * k + 1] + c)), alpha);
            __m256i low = _mm256_unpacklo_epi8(a, b), high = _mm256_unpackhi_epi8(a, b);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(low, zero), w));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(low, zero), w));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(high, zero), w));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(high, zero), w));
        }
        float* to8 = &sums[size_t(c - from) * 4];
        _mm256_storeu_ps(to8, _mm256_cvtepi32_ps(_mm256_permute2x128_si256(s0, s1, 0x20)));
        _mm256_storeu_ps(to8 + 8, _mm256_cvtepi32_ps(_mm256_permute2x128_si256(s2, s3, 0x20)));
        _mm256_storeu_ps(to8 + 16, _mm256_cvtepi32_ps(_mm256_permute2x128_si256(s0, s1, 0x31)));
        _mm256_storeu_ps(to8 + 24, _mm256_cvtepi32_ps(_mm256_permute2x128_si256(s2, s3, 0x31)));
    }
    return c;
}

// boxRun's samples across the column sums with AVX2, two at a time (one in each 128-bit half, with the
// SSE2 loop's products and sums in the same order, so the same floats); answers the samples done.
__attribute__((target("avx2"))) int boxSamplesAvx2(const BoxFilter& boxX, const float* sums, int from, const BoxExact& exact,
                                                 int32_t vx, int32_t stepX, uint32_t* out, int count) {
    const int width = boxX.width;
    const __m256 scale = _mm256_set1_ps(1.0f / 2147483648.0f), half = _mm256_set1_ps(0.5f);
    const __m256 low = _mm256_set1_ps(exact.margin), high = _mm256_set1_ps(1.0f - exact.margin);
    int i = 0;
    const BoxTapFinder taps(boxX, sums, from);
    for (; i + 2 <= count; i += 2, vx += 2 * stepX) {
        const BoxTaps first = taps.at(vx), second = taps.at(vx + stepX);
        __m256 total = _mm256_setzero_ps();
        for (int j = 0; j < width; ++j) {
            const __m256 c = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(first.column + 4 * j)),
                                                  _mm_loadu_ps(second.column + 4 * j), 1);
            const __m256 t = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(first.weights + 4 * j)),
                                                  _mm_loadu_ps(second.weights + 4 * j), 1);
            total = _mm256_add_ps(total, _mm256_mul_ps(c, t));
        }
        const __m256 x = _mm256_add_ps(_mm256_mul_ps(total, scale), half);
        __m256i level = _mm256_cvttps_epi32(x);
        __m128i both = _mm_packs_epi32(_mm256_castsi256_si128(level), _mm256_extracti128_si256(level, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(both, both));
        const __m256 fraction = _mm256_sub_ps(x, _mm256_cvtepi32_ps(level));
        const int near = _mm256_movemask_ps(
            _mm256_or_ps(_mm256_cmp_ps(fraction, low, _CMP_LT_OQ), _mm256_cmp_ps(fraction, high, _CMP_GT_OQ)));
        if (near & 0x0F) out[i] = exact.sample(first, width);
        if (near & 0xF0) out[i + 1] = exact.sample(second, width);
    }
    return i;
}
#endif

// The box filter along a run whose samples share one source row position (the image is not turned):
// each source column under the run is summed down the filter's rows once (the rows' weights halved, to
// fit pmaddwd), and each sample across its columns, checked against pixman's rounding (BoxExact). False,
// having done nothing, where the rows' weights do not fit.
bool boxRun(const Source& source, const BoxFilter& boxX, const BoxFilter& boxY, int32_t vx, int32_t vy, int32_t stepX,
            uint32_t* out, int count, CGSpanSampling sampling) {
#if defined(__SSE2__)
    if (sampling == CGSpanSampling::scalar) return false;
    const bool avx2 = sampling == CGSpanSampling::avx2;
    const int shiftX = 16 - boxX.phaseBits, shiftY = 16 - boxY.phaseBits;
    const int32_t offX = ((boxX.width << 16) - 65536) >> 1, offY = ((boxY.width << 16) - 65536) >> 1;
    int32_t ry = phaseCentre(vy, shiftY);
    const int32_t* tapsY = &boxY.taps[size_t(((ry & 0xFFFF) >> shiftY) * boxY.width)];
    const int firstY = (ry - 1 - offY) >> 16;
    // The filter's rows in pairs, each pair's two halved weights side by side in every channel.
    constexpr int kMaxRows = 64;
    const int pairs = (boxY.width + 1) / 2;
    if (pairs > kMaxRows / 2) return false;
    const uint32_t* rows[kMaxRows];
    __m128i weights[kMaxRows / 2];
    for (int k = 0; k < pairs; ++k) {
        int32_t w[2] = {0, 0};
        for (int j = 0; j < 2; ++j) {
            int i = 2 * k + j;
            int y = std::clamp(firstY + std::min(i, boxY.width - 1), 0, source.height - 1);
            rows[i] = reinterpret_cast<const uint32_t*>(source.data + ptrdiff_t(y) * source.stride);
            if (i < boxY.width) w[j] = (tapsY[i] + 1) >> 1;
            if (w[j] < 0 || w[j] > 32767) return false;
        }
        weights[k] = _mm_set1_epi32(int32_t(uint32_t(w[1]) << 16 | uint32_t(w[0])));
    }
    auto firstColumn = [&](int32_t v) {
        int32_t rx = phaseCentre(v, shiftX);
        return (rx - 1 - offX) >> 16;
    };
    int32_t last = vx + stepX * (count - 1);
    const int from = std::min(firstColumn(vx), firstColumn(last));
    const int to = std::max(firstColumn(vx), firstColumn(last)) + boxX.width;
    static thread_local std::vector<float> sums;
    // Room for seven columns more, which the eight-column loop may sum past the last.
    if (sums.size() < size_t(to - from + 7) * 4) sums.resize(size_t(to - from + 7) * 4);
    const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(source.opaque));
    auto column = [&](int c) {
        int x = std::clamp(c, 0, source.width - 1);
        __m128i total = zero;
        for (int k = 0; k < pairs; ++k) {
            __m128i a = _mm_or_si128(_mm_cvtsi32_si128(int(rows[2 * k][x])), opaque);
            __m128i b = _mm_or_si128(_mm_cvtsi32_si128(int(rows[2 * k + 1][x])), opaque);
            __m128i ab = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
            total = _mm_add_epi32(total, _mm_madd_epi16(ab, weights[k]));
        }
        _mm_storeu_ps(&sums[size_t(c - from) * 4], _mm_cvtepi32_ps(total));
    };
    int c = from;
    for (; c < to && c < 0; ++c) column(c);
#if defined(__x86_64__)
    if (avx2) c = boxColumnsAvx2(rows, weights, pairs, source.opaque, c, to, source.width, from, sums.data());
#endif
    // Four columns at a time inside the image: the same sums, each pair of columns in its half of the
    // pixels.
    for (; c + 3 < to && c + 3 < source.width; c += 4) {
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int k = 0; k < pairs; ++k) {
            __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k] + c)), opaque);
            __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2 * k + 1] + c)), opaque);
            __m128i low = _mm_unpacklo_epi8(a, b), high = _mm_unpackhi_epi8(a, b);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), weights[k]));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), weights[k]));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), weights[k]));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), weights[k]));
        }
        float* to4 = &sums[size_t(c - from) * 4];
        _mm_storeu_ps(to4, _mm_cvtepi32_ps(s0));
        _mm_storeu_ps(to4 + 4, _mm_cvtepi32_ps(s1));
        _mm_storeu_ps(to4 + 8, _mm_cvtepi32_ps(s2));
        _mm_storeu_ps(to4 + 12, _mm_cvtepi32_ps(s3));
    }
    // Two columns at a time inside the image: the same sums, each column in its half of the pixels.
    for (; c + 1 < to && c + 1 < source.width; c += 2) {
        __m128i left = zero, right = zero;
        for (int k = 0; k < pairs; ++k) {
            __m128i a = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[2 * k] + c)), opaque);
            __m128i b = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[2 * k + 1] + c)), opaque);
            __m128i ab = _mm_unpacklo_epi8(a, b);
            left = _mm_add_epi32(left, _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), weights[k]));
            right = _mm_add_epi32(right, _mm_madd_epi16(_mm_unpackhi_epi8(ab, zero), weights[k]));
        }
        _mm_storeu_ps(&sums[size_t(c - from) * 4], _mm_cvtepi32_ps(left));
        _mm_storeu_ps(&sums[size_t(c + 1 - from) * 4], _mm_cvtepi32_ps(right));
    }
    for (; c < to; ++c) column(c);
    // The sum in 16.16 weights is total / 2^15; pixman rounds it to a level as (sum + 0x8000) >> 16.
    const __m128 scale = _mm_set1_ps(1.0f / 2147483648.0f), half = _mm_set1_ps(0.5f);
    const BoxExact exact(source, tapsY, boxY.width, firstY, boxX.width);
    const __m128 low = _mm_set1_ps(exact.margin), high = _mm_set1_ps(1.0f - exact.margin);
    int i = 0;
#if defined(__x86_64__)
    if (avx2) {
        i = boxSamplesAvx2(boxX, sums.data(), from, exact, vx, stepX, out, count);
        vx += stepX * i;
    }
#endif
    const BoxTapFinder finder(boxX, sums.data(), from);
    for (; i < count; ++i, vx += stepX) {
        const BoxTaps taps = finder.at(vx);
        __m128 total = _mm_setzero_ps();
        for (int j = 0; j < boxX.width; ++j) {
            total = _mm_add_ps(total, _mm_mul_ps(_mm_loadu_ps(taps.column + 4 * j), _mm_loadu_ps(taps.weights + 4 * j)));
        }
        const __m128 x = _mm_add_ps(_mm_mul_ps(total, scale), half);
        __m128i level = _mm_cvttps_epi32(x);
        const __m128 fraction = _mm_sub_ps(x, _mm_cvtepi32_ps(level));
        if (_mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(fraction, low), _mm_cmpgt_ps(fraction, high)))) {
            out[i] = exact.sample(taps, boxX.width);
            continue;
        }
        level = _mm_packs_epi32(level, level);
        out[i] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(level, level)));
    }
    return true;
#else
    (void)source, (void)boxX, (void)boxY, (void)vx, (void)vy, (void)stepX, (void)out, (void)count, (void)sampling;
    return false;
#endif
}
}  // namespace

bool hasUnityScale(const cairo_matrix_t& m) {
    constexpr double epsilon = 1.0 / 256;
    double det = m.xx * m.yy - m.yx * m.xy;
    if (std::fabs(det * det - 1.0) < epsilon) {
        if (std::fabs(m.xy) < epsilon && std::fabs(m.yx) < epsilon) return true;
        if (std::fabs(m.xx) < epsilon && std::fabs(m.yy) < epsilon) return true;
    }
    return false;
}

bool isFixedInteger(double v) { return (fixed8(v) & 0xFF) == 0; }

bool keepsBilinear(double x, double y, double t) {
    double h = x * x + y * y;
    if (h < 1.0 / (0.75 * 0.75)) return true;
    return h > 3.99 && h < 4.01 && fixed8(x * y) == 0 && isFixedInteger(t);
}

bool toPixman(const cairo_matrix_t& pattern, double xc, double yc, PixmanTransform& t) {
    cairo_matrix_t m = pattern;
    if (m.x0 != 0.0 || m.y0 != 0.0) {
        // Take out the whole-pixel translation that leaves the smallest one in the matrix.
        double tx = m.x0, ty = m.y0, norm = std::max(std::fabs(tx), std::fabs(ty));
        for (int i = -1; i < 2; i += 2) {
            for (int j = -1; j < 2; j += 2) {
                double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
                if (std::fabs(den) < DBL_EPSILON) continue;
                double x = m.y0 * m.xy - m.x0 * (m.yy + j);
                double y = m.x0 * m.yx - m.y0 * (m.xx + i);
                den = 1 / den;
                x *= den;
                y *= den;
                double newNorm = std::max(std::fabs(x), std::fabs(y));
                if (norm > newNorm) {
                    norm = newNorm;
                    tx = x;
                    ty = y;
                }
            }
        }
        tx = std::floor(tx);
        ty = std::floor(ty);
        t.offsetX = int(-tx);
        t.offsetY = int(-ty);
        cairo_matrix_translate(&m, tx, ty);
    }
    t.m[0][0] = fixed16(m.xx), t.m[0][1] = fixed16(m.xy), t.m[0][2] = fixed16(m.x0);
    t.m[1][0] = fixed16(m.yx), t.m[1][1] = fixed16(m.yy), t.m[1][2] = fixed16(m.y0);
    if (hasUnityScale(m)) return true;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return true;
    for (int i = 0; i < 5; ++i) {
        int64_t rx, ry;
        if (!t.apply(fixed16(xc), fixed16(yc), rx, ry)) return true;
        double x = double(rx) / 65536, y = double(ry) / 65536;
        cairo_matrix_transform_point(&inverse, &x, &y);
        x -= xc;
        y -= yc;
        cairo_matrix_transform_distance(&m, &x, &y);
        int32_t dx = fixed16(x), dy = fixed16(y);
        t.m[0][2] -= dx;
        t.m[1][2] -= dy;
        if (dx == 0 && dy == 0) break;
    }
    return true;
}

BoxFilter::BoxFilter(double r) {
    width = r < 1.0 ? 2 : int(std::ceil(r + 1));
    if (width > 1) {
        while (r * double(1 << phaseBits) <= 128.0) ++phaseBits;
    }
    int phases = 1 << phaseBits;
    taps.assign(size_t(phases * width), 65536);
    if (width <= 1) {
        setWeights();
        return;
    }
    auto kernel = [r](double x) {
        return std::max(0.0, std::min(std::min(r, 1.0), std::min((r + 1) / 2 - x, (r + 1) / 2 + x)));
    };
    for (int i = 0; i < phases; ++i) {
        int32_t* p = &taps[size_t(i * width)];
        double frac = (i + 0.5) / phases;
        double x1 = std::ceil(frac - width / 2.0 - 0.5) - frac + 0.5;
        double total = 0;
        for (int j = 0; j < width; ++j) {
            double v = kernel(x1 + j);
            total += v;
            p[j] = int32_t(v * 65536.0);
        }
        total = 1 / total;
        int32_t newTotal = 0;
        for (int j = 0; j < width; ++j) {
            p[j] = int32_t(p[j] * total);
            newTotal += p[j];
        }
        p[width / 2] += 65536 - newTotal;
    }
    setWeights();
}

void BoxFilter::setWeights() {
    weights.resize(taps.size() * 4);
    for (size_t i = 0; i < taps.size(); ++i) std::fill_n(&weights[i * 4], 4, float(taps[i]));
}

Sampler::Sampler(const Source& source, Filter filter, int32_t stepX, int32_t stepY, const BoxFilter& boxX,
                 const BoxFilter& boxY)
    : source(source), stepX(stepX), stepY(stepY), boxX(boxX), boxY(boxY), sampling(samplingInUse().load()),
      limitX(uint64_t(std::max(source.width, 1) - 1) << 16), limitY(uint64_t(std::max(source.height, 1) - 1) << 16) {
    switch (filter) {
        case Filter::Nearest: runs = nearest; break;
        case Filter::Bilinear: runs = bilinear; break;
        case Filter::Box: runs = box; break;
    }
    all = eachRun;
#if defined(__x86_64__)
    if (filter == Filter::Bilinear && sampling == CGSpanSampling::avx2) {
        runs = bilinearAvx2, all = bilinearAllAvx2, together = true;
    }
#endif
    for (int n = 0; n < 4; ++n) {
        for (int lane = 0; lane < 4; ++lane) {
            const auto k = uint32_t(std::min(lane, n));
            laneSteps[n][2 * lane] = int32_t(k * uint32_t(stepX));
            laneSteps[n][2 * lane + 1] = int32_t(k * uint32_t(stepY));
        }
    }
    for (int lane = 0; lane < 4; ++lane) {
        fourSteps[2 * lane] = int32_t(4 * uint32_t(stepX));
        fourSteps[2 * lane + 1] = int32_t(4 * uint32_t(stepY));
    }
}

void Sampler::eachRun(const Sampler& sampler, const SampleRun* list, size_t count, uint32_t* out) {
    for (const SampleRun* r = list; r != list + count; out += r->count, ++r) sampler.run(r->vx, r->vy, out, r->count);
}

void Sampler::nearest(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out, int count) {
    const Source& source = sampler.source;
    const int32_t stepX = sampler.stepX, stepY = sampler.stepY;
    // At the image's own scale, unturned and inside it: a copy.
    int firstX = (vx - 1) >> 16, sourceY = (vy - 1) >> 16;
    if (stepX == 65536 && stepY == 0 && firstX >= 0 && firstX + count <= source.width && sourceY >= 0 &&
        sourceY < source.height) {
        const auto* from = reinterpret_cast<const uint32_t*>(source.data + ptrdiff_t(sourceY) * source.stride) + firstX;
        int i = 0;
#if defined(__SSE2__)
        const __m128i alpha = _mm_set1_epi32(int(source.opaque));
        for (; sampler.sampling != CGSpanSampling::scalar && i + 4 <= count; i += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(pixels, alpha));
        }
#endif
        for (; i < count; ++i) out[i] = from[i] | source.opaque;
        return;
    }
    for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) out[i] = source.at((vx - 1) >> 16, (vy - 1) >> 16);
}

void Sampler::bilinear(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out, int count) {
    if (!runInside(sampler, vx, vy, count)) return bilinearPadded(sampler, vx, vy, out, count);
    const Source& source = sampler.source;
    bilinearRun(source.data, source.stride, source.opaque, vx, vy, sampler.stepX, sampler.stepY, out, count,
                sampler.sampling != CGSpanSampling::scalar);
}

void Sampler::box(const Sampler& sampler, int32_t vx, int32_t vy, uint32_t* out, int count) {
    const Source& source = sampler.source;
    const BoxFilter &boxX = sampler.boxX, &boxY = sampler.boxY;
    const int32_t stepX = sampler.stepX, stepY = sampler.stepY;
    const int shiftX = 16 - boxX.phaseBits, shiftY = 16 - boxY.phaseBits;
    const int32_t offX = ((boxX.width << 16) - 65536) >> 1, offY = ((boxY.width << 16) - 65536) >> 1;
    if (stepY == 0 && boxRun(source, boxX, boxY, vx, vy, stepX, out, count, sampler.sampling)) return;
    for (int i = 0; i < count; ++i, vx += stepX, vy += stepY) {
        int32_t rx = phaseCentre(vx, shiftX);
        int32_t ry = phaseCentre(vy, shiftY);
        const int32_t* tapsX = &boxX.taps[size_t(((rx & 0xFFFF) >> shiftX) * boxX.width)];
        const int32_t* tapsY = &boxY.taps[size_t(((ry & 0xFFFF) >> shiftY) * boxY.width)];
        int firstX = (rx - 1 - offX) >> 16, firstY = (ry - 1 - offY) >> 16;
        out[i] = convolve(source, tapsX, boxX.width, firstX, tapsY, boxY.width, firstY,
                          sampler.sampling != CGSpanSampling::scalar);
    }
}

}  // namespace cg_span

CGSpanSampling CGSpanBestSampling() {
    static const CGSpanSampling best = cg_span::bestSampling();
    return best;
}
CGSpanSampling CGSpanSamplingInUse() { return cg_span::samplingInUse().load(); }
bool CGSpanUseSampling(CGSpanSampling sampling) {
    if (int(sampling) > int(CGSpanBestSampling())) return false;
    cg_span::samplingInUse().store(sampling);
    return true;
}
