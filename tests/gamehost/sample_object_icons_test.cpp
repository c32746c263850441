// The sample objects' catalogue icons on the sample disc read back through the game's readers: each object's
// icon ("NAME-icon", the thumbnail the catalogue's cells and the shop show) is one unlit stage sampling a
// texture of the object's one colour, which the UI's custom shapes draw (they take a picture's texture, not
// its material colour); the icon of an object offered in colours (the chair) is an animated pass of that
// texture whose texture-sequence mode is 2, the mark by which the shop offers it in colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/e_shaderpass.h"
#include "heap_test_support.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "sample_disc_support.h"
#include "sample_object_models.h"
#include "sample_object_shapes.h"
#include "sample_objects.h"
#include "stream_test_support.h"
#include "../engine/material/image_texture_support.h"

namespace sample_object_icons_test {

using sampledisc::Bytes;

class SampleObjectIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetResourceHeap(), 4u << 20);
        ERShader::InstallReader();
        ERTexture::InstallReader();
        index = sampletest::ReadFile(std::string(SAMPLE_DISC_PATH) + "/data/index.ind");
        ASSERT_FALSE(index.empty()) << "no sample disc at " << SAMPLE_DISC_PATH;
        shaders = sampletest::ReadFile(sampletest::ArchivePath(SAMPLE_DISC_PATH, "shaders"));
        textures = sampletest::ReadFile(sampletest::ArchivePath(SAMPLE_DISC_PATH, "textures"));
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

TEST_F(SampleObjectIcons, EachIconIsOneUnlitStageSamplingATextureOfTheObjectsColour)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(SAMPLE_DISC_SOURCES, &objects, &problem)) << problem;
    ASSERT_TRUE(sampledisc::ReadObjectShapes(SAMPLE_DISC_SOURCES, &objects, &problem)) << problem;
    bool sawChair = false;
    for (const sampledisc::ObjectSource& object : objects) {
        SCOPED_TRACE(object.name);
        const bool inColours = !object.colourEntries.empty();
        auto* shader = EStorableCast<ERShader>(FromDisc("shaders", shaders, sampledisc::ObjectIconId(object.name)));
        ASSERT_NE(shader, nullptr);
        const EShaderPass* pass = shader->GetPass();
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->StagesInUse(), 1u);
        EXPECT_FALSE(pass->HasColourBlock()) << "unlit: the texture's colour, not a material's";
        const u32 textureId = sampledisc::ObjectIconTextureId(object.name);
        if (inColours) {
            EXPECT_EQ(shader->GetTextureSequenceMode(), 2) << "offered in colours";
            ASSERT_EQ(shader->GetFrameCount(), 1u);
            EXPECT_EQ(shader->GetFrameId(0), textureId);
        } else {
            EXPECT_EQ(shader->GetTextureSequenceMode(), -1) << "a still picture";
            EXPECT_EQ(shader->GetStageTextureId(0), textureId);
        }
        shader->Release();
        auto* texture = EStorableCast<ERTexture>(FromDisc("textures", textures, textureId));
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->GetPlatformTexture(), nullptr);
        const std::vector<u32> palette = imagetest::ReadPalette(texture->GetPlatformTexture());
        ASSERT_FALSE(palette.empty());
        EXPECT_EQ(palette[0], u32(object.colour[0]) << 24 | u32(object.colour[1]) << 16 | u32(object.colour[2]) << 8 | 0xFFu);
        texture->Release();
        if (object.name == "chair") {
            sawChair = true;
            EXPECT_TRUE(inColours) << "object_shapes.txt offers the chair in colours";
        }
    }
    EXPECT_TRUE(sawChair);
}

} // namespace sample_object_icons_test
