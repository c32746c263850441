// The sample disc's HUD tables (see sample_hud.h).
#include "sample_hud.h"

#include <cstdio>
#include <set>

#include "material_builders.h"
#include "resource/e_resource.h"
#include "sample_body.h"
#include "sample_loading.h"
#include "sample_resources.h"

namespace sampledisc {

// Turns the tab-separated rows of hud_tables.txt into plain structs, and builds the flat-colour
// shaders and textures of the pictures. The reader picks a row's kind by its first field and
// appends to `out` row by row, so a failed read leaves the rows before the bad one in place.
// Picture rows go through ReadPictureLine, which checks ids against a set its caller owns. On the
// building side, AddFlatPicture joins a picture's texture and shader through the id that
// FlatPictureTextureId derives.
bool ReadHudTables(const std::string& sources, HudTablesSource* out, std::string* problem)
{
    // Both sets live outside the callback so that a repeat is caught across lines. They start
    // empty on each call and know nothing of entries already in `out`, while the title and want
    // name checks below look at `out` itself.
    std::set<std::string> houses;
    std::set<u32>         pictures;
    return ReadSourceFields(sources + "/hud_tables.txt", problem, [&](const std::vector<std::string>& f,
                                                                        const std::string& where) {
        if (!f.empty() && f[0] == "house") {
            // The second text may be empty, but its field must be there; key and name must hold
            // something.
            if (f.size() != 4 || f[1].empty() || f[2].empty()) {
                *problem = where + "a house is \"house<tab>KEY<tab>NAME<tab>SECOND TEXT\"";
                return false;
            }
            if (!houses.insert(f[1]).second) {
                *problem = where + "the house \"" + f[1] + "\" is given twice";
                return false;
            }
            out->houses.push_back({f[1], f[2], f[3]});
            return true;
        }
        if (!f.empty() && f[0] == "reptitle") {
            long long threshold = 0, a = 0, c = 0;
            // Only the three thresholds are checked here; the four texts are taken as they stand,
            // even empty.
            if (f.size() != 8 || !ParseWhole(f[1], 0, 0, 999, &threshold) || !ParseWhole(f[4], 0, 0, 999, &a)
                || !ParseWhole(f[6], 0, 0, 999, &c)) {
                *problem = where + "a title is \"reptitle<tab>THRESHOLD<tab>LEVEL<tab>TITLE<tab>THRESHOLD A<tab>"
                                   "TITLE A<tab>THRESHOLD C<tab>TITLE C\", thresholds 0 to 999";
                return false;
            }
            // Strictly ascending: after a title at 10, both 9 and another 10 are refused.
            // Thresholds A and C take no part in the order.
            if (!out->titles.empty() && u32(threshold) <= out->titles.back().threshold) {
                *problem = where + "the titles' thresholds must ascend";
                return false;
            }
            out->titles.push_back({u32(threshold), f[2], f[3], u32(a), f[5], u32(c), f[7]});
            return true;
        }
        if (!f.empty() && f[0] == "picture")
            return ReadPictureLine(f, where, &pictures, &out->pictures, problem);
        if (!f.empty() && f[0] == "wantname") {
            long long category = 0, sub = 0;
            if (f.size() != 4 || !ParseWhole(f[1], 10, 0, 0xFFFF, &category) || !ParseWhole(f[2], 10, 0, 0xFFFF, &sub)) {
                *problem = where + "a want name is \"wantname<tab>CATEGORY<tab>SUB-ID<tab>TEXT\"";
                return false;
            }
            // Category and sub-id together make the key: 3 with 1 and 3 with 2 may both stand, a
            // second 3 with 1 may not.
            for (const WantNameSource& name : out->wantNames)
                if (name.category == u32(category) && name.subId == u32(sub)) {
                    *problem = where + "the want name " + f[1] + " " + f[2] + " is given twice";
                    return false;
                }
            out->wantNames.push_back({u32(category), u32(sub), f[3]});
            return true;
        }
        *problem = where + "not a house, reptitle, picture or wantname line";
        return false;
    });
}

bool ReadPictureLine(const std::vector<std::string>& f, const std::string& where, std::set<u32>* seen,
                     std::vector<HudPictureSource>* out, std::string* problem)
{
    HudPictureSource picture;
    long long id = 0, rgb[3] = {};
    // The bounds are checked in 64 bits, so the top id 0xFFFFFFFF fits; id 0 is refused.
    if (f.size() != 5 || !ParseWhole(f[1], 16, 1, 0xFFFFFFFFll, &id) || !ParseWhole(f[2], 0, 0, 255, &rgb[0])
        || !ParseWhole(f[3], 0, 0, 255, &rgb[1]) || !ParseWhole(f[4], 0, 0, 255, &rgb[2])) {
        *problem = where + "a picture is \"picture<tab>0xID<tab>R<tab>G<tab>B\" (0..255)";
        return false;
    }
    picture.id = u32(id);
    for (int i = 0; i < 3; ++i)
        picture.colour[i] = u8(rgb[i]);
    // Done only once the whole line has parsed, so a malformed line never marks its id as seen.
    if (!seen->insert(picture.id).second) {
        *problem = where + "the picture " + f[1] + " is given twice";
        return false;
    }
    out->push_back(picture);
    return true;
}

streamtest::Bytes FlatShader(const u8 colour[3])
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.Stages[0].Texture = 0;
    spec.MaterialFlags = 0;
    // Bytes become fractions of one: 255 gives 1.0 and 51 gives 0.2. The fourth component is
    // alpha, set apart below.
    for (u32 c = 0; c < 3; ++c)
        spec.DiffuseColor[c] = spec.AmbientColor[c] = f32(colour[c]) / 255.0f;
    spec.DiffuseColor[3] = spec.AmbientColor[3] = 1.0f;
    return mattest::ShaderFile(mattest::Record(spec));
}

streamtest::Bytes FlatPictureTexture(const u8 colour[3])
{
    const u8 rgba[4] = {colour[0], colour[1], colour[2], 255};
    return FlatTexture(4, 4, rgba);
}

u32 FlatPictureTextureId(u32 id)
{
    char name[32];
    // The padding gives every id eight digits: 0x2A becomes "flat-picture-0000002A", 21 characters
    // and the terminator, within the 32.
    std::snprintf(name, sizeof name, "flat-picture-%08X", unsigned(id));
    return EResourceNameToId(name);
}

void AddFlatPicture(u32 id, const u8 colour[3], const char* what, std::vector<Resource>* all)
{
    const u32 texture = FlatPictureTextureId(id);
    // The texture goes under its derived id and the shader under the picture's own, the one the
    // HUD binds. Nothing here looks for an id already in `all`.
    all->push_back({"textures", texture, FlatPictureTexture(colour), what});
    all->push_back({"shaders", id, BackdropShader(texture), what});
}

} // namespace sampledisc
