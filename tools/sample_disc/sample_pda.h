// What the sample disc holds for the handheld: its nineteen skins (pda_skins.txt), each skin's seven pictures
// a one-colour picture: a small texture of the picture's colour under a shader of one unlit stage sampling it,
// the shader under the id the shell's skin table gives it. (The handheld draws its pictures as screen quads,
// which take no material colour: a shader without a texture would draw every picture in the quad's own grey.)
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"

namespace sampledisc {

struct PdaSkinSource {
    s32 skin = 0;
    u8  colour[3] = {};
};

// Reads `sources`/pda_skins.txt; false (with the reason) when it cannot be read, a line is malformed, or the
// skins are not exactly 0 to 18, each once.
bool ReadPdaSkins(const std::string& sources, std::vector<PdaSkinSource>* out, std::string* problem);

// The colour of picture `word` (0 the thumbnail, 1..6 the parts) of a skin of colour `colour`.
void PdaSkinPictureColour(const u8 colour[3], s32 word, u8 out[3]);
// The id of the texture of picture `word` of skin `skin`, by its name "pda_skin_texture_SKIN_WORD".
u32 PdaSkinTextureId(s32 skin, s32 word);

} // namespace sampledisc
