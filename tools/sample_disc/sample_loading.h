// The sample disc's loading screen (loading_screen.txt): the backdrop's gradient texture and the shader that
// draws it over the whole screen, in the stored forms the engine's readers take.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

struct GradientStop {
    f32 place = 0.0f;                // 0: the texture's first row, 1: its last
    u8  rgb[3] = {0, 0, 0};
};

struct LoadingScreenSource {
    u32                       width = 0;
    u32                       height = 0;
    std::vector<GradientStop> stops;
};

// Reads `sources`/loading_screen.txt; false (with the reason) when it cannot be read, a line is malformed, a
// size is not a power of two from 1 to 256, fewer than two stops are given or the stops' places do not rise
// from 0 to 1.
bool ReadLoadingScreenSource(const std::string& sources, LoadingScreenSource* out, std::string* problem);

// The colour of a texture row: the stops on either side of the row's place (row / (height - 1)) blended
// linearly in 32-bit floats, each channel rounded to the nearest whole value (halves away from zero).
void BackdropRowColour(const LoadingScreenSource& source, u32 row, u8 rgb[3]);

// The backdrop texture ("TXFL" version 9): 8 bits a texel, each row's texels the row's palette entry, a
// palette of 256 32-bit entries (red, green, blue, alpha 255) whose entry r is row r's colour.
streamtest::Bytes BackdropTexture(const LoadingScreenSource& source);

// The backdrop's shader ("SHDR"): one stage that samples the backdrop texture (its id, `textureId`) and
// doubles it with the rasterised colour.
streamtest::Bytes BackdropShader(u32 textureId);

// The id of the backdrop texture in the "textures" set.
u32 BackdropTextureId();

} // namespace sampledisc
