// A picture test of the animation player's pose drawn through a skinned model: a bar of two bones, each
// bone's half a sub-model bound to it, posed by a one-key animation that turns bone 1 by 90 degrees about z,
// drawn by the player (ApplyToModel) through the console render device, the GX device and the substitute's
// pixel pipeline, against the picture the generator draws from the same shapes
// (tools/make_reference_pictures.py, scene "anim-bar").
#include "gx_test_support.h"

#include "anim/e_animplayer.h"
#include "anim_player_builders.h"
#include "graphics/e_renderer.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace animposepicture_test {

using namespace modeltest;

constexpr u32 kWidth = 640, kHeight = 512;
constexpr u32 kBar = 0xC7, kTurn = 0xA7;

// One sub-model entry: a block of the four corners (x0, y0)-(x1, y1) in pixels at depth 0.5, as a strip,
// coloured `rgb`, bound by a bone record to palette matrix `bone`.
Bytes Quad(f32 x0, f32 y0, f32 x1, f32 y1, u8 bone, const u8 rgb[3])
{
    BlockSpec b;
    b.vertices = 4;
    b.positions = {x0, y0, 0.5f, 1.0f, x0, y1, 0.5f, 1.0f, x1, y0, 0.5f, 1.0f, x1, y1, 0.5f, 1.0f};
    for (u32 v = 0; v < 4; ++v)
        b.colours.insert(b.colours.end(), {rgb[0], rgb[1], rgb[2], 255});
    Bytes records = {1, 0, bone, 0};   // the bone record: palette matrix `bone` in slot 0
    const Bytes block = BlockRecord(b, kColours);
    records.insert(records.end(), block.begin(), block.end());
    return EntryPayload(kColours, 0, 1, {records});
}

class AnimPosePicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        // The sets' tables come from the main heap the console memory has just laid out again.
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gCharacterSet), static_cast<EResourceSet*>(&gAnimationSet)})
            set->GetTable().Reserve(16);
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    }
    void TearDown() override
    {
        player.FreeAll();
        made.Release();
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    animtest::Resources made{false};
    EAnimPlayer         player;
};

TEST_F(AnimPosePicture, ABarTurnedAtItsJointDrawsAsTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    animtest::SetFrame(400);
    // Bone 1's pivot lies in the gap between the halves: (300, 250).
    ASSERT_NE(made.Character(kBar, {{-1, {0, 0, 0}}, {0, {300, 250, 0}}}), nullptr);
    ERAnim* turn = made.Anim(kTurn, 1, 2);
    turn->valueE = 0;
    animtest::SetRotation(*turn, 1, EVector3::ZAxis, 1.57079633f);

    const u8 red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
    ModelSpec spec;
    spec.skinned = 1;
    spec.bones = {0, 1};
    spec.entries = {{Quad(200, 240, 290, 260, 0, red)}, {Quad(310, 240, 410, 260, 1, green)}};
    const Bytes file = ModelFile(Payload(spec));
    ByteStream  stream(file);
    ERModel*    model = static_cast<ERModel*>(ERModel::ReadForSet(gModelSet, &stream, u32(file.size()), 0x600D));
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->IsSkinned());

    ASSERT_TRUE(player.SetCharacter(kBar, 1, 0));
    ASSERT_NE(player.StartTrack(1, kTurn), nullptr);
    EMatrix4 root;
    EMatrix4::SetIdentity(root);
    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);
    state.ProjectionKind = 1;   // pixels
    state.Mark(EGXStateBlock::kProjection);
    const int context = 0;
    player.ApplyToModel(frame, model, root, &context);
    gRenderer->ReleaseDevice(frame);
    EXPECT_EQ(Findings(), "");
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("anim-bar-efb"), "anim-bar"));
    model->Destroy();
}

} // namespace animposepicture_test
