// A test shader that is unlit and untextured and draws its vertex colours, made resident in the shaders set
// under an id (the set's reader installed and the set initialised by the caller).
#pragma once

#include "material/e_rshader.h"
#include "material_builders.h"
#include "resource/e_resourcesets.h"

namespace mattest {

inline void AddFlatShader(u32 id)
{
    RecordSpec spec;
    spec.TextureCount = 0;
    spec.MaterialFlags = 0;
    spec.Stages[0].StateFlags = 0;
    ERShader* shader = new ERShader();
    ByteStream stream(ShaderFile(Record(spec)));
    shader->ReadFromFile(stream);
    gShaderSet.AddResource(shader, id);
}

} // namespace mattest
