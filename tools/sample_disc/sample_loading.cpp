// The sample disc's loading screen (see sample_loading.h).
#include "sample_loading.h"

#include <cmath>
#include <sstream>

#include "material_builders.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// Turns the text description of a vertical gradient into a paletted texture and the shader that
// samples it. ReadLoadingScreenSource checks the size and stops, BackdropTexture then asks
// BackdropRowColour for one palette entry per row, and BackdropShader refers to the texture by id
// alone. The building functions check nothing themselves, so they need a source the reader has
// accepted.
constexpr u32 kMaxSide = 256;
constexpr u32 kPaletteEntries = 256;
constexpr u8  kPalettedFormat = 138;   // 8 bits a texel through a palette of 32-bit entries

// Clearing the lowest set bit leaves 0 only for a power of two: 64 & 63 is 0, but 96 & 95 is 64.
// Zero would pass that test, hence v > 0.
bool PowerOfTwo(long long v) { return v > 0 && (v & (v - 1)) == 0; }

bool ParseColour(const std::string& text, u8 rgb[3])
{
    std::stringstream split(text);
    std::string word;
    for (int i = 0; i < 3; ++i) {
        long long v = 0;
        if (!(split >> word) || !ParseWhole(word, 10, 0, 255, &v))
            return false;
        rgb[i] = u8(v);
    }
    // A fourth word makes the colour malformed.
    return !(split >> word);
}

} // namespace

bool ReadLoadingScreenSource(const std::string& sources, LoadingScreenSource* out, std::string* problem)
{
    *out = {};
    bool sized = false;
    const std::string path = sources + "/loading_screen.txt";
    const bool read = ReadSourceFields(path, problem, [&](const std::vector<std::string>& f, const std::string& at) {
        long long width = 0, height = 0;
        if (f.size() == 3 && f[0] == "size" && !sized && ParseWhole(f[1], 10, 1, kMaxSide, &width) &&
            ParseWhole(f[2], 10, 1, kMaxSide, &height) && PowerOfTwo(width) && PowerOfTwo(height)) {
            out->width = u32(width);
            out->height = u32(height);
            sized = true;
            return true;
        }
        GradientStop stop;
        // Places must rise strictly, since two equal ones would make BackdropRowColour divide by
        // zero.
        const f32 least = out->stops.empty() ? 0.0f : out->stops.back().place;
        if (f.size() == 3 && f[0] == "stop" && ParseReal(f[1], least, 1.0f, &stop.place) &&
            (!out->stops.empty() || stop.place == 0.0f) && (out->stops.empty() || stop.place > least) &&
            ParseColour(f[2], stop.rgb)) {
            out->stops.push_back(stop);
            return true;
        }
        *problem = at + "not \"size<tab>W<tab>H\" (once, powers of two to 256) or \"stop<tab>PLACE<tab>R G B\" "
                        "(places rising from 0)";
        return false;
    });
    if (!read)
        return false;
    // The size test comes before back(), which must not be called on an empty list.
    if (!sized || out->stops.size() < 2 || out->stops.back().place != 1.0f) {
        *problem = path + ": needs a size and stops from place 0 to place 1";
        return false;
    }
    return true;
}

void BackdropRowColour(const LoadingScreenSource& source, u32 row, u8 rgb[3])
{
    const f32 place = source.height > 1 ? f32(row) / f32(source.height - 1) : 0.0f;
    size_t k = 0;
    // Stops at the last pair, so k + 1 stays a valid index. A place equal to a stop's stays in the
    // segment ending there.
    while (k + 2 < source.stops.size() && place > source.stops[k + 1].place)
        ++k;
    const GradientStop& a = source.stops[k];
    const GradientStop& b = source.stops[k + 1];
    // With stops at 0, 0.5 and 1 and a height of 5, row 3 has place 0.75, so f is 0.5 between the
    // last two; channels 10 and 21 give 15.5, stored as 16.
    f32 f = (place - a.place) / (b.place - a.place);
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    for (int i = 0; i < 3; ++i)
        rgb[i] = u8(std::lround(f32(a.rgb[i]) + (f32(b.rgb[i]) - f32(a.rgb[i])) * f));
}

streamtest::Bytes BackdropTexture(const LoadingScreenSource& source)
{
    mattest::TextureSpec spec;
    spec.width = u16(source.width);
    spec.height = u16(source.height);
    spec.format = kPalettedFormat;
    spec.hasPalette = 1;
    spec.bitsPerTexel = 8;
    spec.paletteBits = 32;
    spec.paletteEntries = u16(kPaletteEntries);
    streamtest::Bytes image = mattest::Descriptor(spec);
    // The texel is the row number itself, which fits a byte because the height is at most 256.
    for (u32 row = 0; row < source.height; ++row)
        image.insert(image.end(), source.width, u8(row));
    // Entries from the height upwards stay zero; no texel refers to them.
    streamtest::Bytes palette(kPaletteEntries * 4, 0);
    for (u32 row = 0; row < source.height; ++row) {
        BackdropRowColour(source, row, &palette[4 * row]);
        palette[4 * row + 3] = 255;
    }
    image.insert(image.end(), palette.begin(), palette.end());
    return mattest::TextureFile(image);
}

streamtest::Bytes BackdropShader(u32 textureId)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.MaterialFlags = 0;                    // unlit: the rectangle's own colour
    spec.Stages[0].Texture = textureId;
    return mattest::ShaderFile(mattest::Record(spec));
}

// The texture has to be stored under the same id that BackdropShader is given.
u32 BackdropTextureId() { return EResourceNameToId("loading_backdrop"); }

} // namespace sampledisc
