// The models the cursor tools load (cursor_shapes.txt): each a few lit boxes, each box in the shader of its
// colour.
#pragma once

#include <string>
#include <vector>

#include "sample_resources.h"

namespace sampledisc {

struct CursorBox {
    f32 box[6];      // low corner, high corner
    u8  colour[3];
};

struct CursorModelSource {
    u32                    id;
    std::vector<CursorBox> boxes;
};

// The models of cursor_shapes.txt in the order their first box appears; false (with the line in `problem`)
// for a line that is not a box.
bool ReadCursorModels(const std::string& sources, std::vector<CursorModelSource>* out, std::string* problem);
u32   CursorShaderId(const u8 colour[3]);          // "cursor-shader-RRGGBB"
Bytes CursorModel(const CursorModelSource& model);  // "MODL" version 58
// Adds each colour's shader once, then every model, to `all`.
void  AddCursorModels(const std::vector<CursorModelSource>& models, std::vector<Resource>* all);

} // namespace sampledisc
