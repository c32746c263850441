// Helpers for the texture and shader tests: the file builders (material_builders.h) and a fixture with the
// textures and shaders sets ready and a graphics device.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "case_reset.h"
#include "disc_index_test_support.h"
#include "recording_render_device.h"
#include "stage_binding_device.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "heap_test_support.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "material_builders.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"   // the loader stops after each case
#include "stream_test_support.h"

namespace mattest {

// ---- Fixture ------------------------------------------------------------------------------------------

// The two global sets leave the loader's list after each case that initialised them (what their tables held
// stays with the case), and the shader's switch selection and localisation list go back to none.
inline void ShutDownMaterialSets()
{
    for (EResourceSet* set : {static_cast<EResourceSet*>(&gShaderSet), static_cast<EResourceSet*>(&gTextureSet)})
        if (set->IsInitialised())
            set->Shutdown();
    ERShader::SetSwitchSelector(0);
    ERShader::SetLocalizationList(nullptr, 0);
}
inline const bool kMaterialSetsReset = casereset::AfterEachCase(&ShutDownMaterialSets);

// MainHeap with memory, the two sets initialised and making their kinds, and a graphics device.
class MaterialTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap(16u << 20);
        ERShader::InstallReader();
        ERTexture::InstallReader();
        gTextureSet.Init("textures");
        gShaderSet.Init("shaders");
        ERenderer::sDrawingWaits = 0;
    }

    // A texture of 4 x 4 texels at 32 bits built from an image, set-less, with its one reference.
    static ERTexture* MakeTexture(u8 seed = 1)
    {
        TextureSpec spec;
        spec.width = 4;
        spec.height = 4;
        Bytes image = Image(spec, 64, seed);
        ERTexture* texture = new ERTexture();
        EXPECT_TRUE(texture->LoadFromImage(image.data(), u32(image.size())));
        return texture;
    }

    // A texture entered in the textures set under `id`; the test holds its reference.
    static ERTexture* AddTexture(u32 id, u8 seed = 1)
    {
        ERTexture* texture = MakeTexture(seed);
        gTextureSet.AddResource(texture, id);
        return texture;
    }

    // A shader read from a SHDR file on a stream, set-less, with its one reference.
    static ERShader* ReadShader(const Bytes& file)
    {
        ERShader*  shader = new ERShader();
        ByteStream stream(file);
        shader->ReadFromFile(stream);
        return shader;
    }

    StageBindingDevice bindings;   // declared first: the render device binds on it
    RecordingRenderDevice   device;
};

} // namespace mattest
