// A picture of object models: two objects of one type stand on lot tiles (2, 1) and (2, 6) facing direction
// 2, their graphic state binding a lit box model (0.8 x 0.4 x 0.6 tiles, centred on its tile) through a lit
// shader. The level's outdoor ambient and directional lights light them; the second object is highlighted
// for the first player's view, half-way through its flash. The object models gather their lights on the
// level's draw, which hands them to the console frame device; the substitute's lighting and pixel pipeline
// draw them. The frame is compared with the picture the generator computes from the same numbers
// (tools/make_reference_pictures.py, scene "object-models-lit"); a failing comparison writes actual,
// reference and difference pictures. A second picture stands the same boxes on floor tiles of the lot, built
// and drawn by the lot's floors (scene "object-models-on-floor").
//
// A third picture shows two model kinds placing themselves: a row of three hedges (a lit box test model
// bound under the hedge model's name) stretched along the row, and a sofa, a 2 x 1 group of parts drawn as
// one long box at the shared edge of its tiles (scene "hedge-row-and-sofa").
#include "objectmodel_fixture.h"

#include <utility>

#include "../lot/floor_setup.h"
#include "graphics/e_renderer.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "oblique_lit_view.h"
#include "picture_compare.h"
#include "scene/e_light.h"
#include "scene/e_ordertable.h"
#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"
#include "simulator/objects/multitileworldobject.h"

namespace objectpicture_test {

using namespace objmodeltest;

using obliqueview::kHeight;
using obliqueview::kWidth;
constexpr u32 kLitShader = 0x5400, kBoxModel = 0xA400;
// The box in model units: x -0.4..0.4, y -0.2..0.2, z 0..0.6.
constexpr f32 kHalfLength = 0.4f, kHalfWidth = 0.2f, kHeight3 = 0.6f;
// The lights, all in the outdoors (room 0).
constexpr f32 kAmbient[3] = {0.2f, 0.2f, 0.2f};
constexpr f32 kSunColour[3] = {0.6f, 0.5f, 0.4f};
constexpr f32 kSunDirection[3] = {-0.48f, 0.6f, -0.64f};
// The tiles of the plain and the highlighted box; the floor pattern's ambient and diffuse colour.
constexpr std::pair<s32, s32> kTiles[2] = {{2, 1}, {2, 6}};
constexpr f32 kFloorColour[3] = {0.9f, 0.8f, 0.6f};
constexpr u8  kNoFloor = 255;

class ObjectPicture : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        heaptest::GiveHeap(EHeap::GetModelHeap(), 4u << 20);
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        ASSERT_TRUE(obliqueview::OpenBlackFrame());
        obliqueview::AddLitShader(kLitShader);
        ASSERT_NO_FATAL_FAILURE(AddBoxModel());
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        SubRasterEnable(false);
    }

    // The box, centred on its tile, standing on the floor.
    static void AddBoxModel()
    {
        const f32 low[3] = {-kHalfLength, -kHalfWidth, 0.0f}, high[3] = {kHalfLength, kHalfWidth, kHeight3};
        AddLitBox(kBoxModel, low, high, 0.6f);
    }
    // A lit box from `low` to `high` under `id`, its sphere about the box's centre.
    static void AddLitBox(u32 id, const f32 low[3], const f32 high[3], f32 radius)
    {
        modeltest::ModelSpec spec = obliqueview::LitBox(kLitShader, low, high);
        const f32 sphere[4] = {0.5f * (low[0] + high[0]), 0.5f * (low[1] + high[1]), 0.5f * (low[2] + high[2]),
                               radius};
        std::copy(std::begin(sphere), std::end(sphere), spec.sphere);
        ERModel* model = modeltest::ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
    }

    // The level's own outdoor ambient and directional lights, in its one room.
    void SetLights()
    {
        EIAmbLight& ambient = level->ambient;
        EIDirLight& sun = level->sun;
        for (u32 c = 0; c < 3; ++c) {
            ambient.colour[c] = kAmbient[c];
            sun.colour[c] = kSunColour[c];
            sun.direction[c] = kSunDirection[c];
        }
        ambient.intensity = sun.intensity = 1.0f;
        ambient.enabled = sun.enabled = 1;
        level->SetRoomCount(1);
    }

    // Two objects of one type facing direction 2 on their tiles, the second highlighted for view 0 (the
    // first player's), the active view; the object manager's part: the models join the level.
    void PlaceBoxes()
    {
        GraphicsSpec type;
        type.states = {State(kBoxModel, 0)};
        plain = Attached(Object(2, type), kTiles[0].first, kTiles[0].second, 2);
        highlighted = Attached(Object(3, type), kTiles[1].first, kTiles[1].second, 2);
        for (IKinsObjectModel* model : {plain, highlighted}) {
            ASSERT_EQ(model->currentModelId, kBoxModel);
            ASSERT_EQ(model->GetGroupCount(), 6);
            ASSERT_TRUE(level->AddInstance(model));
        }
        highlighted->SetCursorFlags(highlighted->GetCursorFlags() | IKinInstance::kDisplayHighlight0);
        EInstance::SetActiveView(0);
    }

    // The level's update is the frame's update of its instances: the flash timer advances by a frame of
    // 0.875 s times 0.2, half of its 0.35, so the flash weighs half its start (0.78 / 2). Then the lot level
    // draws on the console frame device.
    void UpdateAndDraw()
    {
        EFrameClock::sFrameTime = 0.875f;
        level->Update();
        EXPECT_FLOAT_EQ(highlighted->GetHighlightTimer(0), 0.175f);
        EXPECT_FLOAT_EQ(plain->GetHighlightTimer(0), 0.0f);
        ASSERT_EQ(EOrderTable::sLoadLightSet, &ELightGrid::LoadLightSet) << "the level installs the light loader";
        ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
        ASSERT_NE(device, nullptr);
        obliqueview::SetView(device);
        lot->Draw(device);
        GXDrawDone();
    }

    void RemoveBoxes()
    {
        level->RemoveInstance(highlighted);
        level->RemoveInstance(plain);
    }

    IKinsObjectModel* plain = nullptr;
    IKinsObjectModel* highlighted = nullptr;
};

TEST_F(ObjectPicture, LitBoxesFacingDirectionTwoPlainAndHighlightedMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    SetLights();
    ASSERT_NO_FATAL_FAILURE(PlaceBoxes());
    // Facing direction 2 turns the box's length onto the engine's x axis.
    EXPECT_NEAR(plain->GetDrawMatrixPointer()->At(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(plain->GetDrawMatrixPointer()->At(3, 0), 1.5f, 1e-6f);
    EXPECT_NEAR(plain->GetDrawMatrixPointer()->At(3, 1), 2.5f, 1e-6f);
    ASSERT_NO_FATAL_FAILURE(UpdateAndDraw());

    // What the draw gathered: the outdoor lights, the highlighted box's tinted by the flash at weight 0.39.
    EXPECT_FLOAT_EQ(plain->lights[0].ambient[0], kAmbient[0]);
    EXPECT_FLOAT_EQ(plain->lights[0].directionalColour[0], kSunColour[0]);
    EXPECT_EQ(plain->lights[0].hasDirectional, 1u);
    EXPECT_NEAR(highlighted->lights[0].ambient[2], 0.2f + (0.39f * 0.65f - 0.2f) * 0.39f, 1e-5f);
    EXPECT_NEAR(highlighted->lights[0].directionalColour[0], 0.6f * 0.61f, 1e-5f);
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("object-models-lit-efb"),
                              "object-models-lit"));
    RemoveBoxes();
}

// The same two boxes, each on a floor tile of the lot: the floors' own set-up paints the two tiles, the lot's
// floors are built over them and the level's draw draws them under the boxes, lit by the same outdoor lights.
class ObjectOnFloorPicture : public ObjectPicture, public floortest::FloorSetUp {
protected:
    void TearDown() override
    {
        ClearFloorSetUp();
        ObjectPicture::TearDown();
    }
};

TEST_F(ObjectOnFloorPicture, LitBoxesOnLitFloorTilesPlainAndHighlightedMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    SetLights();
    floortest::PatternSpec tile;
    for (u32 c = 0; c < 3; ++c)
        tile.ambient[c] = tile.diffuse[c] = kFloorColour[c];
    SetPatterns({{}, tile});
    // Every other tile of the lot carries no floor.
    for (s32 x = 0; x < rooms.GetWidth(); ++x)
        PaintRow(x, 0, rooms.GetHeight() - 1, kNoFloor, 0);
    roomTiles.clear();
    for (const auto& [x, y] : kTiles)
        Paint(x, y, 1, 0);
    ASSERT_NO_FATAL_FAILURE(MakeRooms());
    EIFloor::CreateFloors(lot.get());
    ASSERT_EQ(EIFloor::GetFloorCount(), 1u) << "the outdoors' floor";
    ASSERT_NO_FATAL_FAILURE(PlaceBoxes());
    EXPECT_NE(plain->stateFlags & IKinsObjectModel::kOutdoors, 0u) << "the tile lies in the outdoors";
    ASSERT_NO_FATAL_FAILURE(UpdateAndDraw());

    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("object-models-on-floor-efb"),
                              "object-models-on-floor"));
    RemoveBoxes();
}

// The hedge box: 0.6 x 0.6 x 0.5 about its tile's centre; the sofa box: 1.6 long along its model's x, 0.6 deep,
// 0.4 high.
constexpr f32 kHedgeHalf = 0.3f, kHedgeHeight = 0.5f;
constexpr f32 kSofaHalfLength = 0.8f, kSofaHalfDepth = 0.3f, kSofaHeight = 0.4f;
constexpr u32 kSofaModel = 0xA500;

TEST_F(ObjectPicture, ARowOfHedgesAndATwoTileSofaMatchTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    SetLights();
    const f32 hedgeLow[3] = {-kHedgeHalf, -kHedgeHalf, 0.0f}, hedgeHigh[3] = {kHedgeHalf, kHedgeHalf, kHedgeHeight};
    ASSERT_NO_FATAL_FAILURE(AddLitBox(IShrubObject::HedgeModelId(), hedgeLow, hedgeHigh, 0.6f));
    const f32 sofaLow[3] = {-kSofaHalfLength, -kSofaHalfDepth, 0.0f},
              sofaHigh[3] = {kSofaHalfLength, kSofaHalfDepth, kSofaHeight};
    ASSERT_NO_FATAL_FAILURE(AddLitBox(kSofaModel, sofaLow, sofaHigh, 0.9f));

    // Three hedges in a row along tile y on tiles (3, 1), (3, 2) and (3, 3), all facing direction 5 (which a
    // hedge ignores).
    GraphicsSpec hedgeType;
    hedgeType.states = {State(IShrubObject::HedgeModelId(), 0)};
    std::vector<IShrubObject*> hedges;
    for (s32 y = 1; y <= 3; ++y) {
        RecordingObject* hedge = Object(10 + y, hedgeType);
        ASSERT_NE(hedge, nullptr);
        hedge->SetObjectData(ObjectData::kFieldDirection, 5);
        hedge->PlaceAt(Centre(3, y), 1, nullptr, -1);
    }
    for (s32 y = 1; y <= 3; ++y) {
        WorldObjectImpl* hedge = module.GetObjectById(10 + y);
        hedges.push_back(ModelFor<IShrubObject>(hedge));
        hedges.back()->AttachToObject(hedge, lot.get());
        EXPECT_FLOAT_EQ(hedges.back()->placementScale[1], IShrubObject::kStretch) << y;
    }

    // The sofa: parts on tiles (6, 2) and (7, 2), facing direction 0; the second part owns the model.
    GraphicsSpec sofaType;
    sofaType.states = {State(kSofaModel, 0)};
    const u32 address = image->Add(sofaType);
    view = image->View();
    ObjectType* type = TypeWith({{10, 1}, {kWordGraphicsHigh, s16(address >> 16)}, {kWordGraphicsLow, s16(address)}});
    MultiTileWorldObject* lead = nullptr;
    MultiTileWorldObject* owner = nullptr;
    for (s32 x = 6; x <= 7; ++x) {
        auto* part = new MultiTileWorldObject(type, lead, &module);
        ASSERT_EQ(module.AddObject(part, s16(20 + x), 1), s16(20 + x));
        part->InitAfterCreate();
        *part->GetPosition() = Centre(x, 2);
        if (!lead)
            lead = part;
        owner = part;
    }
    IKinsMultiTileObjectModel sofa;
    sofa.AttachToObject(owner, lot.get());
    // The sofa stands at the shared edge of its tiles: tile (7.0, 2.5) with the origin, the engine's (2.5, 7.0).
    EXPECT_NEAR(sofa.GetDrawMatrixPointer()->At(3, 0), 2.5f, 1e-6f);
    EXPECT_NEAR(sofa.GetDrawMatrixPointer()->At(3, 1), 7.0f, 1e-6f);

    std::vector<IKinsObjectModel*> shownModels(hedges.begin(), hedges.end());
    shownModels.push_back(&sofa);
    for (IKinsObjectModel* model : shownModels)
        ASSERT_TRUE(level->AddInstance(model));
    EInstance::SetActiveView(0);
    EFrameClock::sFrameTime = 0.0f;
    level->Update();
    ENgcRenderDevice* device = gNgcRenderer->GetFrameDevice();
    ASSERT_NE(device, nullptr);
    obliqueview::SetView(device);
    lot->Draw(device);
    GXDrawDone();
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("hedge-row-and-sofa-efb"),
                              "hedge-row-and-sofa"));
    for (IKinsObjectModel* model : shownModels)
        level->RemoveInstance(model);
}

} // namespace objectpicture_test
