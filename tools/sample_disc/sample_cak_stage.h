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

struct CakStageSource {
    std::vector<CakLightSetSource> lightSets;   // in name order
};

// Reads `sources`/cak_stage.txt; false (with the reason) when it cannot be read, a light comes before any
// "lightset" line, a name is given twice, a record has more lights than it holds or a value is malformed.
bool ReadCakStageSource(const std::string& sources, CakStageSource* out, std::string* problem);

// The 198-byte "QDLightSet" record of a light set (big-endian).
Bytes CakLightSetRecordBytes(const CakLightSetSource& lights);

// The create-a-character quick data: the catalogue's two gender records and, when there are any, the stage's
// light sets.
Bytes CreateAKinQuickData(const BodyPartsSource& catalogue, const CakStageSource& stage);

// The stage's level (0x94A667AF) and mirror-frame model (0xCA9378D8), and the preview's idle animations.
void AddCakStageResources(std::vector<Resource>* all);

} // namespace sampledisc
