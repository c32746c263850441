// 16-bit image filters: the kernels, the per-pixel filters and the edge overlays.
#include "material/e_imagefilters.h"

#include <cmath>
#include <cstring>

#include "memory/e_heap.h"

namespace {

// Weights run row by row from the top left neighbour and are applied unflipped: weights[3 * ky +
// kx] multiplies the pixel at that offset.
struct Kernel {
    s32 weights[9];
};

// Per type; the overlays (5, 6) take two kernels, the others none.
constexpr Kernel kKernels[kFilterTypeCount] = {
    {{0, -2, 0, -2, 11, -2, 0, -2, 0}},
    {{-1, -1, -1, -1, 9, -1, -1, -1, -1}},
    {{1, 2, 1, 2, 4, 2, 1, 2, 1}},
    {{-1, 0, -1, 0, 4, 0, -1, 0, -1}},
    {{2, 0, 0, 0, -1, 0, 0, 0, -1}},
    {{1, 1, 1, 0, 0, 0, -1, -1, -1}},
    {{-1, -2, -1, 0, 0, 0, 1, 2, 1}},
    {{-1, -1, 1, -1, 8, 1, -1, -1, 1}},
    {{}},
    {{1, 1, 1, 1, -8, 1, 1, 1, 1}},
    {{}}, {{}}, {{}}, {{}},
    {{-1, -1, 1, -1, 0, 1, -1, -1, 1}},
};
constexpr Kernel kSecondKernels[2] = {
    {{1, 0, -1, 1, 0, -1, 1, 0, -1}},      // type 5
    {{-1, 0, 1, -2, 0, 2, -1, 0, 1}},      // type 6
};

// The bit above the three colour fields. Pack555 leaves it clear, so code that wants it set must
// add it.
constexpr u16 kOpaque = 0x8000;

u32 R(u16 p) { return (p >> 10) & 31u; }
u32 G(u16 p) { return (p >> 5) & 31u; }
u32 B(u16 p) { return p & 31u; }
// Each field must already be 0 to 31, since a larger value would spill into its neighbour. Fields
// 1, 2, 3 give 1024 + 64 + 3 = 1091.
u16 Pack555(u32 r, u32 g, u32 b) { return u16(r << 10 | g << 5 | b); }

s32 Clamp31(s32 v) { return v < 0 ? 0 : v > 31 ? 31 : v; }

// May return null. GiveBuffer accepts null, so callers can release whatever they got.
u16* TakeBuffer(u32 width, u32 height)
{
    return static_cast<u16*>(EHeap::GetVMHeap()->Alloc(width * height * 2));
}

void GiveBuffer(u16* buffer)
{
    if (buffer)
        EHeap::GetVMHeap()->Free(buffer);
}

// These types are a single convolution divided by the kernel's own sum. Types 4 to 6 also have
// kernels, but use a divisor of 1 and need extra passes.
bool IsConvolution(u32 type)
{
    return type == 0 || type == 1 || type == 2 || type == 3 || type == 7 || type == 9 || type == 14;
}

// Type 4: the grey of every pixel, then the type's kernel.
bool GreyConvolution(const u16* s, u16* d, u32 w, u32 h, const EFilterParams& params)
{
    u16* grey = TakeBuffer(w, h);
    if (!grey)
        return false;
    for (u32 i = 0; i < w * h; ++i) {
        // A plain average with equal weights, rounded down: 31, 10 and 4 give 15.
        const u32 g = (R(s[i]) + G(s[i]) + B(s[i])) / 3;
        grey[i] = Pack555(g, g, g);
    }
    Convolve3x3(grey, d, w, h, kKernels[kFilterGreyConvolution].weights, 1, params.bias);
    GiveBuffer(grey);
    return true;
}

// Types 5 and 6: the positive responses of the two directions, their magnitude, then the overlay.
bool EdgeOverlay(u32 type, const u16* s, u16* d, u32 w, u32 h, const EFilterParams& params)
{
    u16* gx = TakeBuffer(w, h);
    u16* gy = TakeBuffer(w, h);
    if (!gx || !gy) {
        GiveBuffer(gx);
        GiveBuffer(gy);
        return false;
    }
    Convolve3x3(s, gx, w, h, kKernels[type].weights, 1, params.bias);
    Convolve3x3(s, gy, w, h, kSecondKernels[type - kFilterPrewittOverlay].weights, 1, params.bias);
    // From here `d` holds the edge image, and the overlay step then replaces it in place with the
    // blended picture.
    GradientMagnitude(d, gx, gy, w * h);
    GiveBuffer(gx);
    GiveBuffer(gy);
    // The device version writes to `d` only once it has succeeded, so after a failure the edge
    // image is still whole for the processor version.
    if (!gCompositeEdgesOnDevice || !CompositeEdgeImageOnDevice(d, s, w, h, params.blendTerms, params.blendFactor))
        CompositeEdgeImage(d, s, w, h, params.blendTerms, params.blendFactor);
    return true;
}

// Draws the line colour where a pixel differs from its right or lower neighbour, and 0 elsewhere.
// The threshold is compared with a squared distance: differences of 3 in red and 1 in green count
// as 10. A threshold of 0 or less marks every pixel that has both neighbours.
void Outline(const u16* s, u16* d, u32 w, u32 h, const EFilterParams& params)
{
    const s32 threshold = params.value;
    // Each bias byte is one 5-bit field of the line colour.
    const u16 line = Pack555(u32(params.bias[2]) & 31u, u32(params.bias[1]) & 31u, u32(params.bias[0]) & 31u);
    auto distance = [](u16 a, u16 b) {
        const s32 dr = s32(R(a)) - s32(R(b)), dg = s32(G(a)) - s32(G(b)), db = s32(B(a)) - s32(B(b));
        return dr * dr + dg * dg + db * db;
    };
    for (u32 y = 0; y + 1 < h; ++y)
        for (u32 x = 0; x + 1 < w; ++x) {
            const u16 p = s[y * w + x];
            const bool flat = distance(p, s[y * w + x + 1]) < threshold && distance(p, s[(y + 1) * w + x]) < threshold;
            d[y * w + x] = flat ? 0 : line;
        }
    // The last row and column have no right or lower neighbour: they keep the picture.
    for (u32 x = 0; x < w; ++x)
        d[(h - 1) * w + x] = s[(h - 1) * w + x];
    for (u32 y = 0; y < h; ++y)
        d[y * w + w - 1] = s[y * w + w - 1];
}

void Posterize(const u16* s, u16* d, u32 count, s32 mode)
{
    for (u32 i = 0; i < count; ++i) {
        const u16 p = s[i];
        switch (mode) {
        // Keeps the top two bits of each field and sets the low bits to 3, giving the levels 3,
        // 11, 19 and 27. A field of 13 becomes 8 + 3 = 11.
        case 4: d[i] = u16((p & 0x6318) | 0x0C63); break;
        // Keeps only the top bit of each field and fills in 7, giving the levels 7 and 23.
        case 2: d[i] = u16((p & 0x4210) | 0x1CE7); break;
        case 3: {
            auto level = [](u32 c) -> u32 { return c <= 10 ? 5 : c <= 21 ? 15 : 25; };
            d[i] = Pack555(level(R(p)), level(G(p)), level(B(p)));
            break;
        }
        default: d[i] = p; break;       // no such mode: the picture passes unchanged
        }
    }
}

// Each field is tested by itself, so one pixel can be partly inverted. With a threshold of 16 and
// `above` set, 20 becomes 11 and 10 stays; with it clear, 20 stays and 10 becomes 21.
void Invert(const u16* s, u16* d, u32 count, s32 threshold, bool above)
{
    auto field = [&](u32 c) -> u32 { return (above ? s32(c) >= threshold : s32(c) < threshold) ? 31 - c : c; };
    for (u32 i = 0; i < count; ++i)
        d[i] = Pack555(field(R(s[i])), field(G(s[i])), field(B(s[i])));
}

// Maps 0..1 to 0..31 with rounding, so 0.5 gives 16. Values outside the range are clamped, which
// lets the value scale exceed 1.
u32 ToField(f32 x)
{
    const s32 v = s32(x * 31.0f + 0.5f);
    return v > 31 ? 31u : v < 0 ? 0u : u32(v);
}

// Converts to hue, saturation and value, adjusts them and converts back. Hue is counted in sixths
// of the circle with blue at 0, green at 2 and red at 4, and both halves must keep that order.
// Pure red has hue 4; a shift of 120 adds 2, which wraps to 0 and yields pure blue.
u16 HsvPixel(u16 pixel, const EFilterParams& params)
{
    const f32 b = f32(B(pixel)) / 31.0f, g = f32(G(pixel)) / 31.0f, r = f32(R(pixel)) / 31.0f;
    // Ranked in the order B, G, R; of equal values the later one counts as the larger.
    const f32 values[3] = {b, g, r};
    u32 largest = 0, smallest = 0;
    for (u32 k = 1; k < 3; ++k) {
        if (values[k] >= values[largest])
            largest = k;
        if (values[k] < values[smallest])
            smallest = k;
    }
    const f32 maxValue = values[largest], minValue = values[smallest];
    f32 v = maxValue;
    // Greys have no hue, and the divisions by delta below would divide by zero. Black also ends
    // here, so v is above zero when the saturation is computed. Only the value scale affects a
    // grey.
    if (minValue == maxValue) {
        v *= params.valueScale;
        if (v <= 0.0f)
            return 0;
        const u32 c = ToField(v);
        return Pack555(c, c, c);
    }
    const f32 delta = maxValue - minValue;
    f32 s = delta / v;
    f32 hue;
    if (largest == 0)
        hue = (g - r) / delta;
    else if (largest == 1)
        hue = (r - b) / delta + 2.0f;
    else
        hue = (b - g) / delta + 4.0f;
    hue += params.hueShift / 60.0f;
    // Brings hue into 0 up to but not including 6, so the sector is 0 to 5. The order matters:
    // adding 6 to a tiny negative hue can round to exactly 6, which the second loop then turns
    // into 0.
    while (hue < 0.0f)
        hue += 6.0f;
    while (hue >= 6.0f)
        hue -= 6.0f;
    s *= params.saturationScale;
    if (s > 1.0f)
        s = 1.0f;
    v *= params.valueScale;
    const s32 sector = s32(hue);
    const f32 f = hue - f32(sector);
    const f32 p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    f32 ob, og, orr;
    switch (sector) {
    case 0: ob = v, og = t, orr = p; break;
    case 1: ob = q, og = v, orr = p; break;
    case 2: ob = p, og = v, orr = t; break;
    case 3: ob = p, og = q, orr = v; break;
    case 4: ob = t, og = p, orr = v; break;
    default: ob = v, og = p, orr = q; break;
    }
    return Pack555(ToField(orr), ToField(og), ToField(ob));
}

} // namespace

// Dividing by the sum keeps a flat area at its brightness. Kernels that sum to 0 get 1 instead, so
// a flat area gives 0 and only the bias remains.
s32 KernelDivisor(const s32* weights, u32 count)
{
    s32 sum = 0;
    for (u32 i = 0; i < count; ++i)
        sum += weights[i];
    return sum == 0 ? 1 : sum;
}

// The buffers must not overlap, because neighbours are read from `s` after earlier pixels have
// been written to `d`. Both sides must be at least 3; RunImageFilter checks this for its callers.
void Convolve3x3(const u16* s, u16* d, u32 w, u32 h, const s32* k, s32 divisor, const s8* bias)
{
    if (divisor == 0)
        divisor = 1;
    for (u32 y = 1; y + 1 < h; ++y)
        for (u32 x = 1; x + 1 < w; ++x) {
            s32 sums[3] = {};      // B, G, R
            for (u32 ky = 0; ky < 3; ++ky)
                for (u32 kx = 0; kx < 3; ++kx) {
                    const u16 p = s[(y - 1 + ky) * w + (x - 1 + kx)];
                    const s32 weight = k[3 * ky + kx];
                    sums[0] += weight * s32(B(p));
                    sums[1] += weight * s32(G(p));
                    sums[2] += weight * s32(R(p));
                }
            u32 fields[3];
            // The division truncates toward zero, and the bias is added after it, so it is in
            // field units and ordered B, G, R. With the type 0 kernel and no bias, a 12 among
            // neighbours of 10 gives (132 - 80) / 3 = 17.
            for (u32 f = 0; f < 3; ++f)
                fields[f] = u32(Clamp31(sums[f] / divisor + bias[f]));
            d[y * w + x] = Pack555(fields[2], fields[1], fields[0]);
        }
    // The outer pixels lack a full neighbourhood. The first and last rows keep the source picture,
    // while the side columns repeat the filtered pixel next to them and so must be filled after
    // the main loop.
    std::memcpy(d, s, w * 2);
    std::memcpy(d + (h - 1) * w, s + (h - 1) * w, w * 2);
    for (u32 y = 1; y + 1 < h; ++y) {
        d[y * w] = d[y * w + 1];
        d[y * w + w - 1] = d[y * w + w - 2];
    }
}

// Works per colour field: 3 and 4 give 5, while 31 and 31 give 44, which is limited to 31.
void GradientMagnitude(u16* d, const u16* gx, const u16* gy, u32 count)
{
    auto magnitude = [](u32 a, u32 b) -> u32 {
        const u32 m = u32(std::sqrt(f32(a * a + b * b)) + 0.5f);
        return m > 31 ? 31 : m;
    };
    for (u32 i = 0; i < count; ++i)
        d[i] = u16(kOpaque | Pack555(magnitude(R(gx[i]), R(gy[i])), magnitude(G(gx[i]), G(gy[i])),
                                     magnitude(B(gx[i]), B(gy[i]))));
}

// Computes (terms[0] - terms[1]) * scale + terms[3] for each field and overwrites `edges` with the
// result. With terms 0, 1, 2, 1 and a factor of 127.5, an edge field of 20 over a picture field of
// 10 gives (20 - 10) * 0.5 + 10 = 15.
void CompositeEdgeImage(u16* edges, const u16* picture, u32 w, u32 h, const u8* terms, f32 factor)
{
    // The edge image is the blend's source, the picture its destination; both are opaque, so either alpha
    // term is 1.
    const f64 scale = terms[2] == 2 ? f64(factor) / 255.0 : 1.0;
    // 0 selects the edge field, 1 the picture field, and any other value contributes nothing.
    auto term = [](u8 which, u32 source, u32 destination) -> s32 {
        return which == 0 ? s32(source) : which == 1 ? s32(destination) : 0;
    };
    for (u32 i = 0; i < w * h; ++i) {
        const u16 e = edges[i], p = picture[i];
        const u32 src[3] = {R(e), G(e), B(e)};
        const u32 dst[3] = {R(p), G(p), B(p)};
        u32 out[3];
        for (u32 f = 0; f < 3; ++f) {
            const f64 blended = f64(term(terms[0], src[f], dst[f]) - term(terms[1], src[f], dst[f])) * scale +
                                f64(term(terms[3], src[f], dst[f]));
            out[f] = u32(Clamp31(s32(blended)));
        }
        edges[i] = u16(kOpaque | Pack555(out[0], out[1], out[2]));
    }
}

// `s` and `d` must be separate buffers. False means the picture is too small, the type has no
// filter or a working buffer could not be allocated; ApplyFilterChain then abandons the whole
// chain.
bool RunImageFilter(u32 type, const u16* s, u16* d, u32 w, u32 h, const EFilterParams& params)
{
    if (w < 3 || h < 3)
        return false;
    if (IsConvolution(type)) {
        const s32* kernel = kKernels[type].weights;
        Convolve3x3(s, d, w, h, kernel, KernelDivisor(kernel, 9), params.bias);
        return true;
    }
    switch (type) {
    case kFilterGreyConvolution: return GreyConvolution(s, d, w, h, params);
    case kFilterPrewittOverlay:
    case kFilterSobelOverlay: return EdgeOverlay(type, s, d, w, h, params);
    case kFilterOutline: Outline(s, d, w, h, params); return true;
    case kFilterPosterize: Posterize(s, d, w * h, params.value); return true;
    case kFilterInvertAbove:
    case kFilterInvertBelow: Invert(s, d, w * h, params.value, type == kFilterInvertAbove); return true;
    case kFilterHsv:
        for (u32 i = 0; i < w * h; ++i)
            d[i] = HsvPixel(s[i], params);
        return true;
    default: return false;
    }
}
