#include "platform/render/SoftwareRaster.h"

#include "platform/render/Rounding.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VELKAR_RASTER_AVX2 1
#endif

namespace engine {
namespace {

uint32_t Opaque(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

#if defined(__SSE2__)
// (t * 257) >> 16 in each 16-bit lane. WebAssembly has no high half of a 16-bit product: there
// (t + (t >> 8)) >> 8, the same for every t up to 255 * 255 + 128, takes three cheap steps.
__m128i TimesOneOver255(__m128i t) {
#if defined(__wasm_simd128__)
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
#else
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
#endif
}
#endif

// A colour ready to be laid over pixels: its channels times its alpha, two to a word. The alpha
// channel is laid over as 255, so the pixel's alpha becomes a + dstA * (1 - a).
struct Over {
    uint32_t rb;
    uint32_t ag;
    uint32_t inverse; // 255 - a
};

Over MakeOver(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return {((r << 16) | b) * a, ((255u << 16) | g) * a, 255u - a};
}

// Each 16-bit lane sums to t <= 255 * 255; (t + 128 + ((t + 128) >> 8)) >> 8 is round(t / 255).
uint32_t Blend(uint32_t dst, const Over& over) {
    uint32_t rb = (dst & 0x00FF00FFu) * over.inverse + over.rb + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * over.inverse + over.ag + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

#if defined(VELKAR_RASTER_AVX2)
// Eight pixels a store while eight fit, the last eight overlapping what was written; eight stores
// a turn while 64 pixels fit, since a clear of the whole screen is mostly loop overhead otherwise.
__attribute__((target("avx2"))) void FillEights(uint32_t* row, int x0, int x1, uint32_t pixel) {
    const __m256i eight = _mm256_set1_epi32(static_cast<int>(pixel));
    int x = x0;
    for (; x + 64 < x1; x += 64) {
        auto* at = reinterpret_cast<__m256i*>(row + x);
        for (int k = 0; k < 8; ++k) _mm256_storeu_si256(at + k, eight);
    }
    for (; x + 8 < x1; x += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), eight);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x1 - 8), eight);
}
extern const bool HasAvx2;
#endif

void FillOpaque(uint32_t* row, int x0, int x1, uint32_t pixel) {
#if defined(VELKAR_RASTER_AVX2)
    if (x1 - x0 >= 16 && HasAvx2) {
        FillEights(row, x0, x1, pixel);
        return;
    }
#endif
#if defined(__SSE2__)
    // Spans of four or more end with four pixels that overlap what the loop wrote, so no span
    // needs a loop of single pixels whose length the branch predictor cannot guess.
    if (x1 - x0 >= 4) {
        const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
        int x = x0;
#if defined(__wasm_simd128__)
        // Four stores a turn: without wider stores a clear of the screen is mostly loop overhead.
        for (; x + 16 < x1; x += 16) {
            auto* at = reinterpret_cast<__m128i*>(row + x);
            for (int k = 0; k < 4; ++k) _mm_storeu_si128(at + k, four);
        }
#endif
        for (; x + 4 < x1; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x1 - 4), four);
        return;
    }
#endif
    for (int x = x0; x < x1; ++x) row[x] = pixel;
}

#if defined(VELKAR_RASTER_AVX2)
extern const bool HasAvx2 = [] {
    __builtin_cpu_init(); // this may run before the constructors that would otherwise do it
    return __builtin_cpu_supports("avx2") != 0;
}();

// Eight pixels at a time as LayFour lays four, from x0 on while eight fit before x1; returns where
// it stopped. Each 128-bit half is unpacked and packed within itself, so the pixels keep their order.
__attribute__((target("avx2"))) int LayEights(uint32_t* row, int x0, int x1, __m128i inverse, __m128i source) {
    const __m256i inverse8 = _mm256_broadcastsi128_si256(inverse), source8 = _mm256_broadcastsi128_si256(source);
    const __m256i zero = _mm256_setzero_si256(), by257 = _mm256_set1_epi16(257);
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        auto* at = reinterpret_cast<__m256i*>(row + x);
        const __m256i pixels = _mm256_loadu_si256(at);
        __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, zero), inverse8), source8);
        __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, zero), inverse8), source8);
        low = _mm256_mulhi_epu16(low, by257);
        high = _mm256_mulhi_epu16(high, by257);
        _mm256_storeu_si256(at, _mm256_packus_epi16(low, high));
    }
    return x;
}

extern const bool HasAvx512;
const bool HasAvx512 = [] {
    __builtin_cpu_init(); // as for HasAvx2
    return __builtin_cpu_supports("avx512bw") != 0;
}();

// Sixteen pixels at a time as LayEights lays eight; each 128-bit quarter is unpacked and packed
// within itself, so the pixels keep their order.
__attribute__((target("avx512bw"))) int LaySixteens(uint32_t* row, int x0, int x1, __m128i inverse, __m128i source) {
    // Each lane pair repeats every 64 bits, so a 64-bit broadcast gives every quarter the same.
    const __m512i inverse16 = _mm512_set1_epi64(_mm_cvtsi128_si64(inverse));
    const __m512i source16 = _mm512_set1_epi64(_mm_cvtsi128_si64(source));
    const __m512i zero = _mm512_setzero_si512(), by257 = _mm512_set1_epi16(257);
    int x = x0;
    for (; x + 16 <= x1; x += 16) {
        void* at = row + x;
        const __m512i pixels = _mm512_loadu_si512(at);
        __m512i low = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(pixels, zero), inverse16), source16);
        __m512i high = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(pixels, zero), inverse16), source16);
        low = _mm512_mulhi_epu16(low, by257);
        high = _mm512_mulhi_epu16(high, by257);
        _mm512_storeu_si512(at, _mm512_packus_epi16(low, high));
    }
    return x;
}
#endif

// One colour made ready for filling the rows of a surface `rowWidth` pixels wide: full alpha
// replaces pixels, less is laid over them.
class Ink {
public:
    Ink(SDL_Color c, int rowWidth)
        : pixel_(Opaque(c.r, c.g, c.b)), alpha_(c.a), rowWidth_(rowWidth), over_(MakeOver(c.r, c.g, c.b, c.a)) {
#if defined(__SSE2__)
        const int a = c.a;
        auto lane = [a](int channel) { return static_cast<short>(channel * a + 128); };
        inverse_ = _mm_set1_epi16(static_cast<short>(255 - a));
        // Lanes low to high hold blue, green, red and alpha of one pixel, then of the next.
        source_ = _mm_set_epi16(lane(255), lane(c.r), lane(c.g), lane(c.b), lane(255), lane(c.r), lane(c.g), lane(c.b));
#endif
    }
    bool Visible() const { return alpha_ > 0; }

    void Span(uint32_t* row, int x0, int x1) const {
        if (alpha_ == 255) {
            Fill(row, x0, x1);
        } else if (alpha_ > 0) {
            Lay(row, x0, x1);
        }
    }

private:
    void Fill(uint32_t* row, int x0, int x1) const { FillOpaque(row, x0, x1, pixel_); }
    void Lay(uint32_t* row, int x0, int x1) const {
        int x = x0;
#if defined(VELKAR_RASTER_AVX2)
        if (HasAvx512 && x1 - x0 >= 16) x = LaySixteens(row, x0, x1, inverse_, source_);
        if (HasAvx2 && x1 - x >= 8) x = LayEights(row, x, x1, inverse_, source_);
#endif
#if defined(__SSE2__)
        for (; x + 4 <= x1; x += 4) {
            uint32_t* at = row + x;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at), LayFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
        }
        const int rest = x1 - x;
        if (rest == 0) return;
        // The last one to three pixels as four, within the row: the lanes outside the span are
        // stored back as they were read.
        const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
        if (x + 4 <= rowWidth_) {
            LayMasked(row + x, _mm_cmpgt_epi32(_mm_set1_epi32(rest), lanes));
            return;
        }
        if (x1 >= 4) {
            LayMasked(row + x1 - 4, _mm_cmpgt_epi32(lanes, _mm_set1_epi32(3 - rest)));
            return;
        }
#endif
        for (; x < x1; ++x) row[x] = Blend(row[x], over_);
    }
#if defined(__SSE2__)
    // Four pixels, a channel to each 16-bit lane, rounded as Blend rounds.
    __m128i LayFour(__m128i pixels) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), inverse_), source_);
        __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), inverse_), source_);
        return _mm_packus_epi16(TimesOneOver255(low), TimesOneOver255(high));
    }
    void LayMasked(uint32_t* at, __m128i mask) const {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i laid = _mm_or_si128(_mm_and_si128(mask, LayFour(pixels)), _mm_andnot_si128(mask, pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), laid);
    }
#endif

    uint32_t pixel_;
    int alpha_;
    int rowWidth_;
    Over over_;
#if defined(__SSE2__)
    __m128i inverse_, source_;
#endif
};

// A colour along a triangle's edge or span: four channels, 0..255 as floats.
struct Channels {
    float v[4];
};

Channels ToChannels(SDL_Color c) {
    return {{static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)}};
}

// An edge from its upper end down. Both triangles sharing an edge evaluate it with these same
// numbers, so they agree exactly on where it runs and what colour it has.
struct Edge {
    float x, y, dx, invDy;
    Channels color{}, dColor{};

    Edge(const SDL_Vertex& top, const SDL_Vertex& bottom)
        : x(top.position.x), y(top.position.y), dx(bottom.position.x - top.position.x),
          invDy(bottom.position.y > top.position.y ? 1.0f / (bottom.position.y - top.position.y) : 0.0f) {
        color = ToChannels(top.color);
        const Channels end = ToChannels(bottom.color);
        for (int k = 0; k < 4; ++k) dColor.v[k] = end.v[k] - color.v[k];
    }
    float T(float centreY) const { return (centreY - y) * invDy; }
    float X(float t) const { return x + dx * t; }
    Channels ColorAt(float t) const {
        Channels c;
        for (int k = 0; k < 4; ++k) c.v[k] = color.v[k] + dColor.v[k] * t;
        return c;
    }
};

Uint8 RoundChannel(float v) { return static_cast<Uint8>(std::clamp(RoundHalfAway(v), 0L, 255L)); }

// Pixels x0..x1-1 of a row whose colour runs linearly from `left` at xLeft to `right` at xRight.
void ShadedSpan(uint32_t* row, int rowWidth, int x0, int x1, float xLeft, float xRight, const Channels& left,
                const Channels& right) {
    bool flat = true;
    for (int k = 0; k < 4; ++k) flat = flat && left.v[k] == right.v[k];
    if (flat || x1 - x0 == 1 || !(xRight - xLeft > 1e-6f)) {
        // One colour for the span: that at its first pixel's centre.
        const float s = flat ? 0.0f : std::clamp((static_cast<float>(x0) + 0.5f - xLeft) / (xRight - xLeft), 0.0f, 1.0f);
        Channels c;
        for (int k = 0; k < 4; ++k) c.v[k] = left.v[k] + (right.v[k] - left.v[k]) * s;
        Ink({RoundChannel(c.v[0]), RoundChannel(c.v[1]), RoundChannel(c.v[2]), RoundChannel(c.v[3])}, rowWidth)
            .Span(row, x0, x1);
        return;
    }
    // 16.16 fixed point from the first pixel's centre to the last's, both clamped, so every value
    // between stays within 0..255.
    const float width = xRight - xLeft;
    const float s0 = std::clamp((static_cast<float>(x0) + 0.5f - xLeft) / width, 0.0f, 1.0f);
    const float s1 = std::clamp((static_cast<float>(x1) - 0.5f - xLeft) / width, 0.0f, 1.0f);
    int32_t value[4], step[4];
    for (int k = 0; k < 4; ++k) {
        const float delta = right.v[k] - left.v[k];
        const float first = std::clamp(left.v[k] + delta * s0, 0.0f, 255.0f);
        const float last = std::clamp(left.v[k] + delta * s1, 0.0f, 255.0f);
        value[k] = static_cast<int32_t>(RoundHalfAway(first * 65536.0f)) + 0x8000;
        step[k] = static_cast<int32_t>(RoundHalfAway((last - first) * 65536.0f / static_cast<float>(x1 - x0 - 1)));
    }
    for (int x = x0; x < x1; ++x) {
        const auto r = static_cast<uint32_t>(value[0] >> 16), g = static_cast<uint32_t>(value[1] >> 16);
        const auto b = static_cast<uint32_t>(value[2] >> 16), a = static_cast<uint32_t>(value[3] >> 16);
        if (a >= 255) {
            row[x] = Opaque(r, g, b);
        } else if (a > 0) {
            row[x] = Blend(row[x], MakeOver(r, g, b, a));
        }
        for (int k = 0; k < 4; ++k) value[k] += step[k];
    }
}

uint32_t Pack(SDL_Color c) { return (uint32_t{c.r} << 24) | (uint32_t{c.g} << 16) | (uint32_t{c.b} << 8) | c.a; }

bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The first pixel whose centre lies past `edge` (to its right, or below it), kept within
// [low, high]; low >= 0. A span from a to b covers the centres in (a, b].
int PixelFrom(float edge, int low, int high) {
    const float lowF = static_cast<float>(low), highF = static_cast<float>(high);
    edge = edge > lowF ? edge : lowF; // NaN too
    edge = edge < highF ? edge : highF;
    return static_cast<int>(edge + 0.5f); // positive, so this is the floor
}

void SortByY(const SDL_Vertex*& a, const SDL_Vertex*& b, const SDL_Vertex*& c) {
    if (b->position.y < a->position.y) std::swap(a, b);
    if (c->position.y < b->position.y) std::swap(b, c);
    if (b->position.y < a->position.y) std::swap(a, b);
}

// (q - p) x (r - p): positive when p, q, r turn clockwise on screen, where y grows downwards.
float Turn(const SDL_FPoint& p, const SDL_FPoint& q, const SDL_FPoint& r) {
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

// Twice the signed area of a triangle whose corners are sorted from the top down.
float SortedArea(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    return Turn(a.position, b.position, c.position);
}

// Whether a triangle of this SortedArea has any pixels to paint (NaN and infinity not).
bool Drawable(float area) { return std::fabs(area) > 1e-6f && std::isfinite(area); }

bool IsImage(const SDL_Surface* image) { return image && image->format && image->format->format == SDL_PIXELFORMAT_ARGB8888; }

void LayImagePixel(uint32_t& dst, uint32_t src, uint32_t alpha) {
    uint32_t a = src >> 24;
    if (alpha != 255) a = (a * alpha + 127) / 255;
    if (a == 0) return;
    if (a == 255) {
        dst = src | 0xFF000000u;
        return;
    }
    dst = Blend(dst, MakeOver((src >> 16) & 0xFFu, (src >> 8) & 0xFFu, src & 0xFFu, a));
}

#if defined(__SSE2__)
// Four pixels as LayImagePixel lays them one by one, to the same bit. Clear and opaque pixels need
// no case of their own: with a = 0 the sums give back what was there, with a = 255 the image's own.
__m128i LayImageFour(__m128i dst, __m128i src, uint32_t alpha) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = _mm_srli_epi32(src, 24); // each pixel's alpha in the low half of its lane
    if (alpha != 255) {
        // (a * alpha + 127) / 255, the quotient as (x * 0x8081) >> 23, which holds for every x below 65536.
        const __m128i x = _mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi32(static_cast<int>(alpha))), _mm_set1_epi32(127));
        a = _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi32(0x8081)), 7);
    }
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16)); // in both halves of each pixel's lane
    const __m128i aLow = _mm_unpacklo_epi32(a, a), aHigh = _mm_unpackhi_epi32(a, a); // one a a channel
    const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i colour = _mm_or_si128(src, _mm_set1_epi32(static_cast<int>(0xFF000000u))); // laid as alpha 255
    auto lay = [&](__m128i d, __m128i c, __m128i weight) {
        const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, weight)), _mm_mullo_epi16(c, weight)), half);
        return TimesOneOver255(t);
    };
    const __m128i low = lay(_mm_unpacklo_epi8(dst, zero), _mm_unpacklo_epi8(colour, zero), aLow);
    const __m128i high = lay(_mm_unpackhi_epi8(dst, zero), _mm_unpackhi_epi8(colour, zero), aHigh);
    return _mm_packus_epi16(low, high);
}
#endif

} // namespace

SoftwareRaster::Line::Line(const SDL_Vertex& top, const SDL_Vertex& bottom)
    : x(top.position.x), y(top.position.y), dx(bottom.position.x - top.position.x),
      invDy(bottom.position.y > top.position.y ? 1.0f / (bottom.position.y - top.position.y) : 0.0f) {}

bool SoftwareRaster::Accepts(const SDL_Surface* surface) {
    const SDL_PixelFormat* f = surface ? surface->format : nullptr;
    return f && f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu &&
           (f->Amask == 0 || f->Amask == 0xFF000000u);
}

bool SoftwareRaster::Begin(SDL_Surface* surface) {
    End();
    if (!Accepts(surface)) return false;
    if (SDL_MUSTLOCK(surface)) {
        if (SDL_LockSurface(surface) != 0) return false;
        locked_ = true;
    }
    surface_ = surface;
    pixels_ = static_cast<uint8_t*>(surface->pixels);
    pitch_ = surface->pitch;
    width_ = surface->w;
    height_ = surface->h;
    held_.assign(static_cast<std::size_t>(std::max(height_, 0)), Held{});
    heldRows_.clear();
    rowsFrom_ = 0;
    rowsTo_ = height_;
    SetClip(nullptr);
    return pixels_ != nullptr;
}

void SoftwareRaster::End() {
    if (locked_) SDL_UnlockSurface(surface_);
    locked_ = false;
    surface_ = nullptr;
    pixels_ = nullptr;
    width_ = height_ = 0;
    clipX0_ = clipY0_ = clipX1_ = clipY1_ = 0;
    rowsFrom_ = rowsTo_ = 0;
}

void SoftwareRaster::SetClip(const SDL_Rect* clip) {
    clipX0_ = 0;
    clipY0_ = rowsFrom_;
    clipX1_ = width_;
    clipY1_ = rowsTo_;
    if (!clip) return;
    clipX0_ = std::clamp(clip->x, 0, width_);
    clipY0_ = std::clamp(clip->y, rowsFrom_, std::max(rowsFrom_, rowsTo_));
    clipX1_ = std::clamp(clip->x + std::max(clip->w, 0), clipX0_, width_);
    clipY1_ = std::clamp(clip->y + std::max(clip->h, 0), clipY0_, std::max(clipY0_, rowsTo_));
}

void SoftwareRaster::SetRows(int from, int to) {
    rowsFrom_ = std::clamp(from, 0, height_);
    rowsTo_ = std::clamp(to, rowsFrom_, height_);
    SetClip(nullptr);
}

void SoftwareRaster::Fill(const SDL_Rect& rect, const SDL_Color& color) {
    if (!pixels_ || color.a == 0) return;
    const int x0 = std::max(rect.x, clipX0_), x1 = std::min(rect.x + rect.w, clipX1_);
    const int y0 = std::max(rect.y, clipY0_), y1 = std::min(rect.y + rect.h, clipY1_);
    const Ink ink(color, width_);
    for (int y = y0; y < y1 && x0 < x1; ++y) ink.Span(Row(y), x0, x1);
}

void SoftwareRaster::Triangles(const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!pixels_ || clipX0_ >= clipX1_ || clipY0_ >= clipY1_) return;
    outlineSize_ = 0;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        const SDL_Vertex &va = vertices[a], &vb = vertices[b], &vc = vertices[c];
        const uint32_t rgba = Pack(va.color);
        if (rgba != Pack(vb.color) || rgba != Pack(vc.color) || va.color.a == 0) {
            PaintOutline(vertices);
            Triangle(va, vb, vc);
            continue;
        }
        const SDL_Vertex *top = &va, *middle = &vb, *bottom = &vc;
        SortByY(top, middle, bottom);
        if (!Drawable(SortedArea(*top, *middle, *bottom))) continue; // nothing to paint, as Triangle finds
        const float turn = Turn(va.position, vb.position, vc.position);
        if (!Drawable(turn)) {
            PaintOutline(vertices);
            Triangle(va, vb, vc);
            continue;
        }
        if (outlineSize_ > 0 && rgba == outlineRgba_ && (turn > 0.0f) == outlineClockwise_ && Grow(vertices, a, b, c)) {
            continue;
        }
        PaintOutline(vertices);
        outline_[0] = {a, 2, 1};
        outline_[1] = {b, 0, 2};
        outline_[2] = {c, 1, 0};
        outlineSize_ = 3;
        outlineLast_ = 2;
        outlineRgba_ = rgba;
        outlineClockwise_ = turn > 0.0f;
    }
    PaintOutline(vertices);
    FlushSpans();
}

bool SoftwareRaster::Grow(const SDL_Vertex* vertices, int a, int b, int c) {
    const int n = outlineSize_;
    if (n >= MaxOutline) return false;
    // A strip's or a fan's next triangle shares an edge with the corner added last: p-l or l-q.
    const Corner& last = outline_[outlineLast_];
    const int l = last.vertex, p = outline_[last.before].vertex, q = outline_[last.after].vertex;
    // Turned so that the corner added last comes first: u and v are the triangle's other two.
    int u, v;
    if (a == l) {
        u = b, v = c;
    } else if (b == l) {
        u = c, v = a;
    } else if (c == l) {
        u = a, v = b;
    } else {
        return false;
    }
    int w, from; // the corner to add, after the corner `from`
    if (u == p || v == p) {
        w = u == p ? v : u;
        from = last.before;
    } else if (u == q || v == q) {
        w = u == q ? v : u;
        from = outlineLast_;
    } else {
        return false;
    }
    if (w == l || w == p || w == q) return false;
    // Every corner must still turn the same way.
    const float sign = outlineClockwise_ ? 1.0f : -1.0f;
    const int to = outline_[from].after;
    const SDL_FPoint& pw = vertices[w].position;
    const SDL_FPoint& pFrom = vertices[outline_[from].vertex].position;
    const SDL_FPoint& pTo = vertices[outline_[to].vertex].position;
    const SDL_FPoint& pBefore = vertices[outline_[outline_[from].before].vertex].position;
    const SDL_FPoint& pAfter = vertices[outline_[outline_[to].after].vertex].position;
    if (!(Turn(pFrom, pw, pTo) * sign > 0.0f && Turn(pBefore, pFrom, pw) * sign > 0.0f &&
          Turn(pw, pTo, pAfter) * sign > 0.0f)) {
        return false;
    }
    outline_[n] = {w, from, to};
    outline_[from].after = n;
    outline_[to].before = n;
    outlineSize_ = n + 1;
    outlineLast_ = n;
    return true;
}

void SoftwareRaster::PaintOutline(const SDL_Vertex* vertices) {
    const int n = outlineSize_;
    outlineSize_ = 0;
    if (n == 0) return;
    if (n == 3) {
        Triangle(vertices[outline_[0].vertex], vertices[outline_[1].vertex], vertices[outline_[2].vertex]);
        return;
    }
    // Convex, so each row meets it in one span between a chain of edges going round one way from
    // its top corner and one going round the other way. That span is what the triangles' spans
    // add up to, as each edge is the same line the triangle along it would use; but each row is
    // visited once, not once for every thin triangle across it.
    int round[MaxOutline], rows[MaxOutline]; // the corners' vertices in order round it, and their rows
    int top = 0, bottom = 0;
    for (int k = 0, corner = 0; k < n; ++k, corner = outline_[corner].after) {
        round[k] = outline_[corner].vertex;
        const float y = vertices[round[k]].position.y;
        rows[k] = PixelFrom(y, clipY0_, clipY1_);
        if (y < vertices[round[top]].position.y) top = k;
        if (y > vertices[round[bottom]].position.y) bottom = k;
    }
    const int end = rows[bottom];
    int forward = top, backward = top; // where the two chains' current edges start
    auto after = [n](int k) { return k + 1 == n ? 0 : k + 1; };
    auto before = [n](int k) { return k == 0 ? n - 1 : k - 1; };
    // Going round clockwise on screen from the top, the chain runs down the right-hand side.
    const bool forwardOnRight = outlineClockwise_;
    for (int row = rows[top]; row < end;) {
        while (forward != bottom && rows[after(forward)] <= row) forward = after(forward);
        while (backward != bottom && rows[before(backward)] <= row) backward = before(backward);
        if (forward == bottom || backward == bottom) break;
        const int bandEnd = std::min(rows[after(forward)], rows[before(backward)]);
        const Line one(vertices[round[forward]], vertices[round[after(forward)]]);
        const Line other(vertices[round[backward]], vertices[round[before(backward)]]);
        HoldRows(row, bandEnd, forwardOnRight ? other : one, forwardOnRight ? one : other, outlineRgba_);
        row = bandEnd;
    }
}

void SoftwareRaster::ReplaceHeld(int y, const Held& next) {
    Held& held = held_[static_cast<std::size_t>(y)];
    if (held.x0 < held.x1) {
        PaintHeld(y, held);
    } else {
        heldRows_.push_back(y);
    }
    held = next;
}

void SoftwareRaster::PaintHeld(int y, const Held& held) {
    const auto channel = [&held](int shift) { return static_cast<Uint8>(held.rgba >> shift); };
    if (channel(0) == 255) {
        FillOpaque(Row(y), held.x0, held.x1, Opaque(channel(24), channel(16), channel(8)));
        return;
    }
    // Held spans mostly come one colour after another: the last colour's ink is kept.
    thread_local std::optional<Ink> ink;
    thread_local uint32_t inkColor = 0;
    thread_local int inkWidth = -1;
    if (!ink || inkColor != held.rgba || inkWidth != width_) {
        ink.emplace(SDL_Color{channel(24), channel(16), channel(8), channel(0)}, width_);
        inkColor = held.rgba;
        inkWidth = width_;
    }
    ink->Span(Row(y), held.x0, held.x1);
}

void SoftwareRaster::FlushRow(int y) {
    Held& held = held_[static_cast<std::size_t>(y)];
    if (held.x0 < held.x1) PaintHeld(y, held);
    held.x0 = held.x1 = 0;
}

void SoftwareRaster::FlushSpans() {
    for (const int y : heldRows_) FlushRow(y);
    heldRows_.clear();
}

void SoftwareRaster::Triangle(const SDL_Vertex& v0, const SDL_Vertex& v1, const SDL_Vertex& v2) {
    const SDL_Vertex *a = &v0, *b = &v1, *c = &v2;
    SortByY(a, b, c);
    const float ax = a->position.x, ay = a->position.y, bx = b->position.x, by = b->position.y;
    const float cx = c->position.x, cy = c->position.y;
    // Off the drawable area (NaN fails these tests too).
    const float minX = std::min(ax, std::min(bx, cx)), maxX = std::max(ax, std::max(bx, cx));
    if (!(cy + 0.5f > static_cast<float>(clipY0_) && ay - 0.5f < static_cast<float>(clipY1_) &&
          maxX + 0.5f > static_cast<float>(clipX0_) && minX - 0.5f < static_cast<float>(clipX1_))) {
        return;
    }
    const float area = SortedArea(*a, *b, *c);
    if (!Drawable(area)) return;

    const int yStart = PixelFrom(ay, clipY0_, clipY1_), yEnd = PixelFrom(cy, clipY0_, clipY1_);
    if (yStart >= yEnd) return;
    const int yMiddle = PixelFrom(by, yStart, yEnd);
    // The long edge a-c stays on one side, the left one when the middle corner lies right of it.
    const bool fullOnLeft = area > 0.0f;
    if (SameColor(a->color, b->color) && SameColor(b->color, c->color)) {
        if (a->color.a == 0) return;
        const Line full(*a, *c), upper(*a, *b), lower(*b, *c);
        const Line& upperLeft = fullOnLeft ? full : upper;
        const Line& upperRight = fullOnLeft ? upper : full;
        const Line& lowerLeft = fullOnLeft ? full : lower;
        const Line& lowerRight = fullOnLeft ? lower : full;
        const uint32_t rgba = Pack(a->color);
        HoldRows(yStart, yMiddle, upperLeft, upperRight, rgba);
        HoldRows(yMiddle, yEnd, lowerLeft, lowerRight, rgba);
        return;
    }

    // Rows down to the middle corner, then below it.
    const Edge full(*a, *c), upper(*a, *b), lower(*b, *c);
    auto rows = [&](int from, int to, const Edge& side) {
        const Edge& left = fullOnLeft ? full : side;
        const Edge& right = fullOnLeft ? side : full;
        for (int y = from; y < to; ++y) {
            const float centreY = static_cast<float>(y) + 0.5f;
            const float tLeft = left.T(centreY), tRight = right.T(centreY);
            const float xLeft = left.X(tLeft), xRight = right.X(tRight);
            const int x0 = PixelFrom(xLeft, clipX0_, clipX1_), x1 = PixelFrom(xRight, clipX0_, clipX1_);
            if (x0 >= x1) continue;
            FlushRow(y);
            ShadedSpan(Row(y), width_, x0, x1, xLeft, xRight, left.ColorAt(tLeft), right.ColorAt(tRight));
        }
    };
    rows(yStart, yMiddle, upper);
    rows(yMiddle, yEnd, lower);
}

void SoftwareRaster::VerticalGradient(float left, float top, float right, float bottom, const SDL_Color& topColor,
                                      const SDL_Color& bottomColor) {
    const SDL_Vertex corners[4] = {{{left, top}, topColor, {0.0f, 0.0f}},
                                   {{right, top}, topColor, {0.0f, 0.0f}},
                                   {{right, bottom}, bottomColor, {0.0f, 0.0f}},
                                   {{left, bottom}, bottomColor, {0.0f, 0.0f}}};
    // Row by row only where the two triangles are the shaded ones Triangle paints with every
    // corner sorted as given; a rectangle of one colour or a turned one goes the triangles' way.
    if (!(left < right && top < bottom) || SameColor(topColor, bottomColor)) {
        static constexpr int quad[6] = {0, 1, 2, 0, 2, 3};
        Triangles(corners, 4, quad, 6);
        return;
    }
    if (!pixels_ || clipX0_ >= clipX1_ || clipY0_ >= clipY1_) return;
    if (!(bottom + 0.5f > static_cast<float>(clipY0_) && top - 0.5f < static_cast<float>(clipY1_) &&
          right + 0.5f > static_cast<float>(clipX0_) && left - 0.5f < static_cast<float>(clipX1_))) {
        return;
    }
    if (!Drawable(SortedArea(corners[0], corners[1], corners[2]))) return;
    const int yStart = PixelFrom(top, clipY0_, clipY1_), yEnd = PixelFrom(bottom, clipY0_, clipY1_);
    // Both triangles' edges give each row the colour of the edge from the top left to the bottom
    // right, and meet on that diagonal: one span a row, as long as the diagonal lies within it.
    const Edge diagonal(corners[0], corners[2]);
    const int x0 = PixelFrom(left, clipX0_, clipX1_), x1 = PixelFrom(right, clipX0_, clipX1_);
    for (int y = yStart; y < yEnd; ++y) {
        const float t = diagonal.T(static_cast<float>(y) + 0.5f);
        const int split = PixelFrom(diagonal.X(t), clipX0_, clipX1_);
        const Channels c = diagonal.ColorAt(t);
        const Ink ink({RoundChannel(c.v[0]), RoundChannel(c.v[1]), RoundChannel(c.v[2]), RoundChannel(c.v[3])}, width_);
        uint32_t* row = Row(y);
        if (x0 <= split && split <= x1) {
            ink.Span(row, x0, x1);
            continue;
        }
        if (split < x1) ink.Span(row, split, x1);
        if (x0 < split) ink.Span(row, x0, split);
    }
}

void SoftwareRaster::HoldRows(int from, int to, const Line& leftLine, const Line& rightLine, uint32_t rgba) {
    // Locals, so that the stores into the held spans do not make the compiler read them again.
    const Line left = leftLine, right = rightLine;
    const int clipX0 = clipX0_, clipX1 = clipX1_;
    const bool opaque = (rgba & 0xFFu) == 255;
    Held* const held = held_.data();
    for (int y = from; y < to; ++y) {
        const float centreY = static_cast<float>(y) + 0.5f;
        const int x0 = PixelFrom(left.X(centreY), clipX0, clipX1), x1 = PixelFrom(right.X(centreY), clipX0, clipX1);
        if (x0 >= x1) continue;
        // Opaque spans of one colour that touch or overlap become one, as the order of such fills
        // makes no difference; translucent ones only when they meet end to end, since a pixel laid
        // over twice comes out darker.
        Held& h = held[y];
        if (h.x0 < h.x1 && h.rgba == rgba && ((opaque && x0 <= h.x1 && h.x0 <= x1) || x0 == h.x1 || x1 == h.x0)) {
            h.x0 = std::min(h.x0, x0);
            h.x1 = std::max(h.x1, x1);
            continue;
        }
        ReplaceHeld(y, {x0, x1, rgba});
    }
}

void SoftwareRaster::Region(const SDL_Vertex* vertices, int vertexCount, const int* edges, int edgeCount,
                            const SDL_Color& color) {
    if (!pixels_ || color.a == 0 || clipX0_ >= clipX1_ || clipY0_ >= clipY1_) return;
    regionEdges_.clear();
    for (int i = 0; i + 1 < edgeCount; i += 2) {
        const int a = edges[i], b = edges[i + 1];
        if (a < 0 || b < 0 || a >= vertexCount || b >= vertexCount) continue;
        const SDL_Vertex *top = &vertices[a], *bottom = &vertices[b];
        int winding = 1;
        if (bottom->position.y < top->position.y) {
            std::swap(top, bottom);
            winding = -1;
        }
        // Off the drawable area, as Triangle finds (NaN too).
        if (!(std::isfinite(top->position.x) && std::isfinite(bottom->position.x))) continue;
        const int from = PixelFrom(top->position.y, clipY0_, clipY1_), to = PixelFrom(bottom->position.y, clipY0_, clipY1_);
        if (from < to) regionEdges_.push_back({Line(*top, *bottom), from, to, winding});
    }
    std::sort(regionEdges_.begin(), regionEdges_.end(), [](const RegionEdge& p, const RegionEdge& q) { return p.from < q.from; });
    // Each row of the region is crossed by one band's edges, whose spans do not overlap but where
    // the winding goes past one: its pixels are painted as they are found, each as often as it is
    // wound round.
    const Ink ink(color, width_);
    const auto paint = [&](int y, int x0, int x1) { ink.Span(Row(y), x0, x1); };
    const bool opaque = color.a == 255;
    activeEdges_.clear();
    std::size_t next = 0;
    for (int y = 0; next < regionEdges_.size() || !activeEdges_.empty();) {
        if (activeEdges_.empty()) y = std::max(y, regionEdges_[next].from);
        while (next < regionEdges_.size() && regionEdges_[next].from <= y) activeEdges_.push_back(static_cast<int>(next++));
        // The rows until an edge starts or ends cross the same edges.
        int end = next < regionEdges_.size() ? regionEdges_[next].from : clipY1_;
        for (const int e : activeEdges_) end = std::min(end, regionEdges_[static_cast<std::size_t>(e)].to);
        RegionBand(y, end, opaque, paint);
        y = end;
        std::erase_if(activeEdges_, [&](int e) { return regionEdges_[static_cast<std::size_t>(e)].to <= y; });
    }
}

void SoftwareRaster::OrderCrossings(float centreY) {
    crossings_.clear();
    for (const int e : activeEdges_) {
        const RegionEdge& edge = regionEdges_[static_cast<std::size_t>(e)];
        const Crossing crossing{edge.line.X(centreY), edge.winding, e};
        std::size_t k = crossings_.size();
        crossings_.push_back(crossing);
        for (; k > 0 && crossings_[k - 1].x > crossing.x; --k) crossings_[k] = crossings_[k - 1];
        crossings_[k] = crossing;
    }
}

template <class Paint>
void SoftwareRaster::RegionBand(int from, int to, bool opaque, const Paint& paint) {
    if (activeEdges_.size() < 2 || from >= to) return;
    const int clipX0 = clipX0_, clipX1 = clipX1_;
    const auto rows = [&](const Line& left, const Line& right) {
        for (int y = from; y < to; ++y) {
            const float centreY = static_cast<float>(y) + 0.5f;
            const int x0 = PixelFrom(left.X(centreY), clipX0, clipX1), x1 = PixelFrom(right.X(centreY), clipX0, clipX1);
            if (x0 < x1) paint(y, x0, x1);
        }
    };
    auto line = [this](const Crossing& c) -> const Line& { return regionEdges_[static_cast<std::size_t>(c.edge)].line; };
    if (activeEdges_.size() == 2) {
        // Two edges of triangles turning one way bound one span that they never cross.
        const Line& one = regionEdges_[static_cast<std::size_t>(activeEdges_[0])].line;
        const Line& other = regionEdges_[static_cast<std::size_t>(activeEdges_[1])].line;
        const float middle = static_cast<float>(from + (to - from) / 2) + 0.5f;
        const bool oneOnLeft = one.X(middle) <= other.X(middle);
        rows(oneOnLeft ? one : other, oneOnLeft ? other : one);
        return;
    }
    // Edges of triangles that all turn one way cross only where the winding goes past one, so
    // mostly their order along the band's middle row holds all the way; then each span's two
    // edges are those its triangles' spans end on, and the band is held as a triangle's rows are.
    OrderCrossings(static_cast<float>(from + (to - from) / 2) + 0.5f);
    bool ordered = true;
    for (std::size_t k = 0; k + 1 < crossings_.size() && ordered && to - from > 1; ++k) {
        for (const int row : {from, to - 1}) {
            const float centreY = static_cast<float>(row) + 0.5f;
            ordered = ordered && line(crossings_[k]).X(centreY) <= line(crossings_[k + 1]).X(centreY);
        }
    }
    if (ordered) {
        // Each level of winding is laid once: the pixels wound round twice get a second span.
        for (int level = 1;; ++level) {
            int winding = 0;
            const Crossing* start = nullptr;
            for (const Crossing& c : crossings_) {
                const bool inside = std::abs(winding) >= level;
                winding += c.winding;
                if (inside == (std::abs(winding) >= level)) continue;
                if (!inside) {
                    start = &c;
                } else {
                    rows(line(*start), line(c));
                }
            }
            if (opaque || !start) return;
        }
    }
    for (int y = from; y < to; ++y) {
        OrderCrossings(static_cast<float>(y) + 0.5f);
        for (int level = 1;; ++level) {
            int winding = 0, start = 0;
            bool any = false;
            for (const Crossing& c : crossings_) {
                const bool inside = std::abs(winding) >= level;
                winding += c.winding;
                if (inside == (std::abs(winding) >= level)) continue;
                const int x = PixelFrom(c.x, clipX0, clipX1);
                any = true;
                if (!inside) {
                    start = x;
                } else if (start < x) {
                    paint(y, start, x);
                }
            }
            if (opaque || !any) break;
        }
    }
}

void SoftwareRaster::Stamp(const StampSpan* spans, std::size_t count, int x, int y, const SDL_Color& color) {
    // Spans go row by row from the top, so a stamp wholly above or below the drawable rows (the
    // other band's) is left at once.
    if (!pixels_ || color.a == 0 || count == 0 || y + spans[count - 1].dy < clipY0_ || y + spans[0].dy >= clipY1_) return;
    const Ink ink(color, width_);
    for (std::size_t i = 0; i < count; ++i) {
        const StampSpan& span = spans[i];
        const int row = y + span.dy;
        if (row < clipY0_ || row >= clipY1_) continue;
        const int x0 = std::max(x + span.x0, clipX0_), x1 = std::min(x + span.x1, clipX1_);
        if (x0 < x1) ink.Span(Row(row), x0, x1);
    }
}

void SoftwareRaster::Image(const SDL_Surface* image, int x, int y, uint8_t alpha) {
    if (!pixels_ || !IsImage(image) || alpha == 0) return;
    const int x0 = std::max(x, clipX0_), x1 = std::min(x + image->w, clipX1_);
    const int y0 = std::max(y, clipY0_), y1 = std::min(y + image->h, clipY1_);
    const auto* source = static_cast<const uint8_t*>(image->pixels);
    for (int row = y0; row < y1 && x0 < x1; ++row) {
        const auto* from = reinterpret_cast<const uint32_t*>(source + static_cast<std::ptrdiff_t>(row - y) * image->pitch);
        uint32_t* to = Row(row);
        int col = x0;
#if defined(__SSE2__)
        // Text is mostly clear space around its letters: four clear pixels at a time are skipped.
        const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; col + 4 <= x1; col += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + (col - x)));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, alphaBytes), _mm_setzero_si128())) == 0xFFFF) continue;
            auto* at = reinterpret_cast<__m128i*>(to + col);
            _mm_storeu_si128(at, LayImageFour(_mm_loadu_si128(at), four, alpha));
        }
#endif
        for (; col < x1; ++col) LayImagePixel(to[col], from[col - x], alpha);
    }
}

void SoftwareRaster::ImageTurned(const SDL_Surface* image, const SDL_FRect& target, float degrees,
                                 const SDL_FPoint& pivot, uint8_t alpha) {
    if (!pixels_ || !IsImage(image) || alpha == 0 || !(target.w > 0.0f && target.h > 0.0f)) return;
    const float radians = degrees * 3.14159265358979f / 180.0f;
    const float cosA = std::cos(radians), sinA = std::sin(radians);
    // Counter-clockwise on screen, where y grows downwards.
    auto turn = [&](float px, float py) {
        const float dx = px - pivot.x, dy = py - pivot.y;
        return SDL_FPoint{pivot.x + dx * cosA + dy * sinA, pivot.y - dx * sinA + dy * cosA};
    };
    const SDL_FPoint corners[4] = {turn(target.x, target.y), turn(target.x + target.w, target.y),
                                   turn(target.x + target.w, target.y + target.h), turn(target.x, target.y + target.h)};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const SDL_FPoint& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int x0 = PixelFrom(minX, clipX0_, clipX1_), x1 = PixelFrom(maxX, clipX0_, clipX1_);
    const int y0 = PixelFrom(minY, clipY0_, clipY1_), y1 = PixelFrom(maxY, clipY0_, clipY1_);
    const float scaleX = static_cast<float>(image->w) / target.w, scaleY = static_cast<float>(image->h) / target.h;
    const auto* source = static_cast<const uint8_t*>(image->pixels);
    for (int y = y0; y < y1; ++y) {
        uint32_t* to = Row(y);
        for (int x = x0; x < x1; ++x) {
            // Back from the screen into the unturned target rectangle.
            const float dx = static_cast<float>(x) + 0.5f - pivot.x, dy = static_cast<float>(y) + 0.5f - pivot.y;
            const float u = (pivot.x + dx * cosA - dy * sinA - target.x) * scaleX;
            const float v = (pivot.y + dx * sinA + dy * cosA - target.y) * scaleY;
            if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(image->w) && v < static_cast<float>(image->h))) continue;
            const auto* from = reinterpret_cast<const uint32_t*>(source + static_cast<std::ptrdiff_t>(v) * image->pitch);
            LayImagePixel(to[x], from[static_cast<int>(u)], alpha);
        }
    }
}

} // namespace engine
