// What the sample disc holds for the handheld's messages, relationships and map (pda_tables.txt): the UI
// text's "MessagesTable", "GoalsLegend" and "RelationshipTable" records, and the pictures the handheld binds
// by shader id, each a flat colour.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/e_types.h"
#include "byte_builders.h"
#include "sample_hud.h"

namespace sampledisc {

struct PdaMessageSource {
    s32         id = 0;
    std::string listText;
    std::string messageText;
    u32         portrait = 0;
    u32         senderType = 0;      // 0: no sender record
    u32         senderSecond = 0;
    u32         senderFirst = 0;
};

struct PdaLegendSource {
    std::string                 key;     // "dist0" .. "dist11"
    std::array<std::string, 14> texts;
};

struct PdaRelationshipSource {
    u32         id = 0;
    u32         icon = 0;
    u32         picture = 0;
    std::string description;
    std::string name;
    std::string secondName;
};

// A picture the handheld binds, drawn as one flat colour (the same line and record as the HUD tables' pictures).
using PdaPictureSource = HudPictureSource;

struct PdaTablesSource {
    std::vector<PdaMessageSource>      messages;
    std::vector<PdaLegendSource>       legends;         // keys ascending
    std::vector<PdaRelationshipSource> relationships;
    std::vector<PdaPictureSource>      pictures;
};

// Reads `sources`/pda_tables.txt; false (with the reason) when it cannot be read, a line is malformed, or a
// message id, legend key, person or picture is given twice.
bool ReadPdaTables(const std::string& sources, PdaTablesSource* out, std::string* problem);

} // namespace sampledisc
