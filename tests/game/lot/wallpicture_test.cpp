// A picture of the walls: a 4 x 4-tile walled room on an 8 x 8 lot, built by the lot level's load into wall
// runs and pieces, seen from above through a fixed camera and drawn by each face's own draw on the console
// frame device, the graphics device and the substitute's pixel pipeline, once in wall mode 0 (parts 0, 1, 3
// and 4 stand) and once in wall mode 2 (parts 0, 2 and 4: cut away). The test wall models put their five
// parts side by side along the face line in five flat colours. The pictures are compared with the ones the
// generator computes from the same walls (tools/make_reference_pictures.py, scenes "wall-runs-mode0" and
// "wall-runs-mode2"); a failing comparison writes actual, reference and difference pictures. A third case
// fades every face to 0.5 over a red frame and checks that its lit part blends by the fade.
#include "wall_picture_fixture.h"

#include <cstdlib>
#include <map>
#include <string>

#include "flat_shader.h"
#include "graphics/e_renderer.h"
#include "math/e_matrix.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "picture_compare.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace walltest {
namespace wallpicture_test {

constexpr u32 kWidth = 640, kHeight = 512;
// The view: a world unit is kTile pixels, world (0, 0) at pixel (kLeft, kTop), world x to the right and
// world y down. The generator holds the same numbers.
constexpr f32 kTile = 64.0f, kLeft = 64.0f, kTop = 64.0f;

class WallPicture : public WallRasterTest {
protected:
    // The room: tiles (x, y) with x and y in 1..4, walls all round it (the room manager puts the far faces
    // on the neighbours outside).
    void BuildRoom()
    {
        AddPartShaders();
        AddPlainModels();
        MakeLot(8, 8);
        WalledRoom(1, 4, 1);
        MakeRooms();
        Load();
        ASSERT_NE(lot->GetWalls(), nullptr);
        ASSERT_EQ(Faces(*lot->GetWalls()).size(), 32u);
    }

    void Draw(u32 wallMode)
    {
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
        lot->SetWallMode(wallMode);
        ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
        ASSERT_NE(device, nullptr);
        floortest::SetTopDownView(device, kTile, kLeft, kTop, kWidth, kHeight);
        ERenderContext context;
        context.device = device;
        for (EIWallPart* face : Faces(*lot->GetWalls())) {
            ASSERT_NE(face->GetModel(), nullptr);
            face->Draw(&context);
        }
        GXDrawDone();
    }

    void Compare(const char* scene)
    {
        std::string findings;
        for (const SubGxFinding& f : SubGxFindings())
            findings += f.code + ": " + f.text + "\n";
        EXPECT_EQ(findings, "") << "the graphics state the draw left";
        EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture(std::string(scene) + "-efb"), scene));
    }
};

TEST_F(WallPicture, AWalledRoomStandingInWallModeZeroMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(BuildRoom());
    ASSERT_NO_FATAL_FAILURE(Draw(0));
    Compare("wall-runs-mode0");
}

TEST_F(WallPicture, AWalledRoomCutAwayInWallModeTwoMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    ASSERT_NO_FATAL_FAILURE(BuildRoom());
    ASSERT_NO_FATAL_FAILURE(Draw(2));
    Compare("wall-runs-mode2");
}

// A fading face draws through the order table, each part at its own alpha over what lies below: the lit parts
// too (their alpha comes from the lit channel, which the opacity then scales), so part 1 at fade 0.5 is half
// its lit colour over the frame, while part 0 stays opaque.
TEST_F(WallPicture, AFadingFacesLitPartBlendsByTheFadeOverWhatLiesBelow)
{
    for (u32 k = 0; k < 2; ++k) {
        mattest::RecordSpec spec;   // lit, a grey material, untextured
        spec.TextureCount = 0;
        for (u32 c = 0; c < 3; ++c)
            spec.DiffuseColor[c] = spec.AmbientColor[c] = 0.5f;
        ERShader* shader = new ERShader();
        mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
        shader->ReadFromFile(stream);
        gShaderSet.AddResource(shader, EIWallPart::kPartIds[k]);
    }
    for (u32 k = 2; k < EIWallPart::kParts; ++k)
        AddFlatShader(EIWallPart::kPartIds[k]);
    AddPlainModels();
    MakeLot(8, 8);
    WalledRoom(1, 4, 1);
    MakeRooms();
    Load();
    // Every room lit by a grey ambient light, so that the lit parts draw a grey that is not black.
    for (u16 room = 0; room <= 1; ++room) {
        if (EIAmbLight* light = lot->GetRoomLight(room)) {
            light->intensity = 1.0f;
            light->colour[0] = light->colour[1] = light->colour[2] = 0.6f;
        }
    }
    level->lightGrid.Rebuild(level->instanceList, level->GetRoomCount());
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFFFF0000);
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    lot->SetWallMode(0);
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    floortest::SetTopDownView(device, kTile, kLeft, kTop, kWidth, kHeight);
    ERenderContext context;
    context.device = device;
    const std::vector<EIWallPart*> faces = Faces(*lot->GetWalls());
    ASSERT_EQ(faces.size(), 32u);
    for (EIWallPart* face : faces) {
        face->SetViewState(1, 1);   // fading
        face->fade[0] = 0.5f;
        face->Draw(&context);
    }
    level->renderContext.device = device;
    level->FlushOrderTable();
    GXDrawDone();

    std::map<u32, u32> counts;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            ++counts[SubGxEfbColour(x, y) & 0xFFFFFF];
    // Part 0: the lit colour, opaque: a grey (the material's) that is not the frame's.
    u32 lit = 0;
    for (const auto& [colour, n] : counts)
        if ((colour >> 16 & 0xFF) == (colour & 0xFF) && (colour >> 8 & 0xFF) == (colour & 0xFF) && colour != 0)
            lit = colour;
    ASSERT_NE(lit, 0u) << "a grey part";
    EXPECT_EQ(counts[lit], 1920u) << "part 0 of the 32 faces alone is drawn in the lit colour";
    // Part 1: half the lit colour over the red frame.
    const u32 grey = lit & 0xFF;
    u32 blended = 0;
    for (const auto& [colour, n] : counts) {
        const int r = int(colour >> 16 & 0xFF), g = int(colour >> 8 & 0xFF), b = int(colour & 0xFF);
        if (std::abs(r - int((grey + 255) / 2)) <= 1 && std::abs(g - int(grey / 2)) <= 1 &&
            std::abs(b - int(grey / 2)) <= 1)
            blended += n;
    }
    EXPECT_EQ(blended, 1920u) << "part 1 of every face at half its lit colour over the frame (lit colour "
                              << std::hex << lit << ")";
}

} // namespace walltest

} // namespace wallpicture_test
