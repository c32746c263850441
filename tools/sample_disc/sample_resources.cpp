// The sample disc's resources (see sample_resources.h).
#include "sample_resources.h"

#include "io/e_resourceheader.h"
#include "material/e_rshader.h"
#include "material_builders.h"
#include "model/e_rmodel.h"
#include "model_builders.h"

namespace sampledisc {

namespace {

using streamtest::BE;

// A resource header (no name) in front of the payload, written by the engine's header writer.
Bytes Stored(u32 signature, u32 version, const Bytes& payload)
{
    EResourceHeader header;
    header.mVersion = version;
    header.mSignature = signature;
    header.mVariant = EResourceHeader::kNoVariant;
    header.mPayloadSize = u32(payload.size());
    streamtest::ByteStream stream;
    header.Write(stream);
    Bytes bytes = stream.Data();
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

BE& F32(BE& out, f32 value) { return mattest::F32(out, value); }

// A plain white shader without textures.
Bytes WhiteShader()
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    return mattest::ShaderFile(mattest::Record(spec));
}

// A model with no points, records or bones.
Bytes EmptyModel()
{
    return modeltest::ModelFile(modeltest::Payload(modeltest::ModelSpec()));
}

// An animation that holds still for a second: no bone tracks, curves, markers or events.
Bytes StillAnimation()
{
    constexpr u32 kFrames = 30;
    constexpr u32 kAnimVersion = 18;
    BE out;
    out.u32v(kFrames);
    for (int i = 0; i < 6; ++i)
        F32(out, 0.0f);                         // the two vectors
    out.u32v(0);                                // bone tracks
    out.u32v(0);                                // word C
    out.u32v(0);                                // constants
    out.u32v(0);                                // curve bits
    F32(out, 30.0f);                            // frames a second
    F32(out, 0.0f);
    out.u32v(0).u8v(0);
    for (int i = 0; i < 4; ++i)
        F32(out, 0.0f);
    out.u8v(0).u8v(0);
    out.u32v(0);                                // markers
    out.u32v(0);                                // events
    return Stored(ESignature("ANIM"), kAnimVersion, out.bytes);
}

// A data set that holds nothing: 64 skipped bytes and no entries.
Bytes EmptyDataset()
{
    constexpr u32 kDatasetVersion = 10;
    return Stored(ESignature("DTST"), kDatasetVersion, BE().raw(Bytes(64, 0)).u32v(0).bytes);
}

} // namespace

std::vector<Resource> Resources()
{
    std::vector<Resource> all;
    auto add = [&](const char* set, u32 id, Bytes bytes, const char* what) {
        all.push_back({set, id, std::move(bytes), what});
    };
    add("shaders", 0x7F5ABC2D, WhiteShader(), "shader package (start-screen background)");
    add("shaders", 0x41A71754, WhiteShader(), "localised shader package (title), English");
    add("shaders", 0x1A18CA65, WhiteShader(), "default shader");
    add("shaders", 0xA4FC41E7, WhiteShader(), "the registry's start-up shader");
    add("models", 0x6D1F0956, EmptyModel(), "start-up model");
    add("models", 0x6FAC867F, EmptyModel(), "start-up model");
    for (u32 id : {0x7AFE5EEEu, 0x3E07F4BFu, 0xCB815F53u, 0x5CCFFDA6u, 0xB5B49290u, 0x330210C3u, 0x3725EC30u,
                   0xC63F9C7Du})
        add("animations", id, StillAnimation(), "start-up animation");
    add("datasets", 0xD6870C58, EmptyDataset(), "data set \"introload\"");
    add("datasets", 0x8B08A3D9, EmptyDataset(), "global UI package");
    return all;
}

} // namespace sampledisc
