// The drawn balloons' test shader: unlit and untextured, drawing its vertex colours, made resident in the
// shaders set under an id (the set's reader installed and the set initialised by the caller).
#pragma once

#include "../../support/material_builders.h"
#include "material/e_rshader.h"
#include "resource/e_resourcesets.h"

namespace balloontest {

inline void AddShader(u32 id)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    spec.MaterialFlags = 0;
    spec.Stages[0].StateFlags = 0;
    ERShader* shader = new ERShader();
    mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
    shader->ReadFromFile(stream);
    gShaderSet.AddResource(shader, id);
}

} // namespace balloontest
