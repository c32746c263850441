// The cursor tools' models (see sample_cursor_models.h).
#include "sample_cursor_models.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "model_builders.h"
#include "resource/e_resource.h"
#include "sample_object_models.h"
#include "sample_object_shapes.h"

namespace sampledisc {

namespace {

// The six numbers of a box whose low corner lies below its high one on every axis.
bool ReadBox(const std::string& text, f32 out[6])
{
    if (!ReadPartBox(text, out))
        return false;
    // Equal corners are refused too, so a box cannot be flat. Writing the test as a negated "less
    // than" also turns away a value that is not a number.
    for (u32 a = 0; a < 3; ++a)
        if (!(out[a] < out[3 + a]))
            return false;
    return true;
}

} // namespace

bool ReadCursorModels(const std::string& sources, std::vector<CursorModelSource>* out, std::string* problem)
{
    out->clear();
    return ReadSourceFields(sources + "/cursor_shapes.txt", problem, [&](const auto& fields, const std::string& where) {
        long long id = 0, colour = 0;
        CursorBox box;
        // The lengths are exact: eight hex digits for the model and six for the colour, with
        // leading zeros written out.
        if (fields.size() != 4 || fields[0] != "box" || fields[1].size() != 8 ||
            !ParseWhole(fields[1], 16, 0, 0xFFFFFFFFLL, &id) || !ReadBox(fields[2], box.box) ||
            fields[3].size() != 6 || !ParseWhole(fields[3], 16, 0, 0xFFFFFF, &colour)) {
            *problem = where + "not \"box MODEL X0 Y0 Z0 X1 Y1 Z1 COLOUR\"";
            return false;
        }
        for (u32 c = 0; c < 3; ++c)
            box.colour[c] = u8(colour >> (16 - 8 * c));
        // Boxes join a model by id, so the lines of one model need not stand together in the file.
        CursorModelSource* model = nullptr;
        for (CursorModelSource& known : *out)
            if (known.id == u32(id))
                model = &known;
        if (!model) {
            out->push_back({u32(id), {}});
            // The pointer is taken after the push, which may move the whole vector.
            model = &out->back();
        }
        model->boxes.push_back(box);
        return true;
    });
}

// Equal colours give equal names and so one shared id. The name is 20 characters long, well within
// the buffer.
u32 CursorShaderId(const u8 colour[3])
{
    char name[48];
    std::snprintf(name, sizeof name, "cursor-shader-%02X%02X%02X", colour[0], colour[1], colour[2]);
    return EResourceNameToId(name);
}

Bytes CursorModel(const CursorModelSource& model)
{
    // A model must have at least one box. ReadCursorModels ensures this by adding a box to each
    // model it creates.
    const CursorBox& first = model.boxes.front();
    modeltest::ModelSpec spec = modeltest::LitBox(CursorShaderId(first.colour), first.box, first.box + 3);
    f32 bounds[6] = {first.box[0], first.box[1], first.box[2], first.box[3], first.box[4], first.box[5]};
    for (size_t k = 1; k < model.boxes.size(); ++k) {
        const CursorBox& box = model.boxes[k];
        const modeltest::ModelSpec part = modeltest::LitBox(CursorShaderId(box.colour), box.box, box.box + 3);
        // Each box is built as a model of its own with its colour's shader, then its entries are
        // appended to the first one's, so the result is a single model.
        spec.entries[0].insert(spec.entries[0].end(), part.entries[0].begin(), part.entries[0].end());
        for (u32 a = 0; a < 3; ++a) {
            bounds[a] = std::fmin(bounds[a], box.box[a]);
            bounds[3 + a] = std::fmax(bounds[3 + a], box.box[3 + a]);
        }
    }
    // Sums the squared sides; half the root is the radius of a sphere through the corners. Bounds
    // of 2 by 3 by 6 give 4 + 9 + 36 = 49, so a radius of 3.5.
    f32 extent = 0.0f;
    for (u32 a = 0; a < 3; ++a)
        extent += (bounds[3 + a] - bounds[a]) * (bounds[3 + a] - bounds[a]);
    // LitBox was given only the first box, so both stored boxes and the sphere have to be replaced
    // by those of the whole model.
    for (u32 i = 0; i < 6; ++i)
        spec.box[i] = spec.secondBox[i] = bounds[i];
    const f32 sphere[4] = {0.5f * (bounds[0] + bounds[3]), 0.5f * (bounds[1] + bounds[4]),
                           0.5f * (bounds[2] + bounds[5]), 0.5f * std::sqrt(extent)};
    for (u32 i = 0; i < 4; ++i)
        spec.sphere[i] = sphere[i];
    return modeltest::ModelFile(modeltest::Payload(spec));
}

void AddCursorModels(const std::vector<CursorModelSource>& models, std::vector<Resource>* all)
{
    // One set serves all models, so a colour used by several of them still adds a single shader.
    // The models follow in a second loop, after all the shaders.
    std::set<u32> made;
    for (const CursorModelSource& model : models)
        for (const CursorBox& box : model.boxes)
            if (made.insert(CursorShaderId(box.colour)).second)
                all->push_back({"shaders", CursorShaderId(box.colour), PartShader(box.colour),
                                "a cursor model's shader (cursor_shapes.txt)"});
    for (const CursorModelSource& model : models)
        all->push_back({"models", model.id, CursorModel(model), "a cursor tool's model (cursor_shapes.txt)"});
}

} // namespace sampledisc
