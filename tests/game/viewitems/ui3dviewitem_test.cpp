// The UI 3D viewport's model item: its states from creation to playing and finishing, the framing values of
// its model, the animation's end (looped, held, finished), the spin, the shader animation waiting for the
// model, and its draw into a recording device (skinning or model matrices, the scale matrix of a static item).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../../support/anim_player_builders.h"
#include "../../support/lit_model_sets.h"
#include "../../support/recording_render_device.h"
#include "e_system.h"
#include "graphics/e_materialstate.h"
#include "material/e_rshader.h"
#include "material_builders.h"
#include "model/e_rmodel.h"
#include "scene/e_istaticmodel.h"
#include "viewitems/ui3dviewitem.h"

namespace ui3dviewitem_test {

constexpr u32 kModel = 0x3D0001, kSkinnedModel = 0x3D0002, kSkeleton = 0x3D0100, kAnimation = 0x3D0200;
constexpr u32 kShader = 0x3D0300, kAnimatedShader = 0x3D0301;
// The box's half extents are 1, 2 and 1.5 and its middle is (0, 0, 1.5). The framing test's
// numbers follow from these, so changing the box means working them out again.
constexpr f32 kLow[3] = {-1.0f, -2.0f, 0.0f}, kHigh[3] = {1.0f, 2.0f, 3.0f};

// Registers a shader whose record has no textures and no material or stage flags, so shaders made
// here differ only in `passFlags`.
void AddShader(u32 id, u32 passFlags)
{
    mattest::RecordSpec spec;
    spec.TextureCount = 0;
    spec.MaterialFlags = 0;
    spec.PassFlags = passFlags;
    spec.Stages[0].StateFlags = 0;
    ERShader* shader = new ERShader();
    mattest::ByteStream stream(mattest::ShaderFile(mattest::Record(spec)));
    shader->ReadFromFile(stream);
    gShaderSet.AddResource(shader, id);
}

// A box model of the test's box under `id`, of the given scale, skinned or not, drawn with `shader`.
ERModel* AddBox(u32 id, u32 shader, f32 scale = 1.0f, bool skinned = false)
{
    // The corners go in unscaled and the scale is stored beside them, so a model of scale 2 has
    // the same box data as one of scale 1.
    modeltest::ModelSpec spec = modeltest::LitBox(shader, kLow, kHigh);
    spec.scale = scale;
    spec.skinned = skinned ? 1 : 0;
    return litmodels::AddModel(spec, id);
}

// Opens the resource sets, fills them with the two shaders, two models, a three-bone skeleton and
// its animation, and owns the items a test makes. Tests drive items through `Step`, which moves
// the frame number and the item together.
class ViewItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        litmodels::OpenSets();
        resources = std::make_unique<animtest::Resources>(false);
        AddShader(kShader, 0);
        AddShader(kAnimatedShader, EMaterialState::kAnimated);
        ASSERT_NE(AddBox(kModel, kShader), nullptr);
        ASSERT_NE(AddBox(kSkinnedModel, kShader, 1.0f, true), nullptr);
        resources->Chain(kSkeleton, 3);
        resources->Played(kAnimation, 3, 1)->frameCount = 6;   // a tenth of a second at 60 frames a second
        // Set again for every test, since it is a static and the spin test leaves it at a
        // thirtieth of a second.
        ESystem::sFrameTime = 1.0f / 60.0f;
        animtest::SetFrame(1);
    }
    void TearDown() override
    {
        // Items go first, while the models and animation data they refer to still exist; the sets
        // are closed last.
        items.clear();
        resources.reset();
        litmodels::CloseSets({&gAnimationSet, &gCharacterSet});
    }
    UI3DViewItem* Item(u32 model, bool animated)
    {
        // The fixture keeps ownership. The returned pointer stays good when the vector grows,
        // because only the `unique_ptr` moves and not the item.
        items.push_back(std::make_unique<UI3DViewItem>());
        UI3DViewItem* item = items.back().get();
        item->modelId = model;
        if (animated) {
            item->characterId = kSkeleton;
            item->animationId = kAnimation;
            item->isStatic = 0;
        }
        return item;
    }
    // Steps the item (a frame each), the clock going on with it.
    void Step(UI3DViewItem* item, u32 frames = 1)
    {
        for (u32 i = 0; i < frames; ++i) {
            // The number is raised before the update, so no two updates share a frame: `SetUp`
            // sets frame 1 and the first step runs as frame 2.
            animtest::SetFrame(++frame);
            item->Update();
        }
    }
    std::unique_ptr<animtest::Resources>       resources;
    std::vector<std::unique_ptr<UI3DViewItem>> items;
    RecordingRenderDevice                      device;
    u32                                        frame = 1;
};

TEST_F(ViewItemTest, AStaticItemLoadsWaitsForTheStartAndPlaysForGoodDrawnByItsScaleMatrixAndTransform)
{
    UI3DViewItem* item = Item(kModel, false);
    EXPECT_EQ(item->kind, 1u);
    EXPECT_EQ(item->replay, 1u);
    EXPECT_EQ(item->pendingAnimation, -1);
    item->transform->At(3, 0) = 4.0f;
    std::vector<u32> states;
    for (int i = 0; i < 4; ++i) {
        Step(item);
        states.push_back(item->state);
    }
    // The first update leaves state 0 for 1 and the second reaches 2, where the item stays for as
    // long as `start` is 0.
    EXPECT_EQ(states, (std::vector<u32>{1, 2, 2, 2})) << "state 2 waits for the start";
    EXPECT_EQ(item->loaded, 1u);
    EXPECT_EQ(item->player, nullptr);
    EXPECT_FALSE(item->IsShown());
    item->Draw(&device);
    EXPECT_EQ(item->drawn, 0u) << "not visible yet";

    item->start = 1;
    // Thirty steps are half a second, five times the length of the test animation, yet an item
    // without an animation has no end to reach.
    Step(item, 30);
    EXPECT_EQ(item->state, 3u) << "a static item stays";
    EXPECT_EQ(item->finished, 0u);
    EXPECT_TRUE(item->IsShown());
    // Drops earlier calls, so the matrices and passes checked below come from this one draw.
    device.ClearCalls();
    item->Draw(&device);
    EXPECT_EQ(item->drawn, 1u);
    const std::vector<f32>& loaded = device.GetLoadedMatrices();
    ASSERT_EQ(loaded.size(), 16u) << "one model matrix";
    EMatrix4 expected;
    // The scale comes first and the transform second. The translation is in row 3, so element 12
    // (row 3, column 0) is the 4.0 set above.
    EMatrix4::Multiply(expected, item->model->GetScaleMatrix(), *item->transform);
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(loaded[i], expected.m[i]) << i;
    EXPECT_EQ(loaded[12], 4.0f);
    u32 passes = 0;
    for (const RecordedCall& call : device.GetCalls())
        passes += call.op == RecordedCall::kSetPassState ? 1 : 0;
    EXPECT_GT(passes, 0u) << "the box's group was drawn with its pass";
}

TEST_F(ViewItemTest, ItemsWithoutTheirIdsNeverLeaveStateZero)
{
    // One item for each missing id: no model, no animation, no skeleton. `start` is set on all
    // three to show that it cannot move an item on without its ids.
    UI3DViewItem* none = Item(0, false);
    UI3DViewItem* noAnimation = Item(kModel, true);
    noAnimation->animationId = 0;
    UI3DViewItem* noSkeleton = Item(kModel, true);
    noSkeleton->characterId = 0;
    for (UI3DViewItem* item : {none, noAnimation, noSkeleton}) {
        item->start = 1;
        Step(item, 5);
        EXPECT_EQ(item->state, 0u);
        item->Draw(&device);
        EXPECT_EQ(item->drawn, 0u);
    }
}

TEST_F(ViewItemTest, TheFramingValuesComeFromTheModelsBoxOrItsNarrowedBox)
{
    ASSERT_NE(AddBox(UI3DViewItem::kNarrowedModel, kShader), nullptr);
    ASSERT_NE(AddBox(0x3D0003, kShader, 2.0f), nullptr);
    struct Case {
        u32 model;
        f32 radius;
        f32 centre[3];
    };
    // The plain box has radius sqrt(1 + 4 + 2.25) = 2.6926 and its centre 1.5 above the place, so
    // z is 7 + 1.5 = 8.5. At scale 2 both double: 5.3852, and 7 + 3 = 10. The narrowed model has
    // the same box data but gets a smaller radius and a centre only 0.3 up.
    const Case cases[] = {
        {kModel, 2.6926f, {5.0f, 6.0f, 8.5f}},
        {UI3DViewItem::kNarrowedModel, 1.3865f, {5.0f, 6.0f, 7.3f}},
        {0x3D0003, 5.3852f, {5.0f, 6.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        UI3DViewItem* item = Item(c.model, false);
        item->transform->At(3, 0) = 5.0f;
        item->transform->At(3, 1) = 6.0f;
        item->transform->At(3, 2) = 7.0f;
        // Two steps are enough: the framing values are there once state 2 is reached, without
        // `start`.
        Step(item, 2);
        ASSERT_EQ(item->state, 2u);
        EXPECT_NEAR(item->radius, c.radius, 1e-3f) << std::hex << c.model;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(item->centre[i], c.centre[i], 1e-4f) << std::hex << c.model << " axis " << i;
    }
}

TEST_F(ViewItemTest, TheSpinTurnsTheItemBySixtiethsOfASecond)
{
    UI3DViewItem* item = Item(kModel, false);
    item->spin[2] = 0.02f;
    item->start = 1;
    // These steps take the item through its loading, so that the turn is measured from `before` on
    // and not from creation.
    Step(item, 3);
    // A frame now lasts two sixtieths, so each step turns by 0.02 * 2 = 0.04, and two steps by
    // 0.08.
    ESystem::sFrameTime = 1.0f / 30.0f;
    const f32 before = item->rotation[2];
    Step(item);
    EXPECT_NEAR(item->rotation[2] - before, 0.04f, 1e-6f);
    Step(item);
    EXPECT_NEAR(item->rotation[2] - before, 0.08f, 1e-6f);
}

TEST_F(ViewItemTest, AnAnimatedItemLoopsWithReplayHoldsAtTheEndOrFinishes)
{
    struct Case {
        u32  replay, holdAtEnd;
        bool finishes;
    };
    // The middle case shows that `holdAtEnd` wins over `replay`: with both set the animation does
    // not loop.
    const Case cases[] = {{1, 0, false}, {1, 1, true}, {0, 0, true}};
    for (const Case& c : cases) {
        UI3DViewItem* item = Item(kModel, true);
        item->replay = c.replay;
        item->holdAtEnd = c.holdAtEnd;
        item->start = 1;
        Step(item, 3);
        ASSERT_EQ(item->state, 3u);
        ASSERT_NE(item->player, nullptr);
        EXPECT_EQ(item->player->GetTrackAnimId(UI3DViewItem::kCurrentTrack), kAnimation);
        EXPECT_EQ(item->player->globalScale, 1.0f) << "the model's scale";
        // The animation is 6 frames long, so 40 steps run past its end more than six times; a
        // looping item must still be in state 3.
        Step(item, 40);
        EXPECT_EQ(item->state, c.finishes ? 4u : 3u) << "replay " << c.replay << " hold " << c.holdAtEnd;
        EXPECT_EQ(item->finished, c.finishes ? 1u : 0u);
        EXPECT_EQ(item->IsShown(), !c.finishes);
        if (c.holdAtEnd) {
            // A held track rests just short of its end, at 0.999 and not at 1.
            EXPECT_NEAR(item->player->GetTrackFraction(UI3DViewItem::kCurrentTrack), 0.999f, 1e-4f);
        }
    }
}

TEST_F(ViewItemTest, ASkinnedModelDrawsWithSkinningMatricesAnotherWithModelMatrices)
{
    // Both items are animated on the same three-bone skeleton, so the model's skinned flag alone
    // decides which device call carries the matrices.
    for (bool skinned : {true, false}) {
        UI3DViewItem* item = Item(skinned ? kSkinnedModel : kModel, true);
        item->start = 1;
        Step(item, 4);
        ASSERT_TRUE(item->IsShown());
        device.ClearCalls();
        item->Draw(&device);
        EXPECT_EQ(item->drawn, 1u);
        u32 palettes = 0, matrices = 0;
        for (const RecordedCall& call : device.GetCalls()) {
            if (call.op == RecordedCall::kSetMatrixPalette) {
                ++palettes;
                // Compares the pointer: the palette handed over is the player's own bone matrix
                // array.
                EXPECT_EQ(call.object, item->player->GetBoneMatrices());
                EXPECT_EQ(call.value, 3u) << "the skeleton's bones";
            } else if (call.op == RecordedCall::kSetMatrices) {
                ++matrices;
                EXPECT_EQ(call.value, 3u);
            }
        }
        EXPECT_EQ(palettes, skinned ? 1u : 0u);
        EXPECT_EQ(matrices, skinned ? 0u : 1u);
    }
}

TEST_F(ViewItemTest, AShaderAnimationWaitsForTheModelAndForAnAnimatedShader)
{
    ASSERT_NE(AddBox(0x3D0004, kAnimatedShader), nullptr);
    // The same steps with both shaders: the animated one takes the 7 and clears the pending value
    // to -1, the other leaves it pending and its pass argument at 0.
    for (bool animatedShader : {true, false}) {
        UI3DViewItem* item = Item(animatedShader ? 0x3D0004 : kModel, false);
        item->SetAnimation(7);
        EXPECT_EQ(item->pendingAnimation, 7) << "recorded only";
        Step(item, 2);
        EXPECT_EQ(item->pendingAnimation, 7) << "loaded, not yet in state 2's step";
        EXPECT_EQ(item->instance->GetPassArgument(), 0u);
        // The third step is the first that begins in state 2, and there the pending animation is
        // passed to the model instance. `start` is never set, so this does not depend on the item
        // playing.
        Step(item);
        EXPECT_EQ(item->pendingAnimation, animatedShader ? -1 : 7);
        EXPECT_EQ(item->instance->GetPassArgument(), animatedShader ? 7u : 0u);
    }
}

} // namespace ui3dviewitem_test
