// The models of the sample house's objects (see sample_object_models.h).
#include "sample_object_models.h"

#include <cmath>
#include <set>

#include "material/e_rshader.h"
#include "material_builders.h"
#include "model_builders.h"
#include "objectmodels/graphicdata.h"
#include "resource/e_resource.h"
#include "sample_hud.h"
#include "sample_loading.h"
#include "sample_object_shapes.h"

namespace sampledisc {

// Builds the resources that give a house object its look: its model, the shaders of its colours,
// and its catalogue icon with the icon's texture. The ids are computed from the object's name, so
// a graphic state, a model and a shader refer to one another without a shared table, and a changed
// suffix must be changed for both the writer and the user of an id. AddObjectModels and
// AddObjectIcons run over the objects and append the finished files to the caller's resource list.
// The parts and colour entries must be filled in before that, because they decide which shaders
// are made and whether an icon is marked as coloured.
u32 ObjectModelId(const std::string& name) { return EResourceNameToId((name + "-model").c_str()); }

u32 ObjectShaderId(const std::string& name) { return EResourceNameToId((name + "-shader").c_str()); }

u32 ObjectIconId(const std::string& name) { return EResourceNameToId((name + "-icon").c_str()); }

u32 ObjectIconTextureId(const std::string& name) { return EResourceNameToId((name + "-icon-texture").c_str()); }

// Only the model id is set here, so the other fields keep the defaults of GraphicStateRecord. The
// buffer gets its full size first because Write receives only a pointer to it.
Bytes ObjectGraphicState(const ObjectSource& object)
{
    GraphicStateRecord state;
    state.modelId = ObjectModelId(object.name);
    Bytes record(GraphicStateRecord::kBytes, 0);
    GraphicStateRecord::Write(record.data(), state);
    return record;
}

Bytes ObjectModel(const ObjectSource& object)
{
    // The model space has its origin at the middle of the footprint on the ground: a size of 1 x
    // 0.5 x 0.8 gives the corners (-0.5, -0.25, 0) and (0.5, 0.25, 0.8).
    const f32 width = object.size[0], depth = object.size[1], height = object.size[2];
    const f32 low[3] = {-0.5f * width, -0.5f * depth, 0.0f}, high[3] = {0.5f * width, 0.5f * depth, height};
    // Each part's six faces in the part's own shader, one part after the other; the bounds stay the object's.
    const std::vector<ObjectSource::Part> parts =
        object.parts.empty() ? std::vector<ObjectSource::Part>{WholeBoxPart(object)} : object.parts;
    // The first part starts the model, which is possible because the list above has at least one
    // part. A part's box holds its low corner in 0..2 and its high corner in 3..5, hence the "+
    // 3".
    modeltest::ModelSpec spec = modeltest::LitBox(PartShaderId(object, parts[0]), parts[0].box, parts[0].box + 3);
    for (size_t k = 1; k < parts.size(); ++k) {
        const modeltest::ModelSpec part = modeltest::LitBox(PartShaderId(object, parts[k]), parts[k].box,
                                                            parts[k].box + 3);
        // Only the drawing entries of a further part are taken over. Its own bounds are dropped,
        // and the object's are written below.
        spec.entries[0].insert(spec.entries[0].end(), part.entries[0].begin(), part.entries[0].end());
    }
    const f32 bounds[6] = {low[0], low[1], low[2], high[0], high[1], high[2]};
    for (u32 i = 0; i < 6; ++i)
        spec.box[i] = bounds[i];
    // The sphere sits at the box's centre, half the height up, with half the diagonal as its
    // radius, so it reaches the corners: a 1 x 1 x 1 object gets about 0.866.
    const f32 radius = 0.5f * std::sqrt(width * width + depth * depth + height * height);
    const f32 sphere[4] = {0.0f, 0.0f, 0.5f * height, radius};
    for (u32 i = 0; i < 4; ++i)
        spec.sphere[i] = sphere[i];
    // The second box is not read for drawing: it repeats the bounds.
    for (u32 i = 0; i < 6; ++i)
        spec.secondBox[i] = spec.box[i];
    return modeltest::ModelFile(modeltest::Payload(spec));
}

Bytes ObjectShader(const ObjectSource& object) { return PartShader(object.colour, object.colourEntries); }

// Used both for an object's own shader and for those of its parts, so they differ in colour alone.
// A colour byte is scaled to 0..1 (51 becomes 0.2) and serves as diffuse and ambient alike, with
// alpha 1.
Bytes PartShader(const u8 colour[3], const std::vector<u32>& colourEntries)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    spec.MaterialFlags = EMaterialState::kLit;
    for (u32 c = 0; c < 3; ++c)
        spec.DiffuseColor[c] = spec.AmbientColor[c] = f32(colour[c]) / 255.0f;
    spec.DiffuseColor[3] = spec.AmbientColor[3] = 1.0f;
    spec.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
    // The table is filled only from a list of exactly its length. With another length, such as the
    // empty default, the shader stays a plain one that offers no colours.
    if (colourEntries.size() == EMaterialState::kIndexTableWords) {
        spec.Stages[0].StateFlags |= EShaderStage::kSelectable;
        for (u32 k = 0; k < EMaterialState::kIndexTableWords; ++k)
            spec.IndexTable[k] = colourEntries[k];
    }
    return mattest::ShaderFile(mattest::Record(spec));
}

Bytes ObjectIconShader(const ObjectSource& object)
{
    const u32 texture = ObjectIconTextureId(object.name);
    // Without colour entries the icon is an ordinary picture shader and does not carry the
    // sequence mode that marks a coloured one.
    if (object.colourEntries.empty())
        return BackdropShader(texture);
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.MaterialFlags = 0;   // unlit: the texture's colour
    spec.PassFlags = EMaterialState::kAnimated | EMaterialState::kHeld;
    spec.SequenceMode = kColouredIconSequenceMode;
    spec.Stages[0].SequenceTextureCount = 1;
    spec.Stages[0].SequenceCount = 1;
    streamtest::BE payload;
    // The material record has to come first: the texture id and the frame byte are appended behind
    // it, and the whole is then wrapped as one shader file.
    payload.bytes = mattest::Record(spec);
    payload.u32v(texture).u8v(0);   // the one frame's texture id, then the sequence: frame 0
    return mattest::ShaderFile(payload.bytes);
}

void AddObjectModels(const std::vector<ObjectSource>& objects, std::vector<Resource>* all)
{
    // The set starts with the object's own shader id, so a part in the object's colour adds
    // nothing. A red object with one red and two blue parts yields two shaders, the red one and a
    // single blue one.
    for (const ObjectSource& object : objects) {
        all->push_back({"shaders", ObjectShaderId(object.name), ObjectShader(object),
                        "a house object's shader (objects.txt)"});
        // The shaders of its parts' other colours (object_shapes.txt), each once.
        std::set<u32> made{ObjectShaderId(object.name)};
        for (const ObjectSource::Part& part : object.parts)
            if (made.insert(PartShaderId(object, part)).second)
                all->push_back({"shaders", PartShaderId(object, part), PartShader(part.colour, object.colourEntries),
                                "a house object's part shader (object_shapes.txt)"});
    }
    for (const ObjectSource& object : objects)
        all->push_back({"models", ObjectModelId(object.name), ObjectModel(object),
                        "a house object's model (objects.txt)"});
}

// The icon is filed among the shaders under ObjectIconId, the same id that SampleKins writes into
// the graphics record of the object's type.
void AddObjectIcons(const std::vector<ObjectSource>& objects, std::vector<Resource>* all)
{
    for (const ObjectSource& object : objects) {
        all->push_back({"textures", ObjectIconTextureId(object.name), FlatPictureTexture(object.colour),
                        "a house object's catalogue icon's texture (objects.txt, one colour)"});
        all->push_back({"shaders", ObjectIconId(object.name), ObjectIconShader(object),
                        "a house object's catalogue icon (one unlit stage sampling its texture)"});
    }
}

} // namespace sampledisc
