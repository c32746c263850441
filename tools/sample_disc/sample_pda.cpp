// The handheld's skins on the sample disc (see sample_pda.h).
#include "sample_pda.h"

#include <fstream>
#include <sstream>

#include "pda/shell/pdatarget.h"
#include "resource/e_resource.h"

namespace sampledisc {

// Appends rows in file order, not skin order, and does not clear `out`; after a failure the rows
// read so far stay in it.
bool ReadPdaSkins(const std::string& sources, std::vector<PdaSkinSource>* out, std::string* problem)
{
    const std::string path = sources + "/pda_skins.txt";
    std::ifstream file(path);
    if (!file) {
        *problem = path + ": cannot be read";
        return false;
    }
    // One flag a skin serves both checks: a repeat is refused inside the loop, a gap after it.
    std::vector<bool> seen(PDATarget::kSkins, false);
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        // Skipped lines still count, so the number in a message is the line's place in the file.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string kind;
        int skin = -1, r = -1, g = -1, b = -1;
        fields >> kind >> skin >> r >> g >> b;
        // The range tests on `skin` must come before `seen[size_t(skin)]`, which they keep inside
        // the vector.
        if (!fields || kind != "skin" || skin < 0 || skin >= PDATarget::kSkins || r < 0 || r > 255 || g < 0 ||
            g > 255 || b < 0 || b > 255 || seen[size_t(skin)]) {
            *problem = path + ":" + std::to_string(number) + ": not a skin of 0 to 18 with three colour bytes, "
                       "or a skin given twice";
            return false;
        }
        seen[size_t(skin)] = true;
        out->push_back({skin, {u8(r), u8(g), u8(b)}});
    }
    for (s32 skin = 0; skin < PDATarget::kSkins; ++skin)
        if (!seen[size_t(skin)]) {
            *problem = path + ": skin " + std::to_string(skin) + " is missing";
            return false;
        }
    return true;
}

void PdaSkinPictureColour(const u8 colour[3], s32 word, u8 out[3])
{
    // The screen's frame (word 5) a step lighter, the button strip (word 6) a step darker.
    for (int i = 0; i < 3; ++i) {
        // Whole-number steps that stay within a byte: 100 becomes 100 + 155 / 3 = 151 for word 5
        // and 200 / 3 = 66 for word 6.
        int value = colour[i];
        if (word == 5)
            value = value + (255 - value) / 3;
        else if (word == 6)
            value = value * 2 / 3;
        out[i] = u8(value);
    }
}

u32 PdaSkinTextureId(s32 skin, s32 word)
{
    // The underscore between the numbers keeps pairs apart: without it, 1 and 11 would give the
    // same name as 11 and 1.
    const std::string name = "pda_skin_texture_" + std::to_string(skin) + "_" + std::to_string(word);
    return EResourceNameToId(name.c_str());
}

} // namespace sampledisc
