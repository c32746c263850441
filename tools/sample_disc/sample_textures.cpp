// The sample lot's procedural textures (see sample_textures.h).
#include "sample_textures.h"

#include <algorithm>

#include "graphics/e_texture.h"
#include "material_builders.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

constexpr u8  kTextureRgb5a3Format = 130;
// The highest amplitude a source line may give; the patterns take halves and quarters of it,
// rounded down, so an amplitude below 4 loses its quarter-strength noise.
constexpr u32 kHighestTextureAmplitude = 64;

struct TextureKindName {
    const char* name;
    TextureKind kind;
};
constexpr TextureKindName kTextureKinds[] = {{"boards", TextureKind::kBoards},   {"tiles", TextureKind::kTiles},
                               {"carpet", TextureKind::kCarpet},   {"speckle", TextureKind::kSpeckle},
                               {"grass", TextureKind::kGrass},     {"stones", TextureKind::kStones},
                               {"stripes", TextureKind::kStripes}, {"weave", TextureKind::kWeave}};

// The patterns' hash: the same words on every host (32-bit unsigned arithmetic wraps).
u32 PatternHash(u32 i, u32 j, u32 s)
{
    u32 h = (i * 0x8DA6B343u) ^ (j * 0xD8163841u) ^ (s * 0xCB1AB31Fu);
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Noise from -a to a, fixed by the coordinates and the seed: with a = 2 the remainder runs from 0
// to 4 and the result from -2 to 2. Callers pass s + 1 for a second layer so that it doesn't
// repeat the first.
s32 PatternNoise(u32 i, u32 j, u32 s, u32 a)
{
    return a ? s32(PatternHash(i, j, s) % (2 * a + 1)) - s32(a) : 0;
}

// Makes the amplitude signed before it is negated; negating the unsigned value would wrap to a
// huge number.
s32 ShadeOf(u32 v) { return s32(v); }

} // namespace

bool ReadTextureSources(const std::string& sources, std::vector<TextureSource>* out, std::string* problem)
{
    out->clear();
    return ReadSourceFields(sources + "/textures.txt", problem, [&](const std::vector<std::string>& f,
                                                                    const std::string& where) {
        TextureSource texture;
        long long size = 0, amplitude = 0, seed = 0;
        // Stays null unless the line has nine fields, the right first word, a name and a known
        // kind. The test of `kind` below therefore also guards the accesses to the later fields.
        const TextureKindName* kind = nullptr;
        if (f.size() == 9 && f[0] == "texture" && !f[1].empty()) {
            for (const TextureKindName& k : kTextureKinds)
                if (f[3] == k.name)
                    kind = &k;
        }
        // The range alone would admit sizes such as 24; the patterns and the halving of levels
        // want a power of two. FindTexture searches the textures read so far, which is how a
        // repeated name is found.
        bool ok = kind && ParseWhole(f[2], 10, 16, 64, &size) && (size == 16 || size == 32 || size == 64) &&
                  ParseWhole(f[7], 10, 0, kHighestTextureAmplitude, &amplitude) &&
                  ParseWhole(f[8], 10, 0, 0xFFFFFFFFll, &seed) && !FindTexture(*out, f[1]);
        for (u32 c = 0; ok && c < 3; ++c) {
            long long v = 0;
            ok = ParseWhole(f[4 + c], 10, 0, 255, &v);
            texture.base[c] = u8(v);
        }
        if (!ok) {
            *problem = where + "not a \"texture\" line of textures.txt's form, or a name given twice";
            return false;
        }
        texture.name = f[1];
        texture.size = u32(size);
        texture.kind = kind->kind;
        texture.amplitude = u32(amplitude);
        texture.seed = u32(seed);
        out->push_back(texture);
        return true;
    });
}

// The pointer is into the caller's vector, so it lasts only until that vector grows or is cleared;
// null when no texture has the name.
const TextureSource* FindTexture(const std::vector<TextureSource>& textures, const std::string& name)
{
    for (const TextureSource& texture : textures)
        if (texture.name == name)
            return &texture;
    return nullptr;
}

// Returns a signed change of brightness that TextureTexel adds to each channel of the base colour.
// The divisors here need a size of at least 8, which the sizes accepted by ReadTextureSources
// satisfy.
s32 TextureShade(const TextureSource& t, u32 x, u32 y)
{
    const u32 n = t.size, a = t.amplitude, s = t.seed, half = n / 2;
    const s32 full = ShadeOf(a);
    switch (t.kind) {
    case TextureKind::kBoards: {
        // Four planks lie across the texture, and each one's end joint moves on by three eighths
        // of the width, wrapping round. At size 32 the joints fall at x = 0, 12, 24 and 4.
        const u32 plank = n / 4, p = y / plank;
        if (y % plank == 0 || x == 3 * p * n / 8 % n)
            return -full;
        // The first term gives a whole plank one shade; the second adds grain in streaks eight
        // texels long and one high.
        return PatternNoise(p, 0, s, a / 2) + PatternNoise(x / 8, y, s + 1, a / 4);
    }
    case TextureKind::kTiles:
        if (x % half == 0 || y % half == 0)
            return -full;
        return ((x / half + y / half) % 2 ? ShadeOf(a / 2) : -ShadeOf(a / 2)) + PatternNoise(x, y, s, a / 4);
    case TextureKind::kCarpet: return PatternNoise(x, y, s, a);
    case TextureKind::kSpeckle: {
        const s32 square = (x / half + y / half) % 2 ? ShadeOf(a / 4) : -ShadeOf(a / 4);
        // About one texel in seven becomes a speck, and a second hash decides whether it is light
        // or dark.
        if (PatternHash(x, y, s) % 7 != 0)
            return square;
        return square + (PatternHash(x, y, s + 1) % 2 ? full : -full);
    }
    case TextureKind::kGrass: return PatternNoise(x, y / 4, s, a) + PatternNoise(x, y, s + 1, a / 4);
    case TextureKind::kStones: {
        // Odd bands shift by a quarter of the width, half a stone, so the joints don't line up.
        // The wrap makes a stone cut by the right edge continue at the left with the same shade:
        // at size 32, x = 28 in band 1 becomes 4.
        const u32 band = y / half, u = (x + (band % 2 ? n / 4 : 0)) % n;
        if (y % half == 0 || u % half == 0)
            return -full;
        return PatternNoise(u / half, band, s, a / 2) + PatternNoise(x, y, s + 1, a / 4);
    }
    case TextureKind::kStripes:
        return ((x / (n / 8)) % 2 ? ShadeOf(a / 2) : -ShadeOf(a / 2)) + PatternNoise(x, y, s, a / 4);
    case TextureKind::kWeave:
        // A checkerboard of single texels stands for the crossing threads; one noise value a row
        // and one a column vary each thread along its length.
        return (x % 2 == y % 2 ? ShadeOf(a / 2) : -ShadeOf(a / 2)) + PatternNoise(0, y, s, a / 4) + PatternNoise(x, 0, s + 1, a / 4);
    }
    return 0;
}

void TextureTexel(const TextureSource& texture, u32 x, u32 y, u8 rgb[3])
{
    const s32 shade = TextureShade(texture, x, y);
    // The sum is clamped before the cast, as it would wrap otherwise: 250 + 20 would become 14
    // instead of 255.
    for (u32 c = 0; c < 3; ++c)
        rgb[c] = u8(std::clamp(s32(texture.base[c]) + shade, 0, 255));
}

// Adding 127 rounds to the nearest of the 32 steps, so 0 stays 0, 128 becomes 16 and 255 becomes
// 31.
u32 FiveBits(u8 value) { return (u32(value) * 31 + 127) / 255; }

streamtest::Bytes TextureResource(const TextureSource& texture)
{
    // Level 0 in 8 bits a channel; each level after it the rounded mean of the four texels below each of its
    // own, so that the levels are made from the colours, not from their 5-bit forms.
    u32 side = texture.size;
    std::vector<u8> level(size_t(side) * side * 3);
    for (u32 y = 0; y < side; ++y)
        for (u32 x = 0; x < side; ++x)
            TextureTexel(texture, x, y, &level[(size_t(y) * side + x) * 3]);
    mattest::TextureSpec spec;
    spec.width = spec.height = u16(side);
    spec.format = kTextureRgb5a3Format;
    spec.bitsPerTexel = 16;
    spec.flags = ETextureDesc::kRepeatS | ETextureDesc::kRepeatT | ETextureDesc::kMipmap;
    u16 levels = 1;
    // Counts the halvings down to the lowest side, and the full-size level is counted even if no
    // halving follows. The loop that writes the levels must match this number, since the
    // descriptor announces it.
    for (u32 s = side; s > kLowestTextureLevelSide; s /= 2)
        ++levels;
    spec.levelCount = levels;
    streamtest::Bytes image = mattest::Descriptor(spec);
    for (u16 l = 0; l < levels; ++l) {
        for (size_t i = 0; i < level.size(); i += 3) {
            // The set top bit marks an opaque RGB5A3 texel with five bits a channel; pure red
            // becomes 0xFC00. The high byte is stored first.
            const u32 word = 0x8000u | FiveBits(level[i]) << 10 | FiveBits(level[i + 1]) << 5 | FiveBits(level[i + 2]);
            image.push_back(u8(word >> 8));
            image.push_back(u8(word));
        }
        if (l + 1 == levels)
            break;
        const u32 next = side / 2;
        std::vector<u8> smaller(size_t(next) * next * 3);
        for (u32 y = 0; y < next; ++y)
            for (u32 x = 0; x < next; ++x)
                for (u32 c = 0; c < 3; ++c) {
                    // Reads from the level above, so the row stride is still the old `side`; it
                    // may change only after the swap.
                    auto at = [&](u32 dx, u32 dy) { return u32(level[(size_t(2 * y + dy) * side + 2 * x + dx) * 3 + c]); };
                    // Adding 2 before dividing by 4 rounds to the nearest: 10, 10, 11 and 11 sum
                    // to 42 and give 11.
                    smaller[(size_t(y) * next + x) * 3 + c] = u8((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
                }
        level.swap(smaller);
        side = next;
    }
    return mattest::TextureFile(image);
}

// The prefix is part of the hashed name, so changing it changes each texture's id.
u32 TextureId(const std::string& name) { return EResourceNameToId(("lot-texture-" + name).c_str()); }

} // namespace sampledisc
