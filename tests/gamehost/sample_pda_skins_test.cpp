// The handheld's skins on the sample disc read back through the game's readers: each of the nineteen skins'
// seven pictures is a shader under the id of the shell's skin table, one unlit stage sampling a texture of the
// picture's one colour (pda_skins.txt, lightened for the screen's frame, darkened for the button strip).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/e_shaderpass.h"
#include "heap_test_support.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "pda/shell/pdatarget.h"
#include "resource/e_resourcesets.h"
#include "sample_disc_support.h"
#include "sample_pda.h"
#include "stream_test_support.h"
#include "../engine/material/image_texture_support.h"
#include "tree_paths.h"

namespace sample_pda_skins_test {

using sampledisc::Bytes;

class SamplePdaSkins : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetResourceHeap(), 4u << 20);
        ERShader::InstallReader();
        ERTexture::InstallReader();
        index = sampletest::ReadFile(treepaths::SampleDisc() + "/data/index.ind");
        ASSERT_FALSE(index.empty()) << "no sample disc at " << treepaths::SampleDisc();
        shaders = sampletest::ReadFile(sampletest::ArchivePath(treepaths::SampleDisc(), "shaders"));
        textures = sampletest::ReadFile(sampletest::ArchivePath(treepaths::SampleDisc(), "textures"));
    }

    // The stored entry of `id` in `set` (its archive's bytes in `archive`) made by the set's reader; null when
    // absent.
    EResource* FromDisc(const char* set, const Bytes& archive, u32 id) const
    {
        u32 offset = 0, size = 0;
        if (!sampletest::IndexEntry(index, set, id, &offset, &size) || u64(offset) + size > archive.size())
            return nullptr;
        streamtest::ByteStream stream(Bytes(archive.begin() + offset, archive.begin() + offset + size));
        return EGetResourceSet(set)->Create(&stream, size, id);
    }

    Bytes index, shaders, textures;
};

TEST_F(SamplePdaSkins, EverySkinsPicturesAreOneUnlitStageSamplingATextureOfThePicturesColour)
{
    std::vector<sampledisc::PdaSkinSource> skins;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadPdaSkins(treepaths::SampleDiscSources(), &skins, &problem)) << problem;
    ASSERT_EQ(skins.size(), size_t(PDATarget::kSkins));
    for (const sampledisc::PdaSkinSource& skin : skins)
        for (s32 word = 0; word <= PDATarget::kSkinShaders; ++word) {
            SCOPED_TRACE(std::to_string(skin.skin) + " word " + std::to_string(word));
            const u32 textureId = sampledisc::PdaSkinTextureId(skin.skin, word);
            auto* shader = EStorableCast<ERShader>(FromDisc("shaders", shaders, PDATarget::GetSkinTexture(skin.skin, word)));
            ASSERT_NE(shader, nullptr);
            ASSERT_NE(shader->GetPass(), nullptr);
            EXPECT_EQ(shader->GetPass()->StagesInUse(), 1u);
            EXPECT_EQ(shader->GetStageTextureId(0), textureId);
            shader->Release();
            auto* texture = EStorableCast<ERTexture>(FromDisc("textures", textures, textureId));
            ASSERT_NE(texture, nullptr);
            ASSERT_NE(texture->GetPlatformTexture(), nullptr);
            const std::vector<u32> palette = imagetest::ReadPalette(texture->GetPlatformTexture());
            ASSERT_FALSE(palette.empty());
            u8 rgb[3] = {};
            sampledisc::PdaSkinPictureColour(skin.colour, word, rgb);
            EXPECT_EQ(palette[0], u32(rgb[0]) << 24 | u32(rgb[1]) << 16 | u32(rgb[2]) << 8 | 0xFFu);
            texture->Release();
        }
    // The lighter frame and the darker strip of skin 0 (64, 120, 200), as the generator's picture draws them.
    ASSERT_EQ(skins[0].skin, 0);
    u8 frame[3] = {}, strip[3] = {};
    sampledisc::PdaSkinPictureColour(skins[0].colour, 5, frame);
    sampledisc::PdaSkinPictureColour(skins[0].colour, 6, strip);
    EXPECT_EQ(std::vector<u8>(frame, frame + 3), (std::vector<u8>{127, 165, 218}));
    EXPECT_EQ(std::vector<u8>(strip, strip + 3), (std::vector<u8>{42, 80, 133}));
}

} // namespace sample_pda_skins_test
