// The sample disc's UI font entered into the engine's resource sets, as the disc's loads leave it: its page's
// texture and shader resident in "textures" and "shaders", and the font made from the disc's font file under
// the id a test gives. The sets must be started (Init) with their readers installed; the caller releases the
// font and empties the sets.
#pragma once

#include <string>

#include "font/e_rfont.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "sample_font.h"
#include "stream_test_support.h"

namespace samplefont {

inline EResource* Make(EResourceSet& set, const streamtest::Bytes& bytes, u32 id)
{
    streamtest::ByteStream stream(bytes);
    return set.Create(&stream, u32(bytes.size()), id);
}

// The shaders, textures and fonts sets started with their readers installed, the fonts' text scales 1.
inline void StartSets()
{
    ERShader::InstallReader();
    ERTexture::InstallReader();
    ERFont::InstallReader();
    gShaderSet.Init("shaders");
    gTextureSet.Init("textures");
    gFontSet.Init("fonts");
    ERFont::sTextScale = 1.0f;
    ERFont::sSecondTextScale = 1.0f;
}

// The font released (when given) and the three sets emptied and shut down.
inline void StopSets(ERFont*& font)
{
    if (font)
        font->Release();
    font = nullptr;
    for (EResourceSet* set : {static_cast<EResourceSet*>(&gShaderSet), static_cast<EResourceSet*>(&gTextureSet)}) {
        set->PurgeAll();
        DestroyTableResources(*set);
        set->Shutdown();
    }
    gFontSet.Shutdown();
}

// The font, or null with the problem. `resident`: the font is also entered in the fonts set's table, so that
// the game finds it by id.
inline ERFont* Enter(const std::string& sources, u32 fontId, bool resident, std::string* problem)
{
    sampledisc::FontSource source;
    if (!sampledisc::ReadFontSource(sources, &source, problem))
        return nullptr;
    // The texture first: the shader takes its page from the set as it is made.
    EResource* texture = Make(gTextureSet, sampledisc::FontPageTexture(source), sampledisc::FontPageTextureId());
    if (!texture) {
        *problem = "the font's page texture was not made";
        return nullptr;
    }
    gTextureSet.AddResource(texture, sampledisc::FontPageTextureId());
    EResource* shader = Make(gShaderSet, sampledisc::FontPageShader(sampledisc::FontPageTextureId()),
                             sampledisc::FontPageShaderId());
    if (!shader) {
        *problem = "the font's page shader was not made";
        return nullptr;
    }
    gShaderSet.AddResource(shader, sampledisc::FontPageShaderId());
    ERFont* font = EStorableCast<ERFont>(Make(gFontSet, sampledisc::UIFontFile(true), fontId));
    if (!font) {
        *problem = "the font was not made";
        return nullptr;
    }
    if (resident)
        gFontSet.AddResource(font, fontId);
    return font;
}

} // namespace samplefont
