// What the sample disc holds for the handheld: its nineteen skins (pda_skins.txt), each skin's seven pictures
// a flat shader under the id the shell's skin table gives it.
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

} // namespace sampledisc
