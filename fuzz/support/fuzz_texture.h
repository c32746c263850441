// A 4 x 4 texture made by the renderer from a stored image, entered as a resident of the "textures" set:
// what readers that name a texture find loaded.
#pragma once

#include "fuzz_resources.h"
#include "material/e_rtexture.h"
#include "material_builders.h"
#include "resource/e_resourcesets.h"

namespace fuzz {

inline void AddResidentTexture(Residents& residents, u32 id)
{
    mattest::TextureSpec spec;
    spec.width = 4;
    spec.height = 4;
    const Bytes image = mattest::Image(spec, 64);
    ERTexture* texture = new ERTexture();
    if (!texture->LoadFromImage(image.data(), u32(image.size())))
        Fail("the resident texture could not be made");
    residents.Add(gTextureSet, texture, id);
}

} // namespace fuzz
