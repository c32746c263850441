// The resources of the sample disc, written in their stored formats by the project's own writers: the list
// make_sample_disc writes and the tests read back through the game's readers.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "math/e_quaternion.h"

#include "byte_builders.h"
#include "quickdata_builders.h"

namespace sampledisc {

using Bytes = streamtest::Bytes;

struct Resource {
    const char* set;     // the resource set it belongs to, as the disc index names it
    u32         id;
    Bytes       bytes;   // the stored resource: header and payload
    const char* what;    // what the game asks it for
};

// The stored forms the sample's resources share: a resource header (no name) written by the engine's header
// writer in front of a payload; an animation; a skeleton of root bones; a quick data of one element whose
// records are single words.
Bytes Stored(u32 signature, u32 version, const Bytes& payload);

// One element of a keyed quick-data image: its name, its record size and its keys (one a record, ascending);
// an element without keys holds `unkeyed` records and no key list (a table found by its records' contents).
struct KeyedElement {
    const char*              name;
    u32                      recordBytes;
    std::vector<std::string> keys;
    u32                      unkeyed = 0;
};

// The image of keyed elements (given in name order): the header, each element's entry, name, zeroed
// records and keys. `records` receives the offset of each element's records, for the caller to fill.
quicktest::Area KeyedImage(const std::vector<KeyedElement>& elements, std::vector<u32>* records);

struct AnimationSpec {
    using Track = std::array<u32, 8>;   // a bone's channel words (0: the default, n: constant word n)
    u32                frames = 0;
    f32                framesPerSecond = 0.0f;
    f32                startWeight = 0.0f;
    u8                 endMode = 0;
    u32                playbackFlags = 0;  // 0x1, 0x2, 0x4: the root held at its start place on x, y, z
    std::vector<Track> tracks;          // one a bone
    std::vector<f32>   constants;
    struct Marker {
        u32         timeMs = 0;
        u32         word = 0;           // a camera animation's event type
        std::string name;
    };
    std::vector<Marker> markers;
    // A bone channel of three components (a translation, a scale) given as keys and stored as a compressed
    // curve: `components` bits a component over each axis's range of the keys, no bias. The writer points the
    // bone's channel word at it, growing `tracks` to the bone when it is shorter.
    struct VectorKey {
        u32 frame = 0;
        f32 value[3] = {};
    };
    struct VectorCurve {
        u32                    bone = 0;
        u32                    channel = 0;        // an EAnimNodeDataPos channel
        u32                    components = 16;
        std::vector<VectorKey> keys;               // ascending frames, the first at 0, at least two
    };
    std::vector<VectorCurve> curves;
    // A bone's rotation given as keys and stored as a compressed curve of `components` bits a component; the
    // decoder blends the keys along the shorter way, so neighbouring keys are written on the same side.
    struct RotationKey {
        u32         frame = 0;
        EQuaternion value;
    };
    struct RotationCurve {
        u32                      bone = 0;
        u32                      components = 16;
        std::vector<RotationKey> keys;             // ascending frames, the first at 0, at least two
    };
    std::vector<RotationCurve> rotations;
};
// "ANIM" version 18: the tracks, constants, curves and markers given, no events. Empty when a curve's keys are
// not as above.
Bytes AnimationFile(const AnimationSpec& spec);

// "CHRC" version 9: root bones of those names, each at rest at the origin.
Bytes SkeletonFile(const std::vector<std::string>& rootBones);

// A quick data with the element `element` whose records are one word each, keyed by the names (given in
// ascending order).
Bytes KeyedWordsQuickData(const char* element, const std::vector<std::pair<std::string, u32>>& records);

// A plain white shader: one lit stage without a texture.
Bytes WhiteShader();

// A level with no instances, written as a level file; a data set that holds nothing.
Bytes EmptyLevel();
Bytes EmptyDataset();
// A data set of the members (each stored with its own header, under its set's name and id).
Bytes Dataset(const std::vector<const Resource*>& members);

// A row of the UI text's "HouseData" table: its key (a house's level name), its level id (word 9), its
// value (word 10) and its texts (words 0 and 3; an empty text is none).
struct HouseDataRow {
    std::string key;
    u32         levelId = 0;
    u32         value = 0;
    std::string name;
    std::string second;
};

// Reads the tab-separated source file `path` line by line: text after '#' and trailing blanks dropped, empty
// lines skipped; `line` is given each line's fields and "PATH:N: " to begin a problem with, and stops the
// reading by answering false. False (with the reason) when the file cannot be read or `line` stopped it.
using SourceLine = std::function<bool(const std::vector<std::string>& fields, const std::string& where)>;
bool ReadSourceFields(const std::string& path, std::string* problem, const SourceLine& line);

// Text of single-byte characters as UTF-16, each byte its own unit.
inline std::u16string Wide(const std::string& text)
{
    std::u16string out;
    for (char c : text)
        out += char16_t(u8(c));
    return out;
}

// A whole number of a source in [low, high], written in `base` (0: decimal, or hexadecimal after 0x); false
// when the text is not one.
bool ParseWhole(const std::string& text, int base, long long low, long long high, long long* out);
// A number of a source in [low, high]; false when the text is not one.
bool ParseReal(const std::string& text, f32 low, f32 high, f32* out);
// `count` numbers of a source in [low, high], separated by blanks; false when the text is not that many.
bool ParseReals(const std::string& text, size_t count, f32 low, f32 high, f32* out);

// The texture the catalogue grid's empty-cell shader samples: a flat dark grey, kEmptyCellRgba.
u32 EmptyCellTextureId();
// The tile shaders the catalogue grid names: its default one and each list's (the female and male ones).
const std::vector<u32>& CatalogueTileShaderIds();
inline constexpr u8 kEmptyCellRgba[4] = {56, 56, 64, 255};

// Every resource of the sample disc, in a fixed order (MainHeap must have memory: the engine's writers build
// stored graphs in its blocks); the readable sources (ui_strings.txt) are read from
// `sources`. Empty when a source cannot be read or is malformed (`problem` then says why).
std::vector<Resource> Resources(const std::string& sources, std::string* problem);

} // namespace sampledisc
