// The sample disc's create-a-character stage, from the readable source cak_stage.txt: the light sets the
// stage reads ("QDLightSet" records of the create-a-character quick data "createakin", written beside the
// body-parts catalogue), its level (a floor to stand on) and its mirror frame.
#pragma once

#include <string>
#include <vector>

#include "sample_bodyparts.h"
#include "sample_resources.h"

namespace sampledisc {

struct CakLightSetSource {
    struct Directional {
        f32 colour[3];
        f32 direction[3];
    };
    struct Point {
        f32 colour[3];
        f32 position[3];
        f32 parameter;
    };
    std::string              name;
    f32                      ambient[3] = {0.0f, 0.0f, 0.0f};
    std::vector<Directional> directionals;   // at most 3
    std::vector<Point>       points;         // at most 4
};

// The stage's floor: one flat slab whose top is at z 0, in metres.
struct CakFloorSource {
    f32 low[2] = {0.0f, 0.0f};    // x0 y0
    f32 high[2] = {0.0f, 0.0f};   // x1 y1
    u8  colour[3] = {0, 0, 0};
};

struct CakStageSource {
    std::vector<CakLightSetSource> lightSets;   // in name order
    CakFloorSource                 floor;
    bool                           hasFloor = false;
    // The mirror's glass (the "mirror" shader): black laid over the reflection at this opacity, 0..1.
    f32                            mirrorOpacity = 0.0f;
    bool                           hasMirror = false;
};

// The mirror's shader: one untextured, unlit stage (the mirror's surface gives black corners) blended over
// the frame at the fixed opacity, depth tested and written, so that the level drawn after the reflection does
// not cover it where it lies behind the glass.
Bytes CakMirrorShader(f32 opacity);

// The floor's model ("models", named "cak_stage_floor-model"), which the level's one instance shows.
u32 CakFloorModelId();
// How far below z 0 the floor's slab reaches.
constexpr f32 kCakFloorThickness = 0.05f;

// Reads `sources`/cak_stage.txt; false (with the reason) when it cannot be read, a light comes before any
// "lightset" line, a name is given twice, a record has more lights than it holds, the floor or the mirror is
// given twice or the floor is empty, or a value is malformed.
bool ReadCakStageSource(const std::string& sources, CakStageSource* out, std::string* problem);

// The 198-byte "QDLightSet" record of a light set (big-endian).
Bytes CakLightSetRecordBytes(const CakLightSetSource& lights);

// The create-a-character quick data: the catalogue's two gender records and, when there are any, the stage's
// light sets.
Bytes CreateAKinQuickData(const BodyPartsSource& catalogue, const CakStageSource& stage);

// The stage's level (0x94A667AF: the floor's model shown where it stands, or empty without a floor), the
// floor's model and shader, the mirror-frame model (0xCA9378D8), the mirror's shader ("mirror", white
// without a mirror line) and the preview's idle animations.
void AddCakStageResources(const CakStageSource& stage, std::vector<Resource>* all);
// The stage's level file alone.
Bytes CakStageLevel(const CakStageSource& stage);

} // namespace sampledisc
