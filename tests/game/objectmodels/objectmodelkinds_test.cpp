// Wall objects, shrubs, counters and multi-tile rectangles: where each kind of model stands and what it shows.
#include "objectmodel_fixture.h"

#include <cmath>

#include "base/e_endian.h"
#include "lot/wallparts.h"
#include "lot/walls.h"
#include "objectmodels/tilerect.h"
#include "resource/e_resource.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/objectcomponents.h"

namespace objectmodelkinds_test {

using namespace objmodeltest;

// Shared base for the wall object, shrub, counter and multi-tile tests. Besides what
// ObjectModelTest sets up, it registers the hedge model and the two models that counters swap in,
// so any test here can bind them by id.
class ModelKindsTest : public ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        AddModel(IShrubObject::HedgeModelId());
        AddModel(kCutOut);
        AddModel(kInsert);
    }
    void TearDown() override
    {
        // The counter table source is static and outlives the test object. CounterTest installs
        // one that reads its own rows, so it is cleared here before the next test runs.
        IKinsCounterTopObject::SetTableSource(nullptr);
        ObjectModelTest::TearDown();
    }
    // The translation sits in row 3 of the result: At(3, 0) and At(3, 1) are the engine's ground
    // axes and At(3, 2) the height. Engine axis 0 is tile y and engine axis 1 is tile x, so
    // expected values in these tests look swapped against the tile coordinates.
    static EMatrix4 MatrixOf(const IKinsObjectModel* model)
    {
        EMatrix4 m;
        model->GetMatrix(m);
        return m;
    }
    // Describes a type with a single graphic state showing `model`. The three flags default to
    // zero, which gives a plain object; a test sets just the flag that makes its object a wall
    // object, a counter or something that fits in a counter.
    GraphicsSpec Graphics(u32 model, u8 wall = 0, u8 counter = 0, u8 fits = 0)
    {
        GraphicsSpec spec;
        spec.states = {State(model, 0)};
        spec.wallMounted = wall;
        spec.counterTop = counter;
        spec.fitsInCounter = fits;
        return spec;
    }
    // Places the object on the centre of tile (x, y) without a container and attaches a model of
    // kind T. The direction is stored before AttachToObject, so the very first placement already
    // uses it.
    template <class T> T* AttachedAs(RecordingObject* object, s32 x, s32 y, s32 direction)
    {
        object->SetObjectData(ObjectData::kFieldDirection, s16(direction));
        object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        T* model = ModelFor<T>(object);
        model->AttachToObject(object, lot.get());
        return model;
    }
    // Places a hedge object but attaches no model. Neighbours in the stretching tests stay like
    // this, which shows that a hedge is found by its object and needs no model of its own.
    RecordingObject* Hedge(s16 id, s32 x, s32 y)
    {
        RecordingObject* object = Object(id, Graphics(IShrubObject::HedgeModelId()));
        object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return object;
    }

    static constexpr u32 kCutOut = 0xC100, kInsert = 0xC200;
};

// ---- Wall objects -----------------------------------------------------------------------------------------

TEST_F(ModelKindsTest, AWallObjectSitsAgainstTheWallItFacesAwayFrom)
{
    // Direction 2 on tile (3, 5): 0.45 toward negative tile x, which becomes the second engine axis.
    const struct {
        // The tile's centre is engine (5.5, 3.5), and each even direction moves one axis by 0.45:
        // direction 0 gives 5.5 + 0.45 = 5.95, direction 6 gives 3.5 + 0.45 = 3.95. The odd
        // directions 1 and 3 face no single wall and leave the object at the centre.
        s32 direction;
        f32 x, y;   // engine translation
    } cases[] = {
        {2, 5.5f, 3.05f}, {0, 5.95f, 3.5f}, {4, 5.05f, 3.5f}, {6, 5.5f, 3.95f}, {3, 5.5f, 3.5f}, {1, 5.5f, 3.5f},
    };
    RecordingObject* object = Object(2, Graphics(kModelA, 1));
    IKinsWallObjectModel* model = AttachedAs<IKinsWallObjectModel>(object, 3, 5, 2);
    EXPECT_NE(model->GetModel(), nullptr) << "bound before it is placed";
    for (const auto& c : cases) {
        object->SetObjectData(ObjectData::kFieldDirection, s16(c.direction));
        // Changing the direction field alone does not go through the model here; the notification
        // is what makes it place itself again.
        model->NotifyMoved();
        const EMatrix4 m = MatrixOf(model);
        EXPECT_NEAR(m.At(3, 0), c.x, 1e-5f) << "direction " << c.direction;
        EXPECT_NEAR(m.At(3, 1), c.y, 1e-5f) << "direction " << c.direction;
        EXPECT_EQ(m.At(3, 2), 0.0f);
        // A direction is an eighth of a turn, so the angle is the direction times pi / 4;
        // direction 2 gives about 1.5708.
        EXPECT_NEAR(model->facingAngle, f32(c.direction) * 0.785398163f, 1e-6f);
    }

    // An explicit position is used exactly, whatever the facing's wall offset; cleared, the wall takes over.
    object->SetObjectData(ObjectData::kFieldDirection, 2);
    // The pair is in tile order (x, y), so it appears swapped in the matrix: 6.7 on engine axis 0
    // and 4.2 on axis 1.
    object->SetStoredPair(4.2f, 6.7f);
    model->NotifyMoved();
    EXPECT_NEAR(MatrixOf(model).At(3, 0), 6.7f, 1e-5f);
    EXPECT_NEAR(MatrixOf(model).At(3, 1), 4.2f, 1e-5f);
    object->ClearStoredPair();
    model->NotifyMoved();
    // Back to 3.5 - 0.45 = 3.05: the object itself stayed on tile (3, 5) while the pair overrode
    // its position.
    EXPECT_NEAR(MatrixOf(model).At(3, 1), 3.05f, 1e-5f);
}

TEST_F(ModelKindsTest, AWallObjectIsNeverLiftedByItsContainerNorMarkedOutdoors)
{
    RecordingObject* shelf = Object(3, Graphics(kModelA));
    // The slot has to exist before the painting can be placed into slot 0 below.
    shelf->AddSlot(1, 0);
    shelf->SetObjectData(28, 5);
    shelf->PlaceAt(Centre(3, 5), 1, nullptr, -1);
    RecordingObject* painting = Object(2, Graphics(kModelA, 1));
    painting->SetObjectData(ObjectData::kFieldDirection, 0);
    painting->PlaceAt(*shelf->GetPosition(), 1, shelf, 0);
    ASSERT_EQ(painting->GetContainer(), shelf);
    // The height is set before the model attaches, so a model that took over its container's
    // height would stand at 2.0 rather than at 0.
    shelf->GetContainerSlot(painting->GetContainerSlotIndex())->height = 2.0f;
    IKinsWallObjectModel* model = ModelFor<IKinsWallObjectModel>(painting);
    model->AttachToObject(painting, lot.get());
    EXPECT_EQ(MatrixOf(model).At(3, 2), 0.0f) << "no container height";
    EXPECT_EQ(model->stateFlags & IKinsObjectModel::kOutdoors, 0u) << "no room lookup: the tile has no room";
}

// ---- Shrubs -----------------------------------------------------------------------------------------------

TEST_F(ModelKindsTest, HedgesStretchAlongTheAxesOnWhichOtherHedgesStand)
{
    // A row along tile x at y = 4: (3, 4) (4, 4) (5, 4), and (5, 5) above its end: an L corner at (5, 4).
    Hedge(2, 3, 4);
    // Its neighbours (3, 4) and (5, 4) both lie along tile x, so that axis alone is stretched. Two
    // neighbours on one axis still give 1.32 once; the factor does not add up.
    RecordingObject* middle = Hedge(3, 4, 4);
    // Has (4, 4) beside it along tile x and (5, 5) along tile y, so both axes are stretched.
    RecordingObject* corner = Hedge(4, 5, 4);
    Hedge(5, 5, 5);
    RecordingObject* lone = Hedge(6, 10, 10);
    const struct {
        RecordingObject* object;
        f32 scaleX, scaleY;
    } cases[] = {{lone, 1.0f, 1.0f}, {middle, 1.32f, 1.0f}, {corner, 1.32f, 1.32f}};
    // All five hedges are placed before the first model attaches, because the scales are read
    // straight after attaching, with no later notification to pick up a neighbour that arrived
    // afterwards.
    for (const auto& c : cases) {
        TileLocation tile;
        c.object->GetTileLocation(&tile);
        IShrubObject* model = ModelFor<IShrubObject>(c.object);
        model->AttachToObject(c.object, lot.get());
        EXPECT_FLOAT_EQ(model->placementScale[0], c.scaleX) << tile.GetX() << "," << tile.GetY();
        EXPECT_FLOAT_EQ(model->placementScale[1], c.scaleY) << tile.GetX() << "," << tile.GetY();
        EXPECT_FLOAT_EQ(model->placementScale[2], 1.0f);
        EXPECT_NEAR(model->placementAngle, 1.57079633f, 1e-6f);
        // Drawn stretched along the tile axes (tile x is the engine's y), whatever the quarter turn.
        const EMatrix4 m = MatrixOf(model);
        // Column 1 holds what the model's two ground axes contribute to the engine's y. After a
        // quarter turn one of the two entries is about zero and the other is plus or minus the
        // scale, so the sum of absolute values gives the scale without depending on the turn's
        // sense. For the middle hedge this column sums to 1.32 and column 0 to 1.0.
        EXPECT_NEAR(std::fabs(m.At(0, 1)) + std::fabs(m.At(1, 1)), c.scaleX, 1e-5f) << tile.GetX() << "," << tile.GetY();
        EXPECT_NEAR(std::fabs(m.At(0, 0)) + std::fabs(m.At(1, 0)), c.scaleY, 1e-5f) << tile.GetX() << "," << tile.GetY();
    }
}

TEST_F(ModelKindsTest, TurningAHedgeChangesNothing)
{
    // The neighbour makes the two ground scales differ, 1.32 against 1.0. A lone hedge scaled
    // evenly would hide a stretch that had moved to the wrong axis.
    Hedge(2, 3, 4);
    RecordingObject* hedge = Hedge(3, 4, 4);
    IShrubObject* model = ModelFor<IShrubObject>(hedge);
    model->AttachToObject(hedge, lot.get());
    const EMatrix4 before = MatrixOf(model);
    // Covers an even direction and two odd ones, comparing the whole matrix, so rotation, scale
    // and translation must all stay as they were.
    for (s16 direction : {2, 5, 7}) {
        hedge->SetObjectData(ObjectData::kFieldDirection, direction);
        model->NotifyMoved();
        const EMatrix4 after = MatrixOf(model);
        for (u32 i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(after.m[i], before.m[i]) << "direction " << direction << " element " << i;
    }
}

TEST_F(ModelKindsTest, AHedgeOutsideTheRoomMapIsNeverStretchedNorIsANeighbourOutsideItLookedAt)
{
    // The last column and row of the map are inside; one past them is not.
    const s32 w = rooms.GetWidth(), h = rooms.GetHeight();
    // The hedge stands in the last column, w - 1, so its neighbour on one side would be in column
    // w, outside the map, while the real neighbour in column w - 2 is inside.
    RecordingObject* edge = Hedge(2, w - 1, 3);
    Hedge(3, w - 2, 3);
    IShrubObject* model = ModelFor<IShrubObject>(edge);
    model->AttachToObject(edge, lot.get());
    EXPECT_FLOAT_EQ(model->placementScale[0], 1.32f) << "the last column is inside the map";

    // With the width now w - 1, the last valid column is w - 2. The neighbour is still inside the
    // map, so the scale falling back to 1.0 comes from the hedge's own tile being outside.
    ASSERT_EQ(rooms.Resize(w - 1, h, 1), 1);   // the hedge's column is now outside the map
    model->NotifyMoved();
    EXPECT_FLOAT_EQ(model->placementScale[0], 1.0f);
    EXPECT_FLOAT_EQ(model->placementScale[1], 1.0f);
}

// ---- Counters ---------------------------------------------------------------------------------------------

class CounterTest : public ModelKindsTest {
protected:
    void SetUp() override
    {
        ModelKindsTest::SetUp();
        // The rows are static and would otherwise carry over from the test before.
        sRows.clear();
        // The lambda captures nothing, which is possible because sRows is static. It looks at
        // sRows each time it is called, so rows added after SetUp are seen; an empty table is
        // reported as null with zero rows.
        IKinsCounterTopObject::SetTableSource([](u32* rows) -> const u8* {
            *rows = u32(sRows.size() / IKinsCounterTopObject::kRowBytes);
            return sRows.empty() ? nullptr : sRows.data();
        });
    }
    // Appends one row: the counter's model id at byte 0, the insert's at 4 and the cut-out
    // counter's at 8, with the rest of the row zero. Growing the vector may move its storage, so a
    // pointer handed out by the table source earlier must not be used after another AddRow.
    static void AddRow(u32 counter, u32 insert, u32 cutOut)
    {
        const size_t at = sRows.size();
        sRows.resize(at + IKinsCounterTopObject::kRowBytes, 0);
        EBE::Write32(&sRows[at], counter);
        EBE::Write32(&sRows[at + 4], insert);
        EBE::Write32(&sRows[at + 8], cutOut);
    }
    RecordingObject* Sink(s16 id, s32 x, s32 y)
    {
        RecordingObject* sink = Object(id, Graphics(kModelB, 0, 0, 1));
        sink->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return sink;
    }
    // The counter on (4, 4); a sink placed on the same tile stands in the counter's first slot.
    IKinsCounterTopObject* Counter(RecordingObject** out = nullptr)
    {
        // The counter gets two slots so that a test can put a second object beside the sink.
        // AttachedAs then places it again on the same tile, facing direction 0, and attaches the
        // model. Through `out` the caller gets the object itself, which it needs as the container
        // for PlaceAt.
        RecordingObject* counter = Object(2, Graphics(kModelA, 0, 1));
        counter->AddSlot(1, 0);
        counter->AddSlot(1, 0);
        counter->SetObjectData(28, 5);
        counter->PlaceAt(Centre(4, 4), 1, nullptr, -1);
        if (out)
            *out = counter;
        return AttachedAs<IKinsCounterTopObject>(counter, 4, 4, 0);
    }
    // Yields 0 when no model is bound, so a missing model fails the comparison instead of crashing
    // the test.
    static u32 ModelId(const IKinsObjectModel* model) { return model->GetModel() ? model->GetModel()->GetId() : 0u; }

    static inline std::vector<u8> sRows;
};

TEST_F(CounterTest, ACounterWithoutAnInsertShowsItsStatesModel)
{
    // The row matches this counter, so the missing sink is the sole reason for keeping the plain
    // model.
    AddRow(kModelA, kInsert, kCutOut);
    IKinsCounterTopObject* counter = Counter();
    EXPECT_EQ(ModelId(counter), kModelA);
    EXPECT_EQ(counter->GetAttachedCount(), 0u);
}

TEST_F(CounterTest, ASinkOnTheCounterBecomesOneInsertHoweverOftenTheCounterIsNotified)
{
    AddRow(kModelA, kInsert, kCutOut);
    RecordingObject* owner = nullptr;
    IKinsCounterTopObject* counter = Counter(&owner);
    RecordingObject* sink = Object(3, Graphics(kModelB, 0, 0, 1));
    // The sink arrives after the counter's model is attached; the counter takes it up at the next
    // NotifyMoved.
    sink->PlaceAt(*owner->GetPosition(), 1, owner, 0);
    ASSERT_EQ(sink->GetContainer(), owner);
    // The first round creates the insert; the second runs with one already attached and must leave
    // the count at 1 rather than add another.
    for (s32 round = 0; round < 2; ++round) {
        counter->NotifyMoved();
        EXPECT_EQ(counter->GetAttachedCount(), 1u) << "round " << round;
        EXPECT_EQ(ModelId(counter), kCutOut);
        IKinsObjectModel* insert = counter->GetInsert();
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(ModelId(insert), kInsert);
        EXPECT_EQ(insert->GetOwnerObject(), sink);
        EXPECT_NE(insert->stateFlags & IKinsObjectModel::kCounterInsert, 0u);
    }
    // What is drawn and what the state asks for differ here: the bound model is kCutOut while
    // currentModelId stays kModelA.
    EXPECT_EQ(counter->currentModelId, kModelA) << "the state's own model id is kept";
}

TEST_F(CounterTest, WithoutATableRowTheCounterKeepsItsModelEvenWithASink)
{
    // kModelB is also the sink's own model id. A lookup that went by the sink's model instead of
    // the counter's would find this row and fail the test.
    AddRow(kModelB, kInsert, kCutOut);   // a row for another counter
    RecordingObject* owner = nullptr;
    IKinsCounterTopObject* counter = Counter(&owner);
    RecordingObject* sink = Object(3, Graphics(kModelB, 0, 0, 1));
    sink->PlaceAt(*owner->GetPosition(), 1, owner, 0);
    counter->NotifyMoved();
    EXPECT_EQ(ModelId(counter), kModelA);
    EXPECT_EQ(counter->GetAttachedCount(), 0u);
}

TEST_F(CounterTest, OfTwoFittingObjectsOnlyTheFirstBecomesTheInsert)
{
    AddRow(kModelA, kInsert, kCutOut);
    RecordingObject* owner = nullptr;
    IKinsCounterTopObject* counter = Counter(&owner);
    RecordingObject* first = Object(3, Graphics(kModelB, 0, 0, 1));
    // The first object has the lower slot, the lower id and the earlier placement, so the test
    // fixes which object wins but not which of these decides it.
    first->PlaceAt(*owner->GetPosition(), 1, owner, 0);
    RecordingObject* second = Object(4, Graphics(kModelB, 0, 0, 1));
    second->PlaceAt(*owner->GetPosition(), 1, owner, 1);
    ASSERT_EQ(second->GetContainer(), owner);
    counter->NotifyMoved();
    ASSERT_EQ(counter->GetAttachedCount(), 1u);
    EXPECT_EQ(counter->GetInsert()->GetOwnerObject(), first);
}

// ---- Multi-tile groups ---------------------------------------------------------------------------------

class MultiTileTest : public ModelKindsTest {
protected:
    // The models made by ModelOn belong to groupModels. They are attached to objects and a lot of
    // the base fixture, so they are deleted before the base tears down.
    void TearDown() override
    {
        for (IKinsMultiTileObjectModel* model : groupModels)
            delete model;
        groupModels.clear();
        ModelKindsTest::TearDown();
    }
    // A group of parts on the tiles, the first leading; ids from 20.
    std::vector<MultiTileWorldObject*> Group(const std::vector<std::pair<s32, s32>>& tiles)
    {
        // The object definition holds 16-bit words, so the address of the graphics is stored in
        // two halves; 0x00012345, for example, becomes 0x0001 and 0x2345. The view is taken again
        // because Add has changed the image.
        const u32 address = image->Add(Graphics(kModelA));
        view = image->View();
        ObjectType* type = TypeWith({{10, 1}, {kWordGraphicsHigh, s16(address >> 16)}, {kWordGraphicsLow, s16(address)}});
        std::vector<MultiTileWorldObject*> parts;
        s16 id = 20;
        for (const auto& [x, y] : tiles) {
            // The first part gets a null lead and each later part points to the first. A part is
            // added to the module under its id before InitAfterCreate runs, and its position is
            // then written directly instead of through PlaceAt.
            auto* part = new MultiTileWorldObject(type, parts.empty() ? nullptr : parts[0], &module);
            EXPECT_EQ(module.AddObject(part, id, 1), id);
            part->InitAfterCreate();
            *part->GetPosition() = Centre(x, y);
            parts.push_back(part);
            ++id;
        }
        return parts;
    }
    // Each call makes a new model, so several parts of one group can own a model at the same time
    // and be compared.
    IKinsMultiTileObjectModel* ModelOn(MultiTileWorldObject* owner)
    {
        groupModels.push_back(new IKinsMultiTileObjectModel());
        groupModels.back()->AttachToObject(owner, lot.get());
        return groupModels.back();
    }
    std::vector<IKinsMultiTileObjectModel*> groupModels;
};

TEST_F(MultiTileTest, ASofaStandsAtTheSharedEdgeOfItsTilesWhicheverPartOwnsTheModel)
{
    // The tiles span x 4 to 6 and y 5 to 6, so the middle is tile (5.0, 5.5), which is engine
    // (5.5, 5.0). Had the model used its owner's tile, the two parts would give 4.5 and 5.5 on the
    // second axis.
    const auto sofa = Group({{4, 5}, {5, 5}});
    for (MultiTileWorldObject* owner : sofa) {
        const EMatrix4 m = MatrixOf(ModelOn(owner));
        EXPECT_FLOAT_EQ(m.At(3, 0), 5.5f) << owner->GetObjectId();
        EXPECT_FLOAT_EQ(m.At(3, 1), 5.0f) << owner->GetObjectId();
        EXPECT_FLOAT_EQ(m.At(3, 2), 0.0f);
    }
}

TEST_F(MultiTileTest, AThreeByThreeObjectStandsOnItsCentreTileWhicheverPartOwnsTheModel)
{
    // The tiles run from (6, 2) to (8, 4), so the centre tile is (7, 3) with its middle at (7.5,
    // 3.5), engine (3.5, 7.5). The leading part is the corner (6, 2), not the centre, and all nine
    // parts are tried as owner.
    std::vector<std::pair<s32, s32>> tiles;
    for (s32 x = 6; x <= 8; ++x)
        for (s32 y = 2; y <= 4; ++y)
            tiles.emplace_back(x, y);
    for (MultiTileWorldObject* owner : Group(tiles)) {
        const EMatrix4 m = MatrixOf(ModelOn(owner));
        EXPECT_FLOAT_EQ(m.At(3, 0), 3.5f) << owner->GetObjectId();
        EXPECT_FLOAT_EQ(m.At(3, 1), 7.5f) << owner->GetObjectId();
    }
}

// ---- Portals in walls --------------------------------------------------------------------------------

// Doors and windows against the wall set a lot level builds from the room manager's tile walls.
class PortalWallTest : public MultiTileTest {
protected:
    void SetUp() override
    {
        MultiTileTest::SetUp();
        // Tile (5, 5) is room 2; across its edge 1 (towards x - 1) lies room 3, across its edge 2 (towards
        // y - 1) room 4. Edge 1 carries a plain wall (pattern 1), edge 2 a window wall (pattern 5).
        rooms.SetRoomId(Tile(5, 5), 2);
        // Rooms 3 and 4 differ so that the far room of a wall piece tells which of the two edges
        // it stands on.
        rooms.SetRoomId(Tile(4, 5), 3);
        rooms.SetRoomId(Tile(5, 4), 4);
        AddWall(5, 5, TileWalls::kEdge1, 1);
        AddWall(5, 5, TileWalls::kEdge2, 5);
        // A door wall on the lot's outermost row.
        AddWall(0, 7, TileWalls::kEdge4, 3);
        walledLevel = new ERLevel;
        // An empty lot: the load builds the walls and nothing else.
        walled = std::make_unique<LotLevel>(0.5f, 0.5f, 1, walledLevel, 0, 1, 0, 1);
        walledLevel->Release();
        // The walls are built from the tile walls during the load, so each AddWall has to come
        // before it.
        walled->Load();
        ASSERT_NE(walled->GetWalls(), nullptr);
    }
    void TearDown() override
    {
        // The entries point into `facets`, which belongs to this fixture, so they are cleared
        // while the objects still exist.
        for (WorldObjectImpl* object : portals)
            ObjectComponents::SetEntry(*object, ObjectComponents::kLotModelWord, nullptr);
        // These models are attached to `walled` and may point to pieces of its wall set, so they
        // go before the lot level is destroyed.
        for (IKinsObjectModel* model : portalModels)
            delete model;
        portalModels.clear();
        walled.reset();
        MultiTileTest::TearDown();
    }
    // Reads the tile's walls, changes one edge and writes them back. Starting from an empty value
    // would lose edge 1 of tile (5, 5) when edge 2 is added. The edge is added before its pattern
    // is set.
    void AddWall(s32 x, s32 y, u32 edge, u16 pattern)
    {
        TileWalls walls = rooms.GetTileWalls(Tile(x, y));
        walls.AddEdge(edge);
        walls.SetEdgePattern(pattern, edge);
        rooms.SetTileWalls(Tile(x, y), walls);
    }
    // A portal (category 8 with its portal component) of the wall pattern and opening kind, or a plain object,
    // on (x, y).
    RecordingObject* Opening(s32 id, u16 pattern, s32 x, s32 y, bool portal = true, u16 kind = 0)
    {
        const u32 address = image->Add(Graphics(kModelA));
        view = image->View();
        // The Objd constants are byte offsets, while the definition is filled by 16-bit word
        // index, hence the halving.
        RecordingObject* object =
            Make<RecordingObject>(id,
                                  {{kWordGraphicsHigh, s16(address >> 16)},
                                   {kWordGraphicsLow, s16(address)},
                                   {s32(Objd::kWallPattern / 2), s16(pattern)},
                                   {s32(Objd::kPortalStyle / 2), s16(kind)}},
                                  portal ? IKinsObjectModel::kCategoryPortal : 4);
        if (!object)
            return nullptr;
        if (portal) {
            // A deque keeps its elements in place when it grows at the end. The address stored in
            // the object below would dangle after the next portal if this were a vector.
            facets.emplace_back();
            facets.back().owner = object;
            facets.back().iface = object;
            ObjectComponents::SetEntry(*object, ObjectComponents::kLotModelWord, &facets.back());
            portals.push_back(object);
        }
        // The portal component is in place before the object is put on its tile, and so also
        // before any model attaches.
        object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return object;
    }
    // Attaches to `walled` rather than to the fixture's usual `lot`, because `walled` is the level
    // whose walls were built for these tests. Attaching is what first looks for the wall piece.
    IKinsObjectModel* PortalModel(RecordingObject* owner)
    {
        portalModels.push_back(new IKinsMultiTileObjectModel());
        portalModels.back()->AttachToObject(owner, walled.get());
        return portalModels.back();
    }

    ERLevel* walledLevel = nullptr;
    std::unique_ptr<LotLevel> walled;
    std::deque<ObjectFacet> facets;
    std::vector<WorldObjectImpl*> portals;
    std::vector<IKinsObjectModel*> portalModels;
};

TEST_F(PortalWallTest, APortalWithoutAReportedEdgeFindsTheWallOfItsPatternOnItsTile)
{
    WallSet& walls = *walled->GetWalls();
    // Finding the pieces by edge gives the expected pointers without using the pattern search
    // under test.
    EIWallPart* plain = walls.FindPiece(TileWalls::kEdge1, Tile(5, 5));
    EIWallPart* window = walls.FindPiece(TileWalls::kEdge2, Tile(5, 5));
    ASSERT_TRUE(plain && window && plain != window);
    ASSERT_EQ(plain->GetFarRoom(), 3);
    ASSERT_EQ(window->GetFarRoom(), 4);
    const struct {
        const char* name;
        u16 pattern;
        u16 kind;
        EIWallPart* piece;
        s32 room;
    } cases[] = {
        {"a window of the window wall's pattern", 5, 1, window, 4},
        {"a door of the plain wall's pattern (the tile's first edge)", 1, 0, plain, 3},
        {"a pattern no wall of the tile has", 9, 0, nullptr, -1},
        // The opening kind says which pieces frame the hole; it is no pattern, even when its number is one.
        {"a door of the window wall's pattern whose kind is the plain wall's pattern", 5, 1, window, 4},
        {"a pattern no wall has, whose kind is the window wall's pattern", 9, 5, nullptr, -1},
    };
    // Each case gets its own id, and the portals of earlier cases stay on tile (5, 5), so a
    // portal's result must not depend on others sharing its tile.
    s32 id = 40;
    for (const auto& c : cases) {
        RecordingObject* owner = Opening(id++, c.pattern, 5, 5, true, c.kind);
        ASSERT_NE(owner, nullptr) << c.name;
        ASSERT_TRUE(owner->IsPortalWithoutTypeFlag15()) << c.name;
        IKinsObjectModel* model = PortalModel(owner);
        EXPECT_EQ(model->wallPiece, c.piece) << c.name << ": placing found the wall piece";
        EXPECT_EQ(model->GetWallPieceRoomKey(false), c.room) << c.name;
        // Forgetting the piece makes the next call, even without a refresh, search again. For the
        // two patterns that match nothing the result stays at null and -1 all the way through.
        model->wallPiece = nullptr;
        EXPECT_EQ(model->GetWallPieceRoomKey(false), c.room) << c.name << ": looked up again when forgotten";
        EXPECT_EQ(model->GetWallPieceRoomKey(true), c.room) << c.name << ": refreshed";
        EXPECT_EQ(model->wallPiece, c.piece) << c.name;
    }
}

TEST_F(PortalWallTest, ADoorOnTheOutermostRowGetsNoWallPiece)
{
    // Pattern 3 and tile (0, 7) both match this wall, so with the wall shown to exist, the null
    // results below can be put down to the outermost row.
    ASSERT_NE(walled->GetWalls()->FindPiece(TileWalls::kEdge4, Tile(0, 7)), nullptr) << "the wall is there";
    RecordingObject* door = Opening(40, 3, 0, 7);
    ASSERT_NE(door, nullptr);
    IKinsObjectModel* model = PortalModel(door);
    EXPECT_EQ(model->wallPiece, nullptr);
    EXPECT_EQ(model->FindWallPiece(), nullptr);
    EXPECT_EQ(model->GetWallPieceRoomKey(true), -1);
}

TEST_F(PortalWallTest, AnObjectThatIsNoPortalHasNoWallRoomEvenOnAWalledTile)
{
    // Pattern 5 is that of the window wall on this very tile. A portal with it would get room 4,
    // so being no portal is what makes the difference.
    RecordingObject* shelf = Opening(40, 5, 5, 5, false);
    ASSERT_NE(shelf, nullptr);
    ASSERT_FALSE(shelf->IsPortal());
    IKinsObjectModel* model = PortalModel(shelf);
    EXPECT_EQ(model->FindWallPiece(), nullptr);
    EXPECT_EQ(model->GetWallPieceRoomKey(true), -1);
    EXPECT_EQ(model->GetWallPieceRoomKey(false), -1);
}

// ---- Multi-tile rectangles --------------------------------------------------------------------------------

TEST(TileRectTest, GrowsOverWholeSquaresAndCentresBetweenThem)
{
    // A tile's centre has whole-number coordinates here and its square reaches 0.5 to each side.
    // Growing from (4, 5) to (5, 5) covers x 3.5 to 5.5 and y 4.5 to 5.5, so the centre is (4.5,
    // 5.0).
    TileRect rect = TileRect::FromTile(4, 5);
    rect.GrowToTile(5, 5);
    f32 x = 0.0f, y = 0.0f;
    rect.GetCentre(&x, &y);
    // The shared edge of the two tiles; with the lot origin (0.5) the sofa stands at tile (5.0, 5.5), engine
    // (5.5, 5.0).
    EXPECT_FLOAT_EQ(x, 4.5f);
    EXPECT_FLOAT_EQ(y, 5.0f);

    // Starts in the middle and grows to both sides; the loop also passes (2, 2) itself, which must
    // change nothing. The squares then cover 0.5 to 3.5 on both axes, so the centre stays at 2.0,
    // tile (1, 3) is inside and x = 4 is not.
    TileRect square = TileRect::FromTile(2, 2);
    for (s32 tx = 1; tx <= 3; ++tx)
        for (s32 ty = 1; ty <= 3; ++ty)
            square.GrowToTile(tx, ty);
    square.GetCentre(&x, &y);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_TRUE(square.ContainsTile(1, 3));
    EXPECT_FALSE(square.ContainsTile(4, 2));
    EXPECT_FALSE(TileRect::FromTile(0, 0).ContainsTile(1, 0)) << "strictly inside";
}

} // namespace objectmodelkinds_test
