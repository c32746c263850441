// Object model placement: the matrix of an object on its tile, the rooms a model and a portal belong to,
// slot offsets through nested containers, carried objects and following a holder.
#include "objectmodel_fixture.h"

#include <cmath>

#include "foundation/tilemath.h"
#include "simulator/world/objectcomponents.h"

namespace placement_test {

using namespace objmodeltest;

constexpr s32 kFieldCapacity = 28;

class PlacementModelTest : public ObjectModelTest {
protected:
    GraphicsSpec Plain() const
    {
        GraphicsSpec spec;
        spec.states = {State(kModelA, 0)};
        return spec;
    }
    static EMatrix4 MatrixOf(const IKinsObjectModel* model)
    {
        EMatrix4 m;
        model->GetMatrix(m);
        return m;
    }
    // A room of the scorer under the id: indoors with two tiles, outdoors with one.
    void AddRoom(u16 id, bool indoors, u16 group = 0)
    {
        Room* room = scorer->GetOrCreateRoom(id);
        ASSERT_NE(room, nullptr);
        room->AddTile(TileLocation(s32(id), 0, 1));
        if (indoors)
            room->AddTile(TileLocation(s32(id), 1, 1));
        room->SetGroup(group);
    }
    RecordingObject* Holder(s16 id, s32 x, s32 y, s32 direction)
    {
        RecordingObject* object = Object(id, Plain());
        object->AddSlot(1, 0);
        object->SetObjectData(kFieldCapacity, 5);
        object->SetObjectData(ObjectData::kFieldDirection, s16(direction));
        if (x >= 0)
            object->PlaceAt(Centre(x, y), 1, nullptr, -1);
        return object;
    }
    // Puts the object into the container's first slot, whose offset (sixteenths) and height (levels) are set.
    void PutIn(RecordingObject* object, RecordingObject* container, f32 x, f32 y, f32 levels)
    {
        object->PlaceAt(*container->GetPosition(), 1, container, 0);
        ASSERT_EQ(object->GetContainer(), container);
        BalloonRecordC* slot = container->GetContainerSlot(object->GetContainerSlotIndex());
        ASSERT_NE(slot, nullptr);
        slot->offset[0] = x;
        slot->offset[1] = y;
        slot->height = levels;
    }
};

TEST_F(PlacementModelTest, AnObjectOnATileStandsAtItsCentreTurnedByItsDirectionWithTheAxesExchanged)
{
    IKinsObjectModel* model = Attached(Object(2, Plain()), 3, 5, 2);
    const EMatrix4 m = MatrixOf(model);
    EXPECT_FLOAT_EQ(m.At(3, 0), 5.5f);
    EXPECT_FLOAT_EQ(m.At(3, 1), 3.5f);
    EXPECT_FLOAT_EQ(m.At(3, 2), 0.0f);
    // A quarter turn in tile terms, (cos, sin) = (0, 1), becomes (1, 0) in the first row after the exchange.
    EXPECT_NEAR(m.At(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(m.At(0, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(m.At(1, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(m.At(1, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(model->facingAngle, 3.14159265f / 2.0f, 1e-6f);
    EXPECT_NEAR(model->placementAngle, 3.14159265f / 2.0f, 1e-6f);

    const struct {
        s32 direction;
        f32 angle;
    } turns[] = {{0, 0.0f}, {1, 0.7853982f}, {4, 3.1415927f}, {6, -1.5707964f}};
    for (const auto& t : turns) {
        RecordingObject* object = static_cast<RecordingObject*>(model->GetOwnerObject());
        object->SetObjectData(ObjectData::kFieldDirection, s16(t.direction));
        model->NotifyMoved();
        const f32 difference = std::remainder(model->facingAngle - t.angle, 6.2831853f);
        EXPECT_NEAR(difference, 0.0f, 1e-5f) << "direction " << t.direction;
    }
}

TEST_F(PlacementModelTest, TheOutdoorsFlagComesFromTheRoomUnderTheModelAndTheMapEdgeIsNeverLookedUp)
{
    AddRoom(7, true);
    AddRoom(8, false);
    const struct {
        s32 x, y;
        u16 room;
        bool outdoors;
        const char* what;
    } cases[] = {
        {1, 5, 7, false, "an indoor room"},
        {2, 5, 8, true, "an outdoor room"},
        {3, 5, 9, true, "no room for the id"},
        {0, 5, 7, true, "column 0: room 0"},
        {5, 0, 7, true, "row 0: room 0"},
        {rooms.GetWidth() - 1, 5, 7, true, "the last column: room 0"},
    };
    s16 id = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rooms.SetRoomId(TileLocation(c.x, c.y, 1), c.room);
        IKinsObjectModel* model = Attached(Object(id++, Plain()), c.x, c.y, 0);
        EXPECT_EQ((model->stateFlags & IKinsObjectModel::kOutdoors) != 0, c.outdoors);
    }
}

TEST_F(PlacementModelTest, APlateInATrayOnACounterAddsBothSlotOffsetsTurnedByEachContainer)
{
    RecordingObject* counter = Holder(2, 4, 4, 2);
    RecordingObject* tray = Holder(3, -1, 0, 2);
    RecordingObject* plate = Object(4, Plain());
    PutIn(tray, counter, 8.0f, 0.0f, 1.0f);
    PutIn(plate, tray, 4.0f, 0.0f, 0.25f);
    ASSERT_EQ(plate->GetContainer(), tray);
    IKinsObjectModel* model = ModelFor(plate);
    model->AttachToObject(plate, lot.get());

    // Inner (0.25, 0) turned a quarter by the tray: (0, 0.25); plus the tray's (0.5, 0); turned a quarter by
    // the counter: (-0.25, 0.5). Heights add: 1.25 levels.
    TileLocation tile;
    plate->GetTileLocation(&tile);
    const EMatrix4 m = MatrixOf(model);
    EXPECT_NEAR(m.At(3, 0), f32(tile.GetY()) + 0.5f + 0.5f, 1e-5f);
    EXPECT_NEAR(m.At(3, 1), f32(tile.GetX()) + 0.5f - 0.25f, 1e-5f);
    EXPECT_NEAR(m.At(3, 2), TileMath::LevelToHeight(1.25f), 1e-5f);

    // The tray itself only takes the counter's slot.
    IKinsObjectModel* trayModel = ModelFor(tray);
    trayModel->AttachToObject(tray, lot.get());
    const EMatrix4 t = MatrixOf(trayModel);
    EXPECT_NEAR(t.At(3, 0), f32(tile.GetY()) + 0.5f + 0.5f, 1e-5f) << "(0.5, 0) turned a quarter: (0, 0.5)";
    EXPECT_NEAR(t.At(3, 1), f32(tile.GetX()) + 0.5f, 1e-5f);
    EXPECT_NEAR(t.At(3, 2), TileMath::LevelToHeight(1.0f), 1e-5f);
}

TEST_F(PlacementModelTest, AnExplicitPositionReplacesXAndYButKeepsTheContainersHeight)
{
    // The counter on tile (4, 4) facing direction 2; its slot holds the contained object 0.5 tile along its
    // own x (turned a quarter: (0, 0.5) in tile terms) and 1.5 levels up.
    RecordingObject* counter = Holder(2, 4, 4, 2);
    const struct {
        const char* what;
        bool        contained;
        bool        explicitPosition;
        f32         engineX, engineY, height;   // the matrix translation
    } cases[] = {
        {"on its tile (6, 2)", false, false, 2.5f, 6.5f, 0.0f},
        {"on its tile, explicit (7.25, 3.75)", false, true, 3.75f, 7.25f, 0.0f},
        {"in the counter's slot", true, false, 4.5f + 0.5f, 4.5f, TileMath::LevelToHeight(1.5f)},
        {"in the counter's slot, explicit (7.25, 3.75)", true, true, 3.75f + 0.5f, 7.25f,
         TileMath::LevelToHeight(1.5f)},
    };
    s16 id = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingObject* object = Object(id++, Plain());
        object->SetObjectData(ObjectData::kFieldDirection, 2);
        if (c.contained)
            PutIn(object, counter, 8.0f, 0.0f, 1.5f);
        else
            object->PlaceAt(Centre(6, 2), 1, nullptr, -1);
        if (c.explicitPosition)
            object->SetStoredPair(7.25f, 3.75f);
        IKinsObjectModel* model = ModelFor(object);
        model->AttachToObject(object, lot.get());
        const EMatrix4 m = MatrixOf(model);
        EXPECT_NEAR(m.At(3, 0), c.engineX, 1e-5f);
        EXPECT_NEAR(m.At(3, 1), c.engineY, 1e-5f);
        EXPECT_NEAR(m.At(3, 2), c.height, 1e-5f);
        EXPECT_NEAR(m.At(0, 0), 1.0f, 1e-6f) << "the facing stays the object's";

        // Cleared, the next move puts the model back on its tile (or slot).
        object->ClearStoredPair();
        model->NotifyMoved();
        TileLocation tile;
        object->GetTileLocation(&tile);
        const EMatrix4 back = MatrixOf(model);
        EXPECT_NEAR(back.At(3, 1), f32(tile.GetX()) + 0.5f, 1e-5f);
        EXPECT_NEAR(back.At(3, 2), c.height, 1e-5f);
    }
}

// Set down after a grab, the object's model loses the lifted bits and, told through its flags interface, is
// placed again where its owner now stands; the object stacked on it takes the same word and is placed too.
TEST_F(PlacementModelTest, ASetDownModelLosesTheLiftedBitsAndIsPlacedAgainWithWhatStandsOnIt)
{
    RecordingObject* tray = Holder(2, 6, 2, 0);
    RecordingObject* cup = Object(3, Plain());
    PutIn(cup, tray, 0.0f, 0.0f, 1.0f);
    IKinsObjectModel* cupModel = ModelFor(cup);
    cupModel->AttachToObject(cup, lot.get());
    IKinsObjectModel* trayModel = Attached(tray, 6, 2, 0);
    trayModel->SetCursorFlags(0xC9);
    cupModel->SetCursorFlags(0x40);
    ASSERT_NEAR(MatrixOf(trayModel).At(3, 0), 2.5f, 1e-5f);

    // The owner moved without its model being told: the model still stands where it stood.
    tray->SetStoredPair(7.25f, 3.75f);
    cup->SetStoredPair(7.25f, 3.75f);
    ASSERT_NEAR(MatrixOf(trayModel).At(3, 0), 2.5f, 1e-5f);

    WorldObjectImpl::PropagateInstanceFlags(trayModel);
    EXPECT_EQ(trayModel->GetCursorFlags(), 0x09u) << "0x40 and 0x80 cleared, the cursor bits kept";
    EXPECT_EQ(cupModel->GetCursorFlags(), 0x09u) << "what stands on it takes the same word";
    const EMatrix4 tm = MatrixOf(trayModel);
    EXPECT_NEAR(tm.At(3, 0), 3.75f, 1e-5f) << "placed again at its owner";
    EXPECT_NEAR(tm.At(3, 1), 7.25f, 1e-5f);
    const EMatrix4 cm = MatrixOf(cupModel);
    EXPECT_NEAR(cm.At(3, 0), 3.75f, 1e-5f) << "the stacked model is placed again too";
    EXPECT_NEAR(cm.At(3, 2), TileMath::LevelToHeight(1.0f), 1e-5f) << "at its slot's height";
}

TEST_F(PlacementModelTest, APortalBelongsToTheRoomsBeforeAndBehindIt)
{
    AddRoom(7, true, 70);
    AddRoom(9, true, 90);
    // Half a tile from the door's centre along its local y: tile (6, 7) before it, its own tile behind.
    rooms.SetRoomId(TileLocation(6, 7, 1), 7);
    rooms.SetRoomId(TileLocation(6, 6, 1), 9);
    RecordingObject* door = Object(2, Plain(), IKinsObjectModel::kCategoryPortal);
    int component = 0;
    door->SetComponent(ObjectComponents::kLotModelWord, &component);
    ASSERT_TRUE(door->IsPortal());
    IKinsObjectModel* model = Attached(door, 6, 6, 0);
    s16 floor = 0, room = 0;
    model->Locate(0, &floor, &room);
    EXPECT_EQ(floor, 7);
    EXPECT_EQ(room, 70) << "the merged id of the room";
    model->Locate2(0, &floor, &room);
    EXPECT_EQ(floor, 9);
    EXPECT_EQ(room, 90);

    // Turned a half: the two sides swap.
    door->SetObjectData(ObjectData::kFieldDirection, 4);
    model->NotifyMoved();
    model->Locate(0, &floor, &room);
    EXPECT_EQ(floor, 9);
    model->Locate2(0, &floor, &room);
    EXPECT_EQ(floor, 7);
    door->SetComponent(ObjectComponents::kLotModelWord, nullptr);
}

TEST_F(PlacementModelTest, ACarriedObjectLiftsItselfAndWhatItHoldsAndFollowsAnObjectHolder)
{
    auto* person = Make<RecordingPerson>(5, {}, WorldObjectImpl::kCategoryPerson);
    ASSERT_NE(person, nullptr);
    ASSERT_TRUE(person->IsPerson());
    RecordingObject* tray = Holder(2, 4, 4, 0);
    RecordingObject* cup = Object(3, Plain());
    PutIn(cup, tray, 0.0f, 0.0f, 0.0f);
    IKinsObjectModel* cupModel = ModelFor(cup);
    cupModel->AttachToObject(cup, lot.get());
    IKinsObjectModel* trayModel = Attached(tray, 4, 4, 0);
    EXPECT_EQ(trayModel->GetCursorFlags() & 0xC0u, 0u);
    tray->SetObjectData(kFieldHolder, person->GetObjectId());
    tray->SetObjectData(kFieldCarry, 0x20);
    trayModel->NotifyMoved();
    EXPECT_EQ(trayModel->GetCursorFlags() & 0xC0u, 0xC0u);
    EXPECT_EQ(cupModel->GetCursorFlags() & 0xC0u, 0xC0u) << "what it holds takes the flags";

    // Not held by a person: nothing is lifted.
    RecordingObject* box = Holder(6, 7, 7, 0);
    IKinsObjectModel* boxModel = Attached(box, 7, 7, 0);
    box->SetObjectData(kFieldHolder, tray->GetObjectId());
    box->SetObjectData(kFieldCarry, 0x20);
    boxModel->NotifyMoved();
    EXPECT_EQ(boxModel->GetCursorFlags() & 0xC0u, 0u);

    // Following an object holder: the centre of its sphere at the top of its box, turned by its facing.
    boxModel->SetCursorFlags(0xC0);
    box->SetObjectData(ObjectData::kFieldDirection, 2);
    boxModel->Update();
    EXPECT_FLOAT_EQ(boxModel->holderPosition[0], trayModel->sphere[0]);
    EXPECT_FLOAT_EQ(boxModel->holderPosition[1], trayModel->sphere[1]);
    EXPECT_FLOAT_EQ(boxModel->holderPosition[2], trayModel->GetTop());
    EXPECT_NEAR(boxModel->facingAngle, 3.14159265f / 2.0f + trayModel->facingAngle, 1e-6f);
    const EMatrix4 m = MatrixOf(boxModel);
    EXPECT_FLOAT_EQ(m.At(3, 0), trayModel->sphere[0]) << "the mirror turns the model, not its place";
    EXPECT_FLOAT_EQ(m.At(3, 1), trayModel->sphere[1]);
    const f32 c = std::cos(boxModel->facingAngle), s = std::sin(boxModel->facingAngle);
    EXPECT_NEAR(m.At(0, 0), -c, 1e-6f);
    EXPECT_NEAR(m.At(0, 1), -s, 1e-6f);
    EXPECT_NEAR(m.At(1, 0), s, 1e-6f);
    EXPECT_NEAR(m.At(1, 1), -c, 1e-6f);
    EXPECT_FLOAT_EQ(m.At(3, 2), trayModel->GetTop());

    // Without bit 0x80 nothing follows.
    boxModel->SetCursorFlags(0x40);
    boxModel->NotifyMoved();
    const EMatrix4 before = MatrixOf(boxModel);
    boxModel->Update();
    EXPECT_FLOAT_EQ(MatrixOf(boxModel).At(3, 0), before.At(3, 0));
}

TEST_F(PlacementModelTest, TheSimplePlacementOfAnInsertTakesOnlyTheTileAndTheDirection)
{
    RecordingObject* counter = Holder(2, 4, 4, 2);
    RecordingObject* sink = Object(3, Plain());
    PutIn(sink, counter, 8.0f, 8.0f, 2.0f);
    sink->SetObjectData(ObjectData::kFieldDirection, 2);
    IKinsObjectModel* model = ModelFor(sink);
    model->AttachToObject(sink, lot.get());
    const EMatrix4 placed = MatrixOf(model);
    ASSERT_GT(placed.At(3, 2), 0.0f) << "placement lifts it by the slot";
    model->stateFlags = 0;
    model->PlaceOnOwnerTile();
    TileLocation tile;
    sink->GetTileLocation(&tile);
    const EMatrix4 m = MatrixOf(model);
    EXPECT_FLOAT_EQ(m.At(3, 0), f32(tile.GetY()) + 0.5f);
    EXPECT_FLOAT_EQ(m.At(3, 1), f32(tile.GetX()) + 0.5f);
    EXPECT_FLOAT_EQ(m.At(3, 2), 0.0f) << "no slot offsets, no height";
    EXPECT_NEAR(m.At(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(m.At(1, 1), -1.0f, 1e-6f);
    EXPECT_EQ(model->stateFlags, 0u) << "no room look-up";
}

// A person's instance as the characters will give it: a carry position, a forward vector and a carry matrix.
class CarryingInstance : public IKinInstance {
public:
    bool GetCarry(f32* position, f32* forward, EMatrix4& carry) const override
    {
        const f32 at[3] = {1.0f, 2.0f, 3.0f}, ahead[3] = {0.0f, 1.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            position[i] = at[i];
            forward[i] = ahead[i];
        }
        EMatrix4::SetIdentity(carry);
        carry.m[12] = 4.0f;
        carry.m[13] = 5.0f;
        carry.m[14] = 6.0f;
        return true;
    }
};

TEST_F(PlacementModelTest, AnObjectHeldByAPersonFollowsTheCarryPositionOrMovesOnlyItsShadow)
{
    auto* person = Make<RecordingPerson>(5, {}, WorldObjectImpl::kCategoryPerson);
    ASSERT_NE(person, nullptr);
    CarryingInstance carrying;
    presentations.emplace_back(&carrying);
    person->SetPresentation(&presentations.back());
    shown.push_back(person);
    RecordingObject* cup = Object(2, Plain());
    IKinsObjectModel* model = Attached(cup, 4, 4, 2);
    cup->SetObjectData(kFieldHolder, person->GetObjectId());
    IKinsObjectModel shadow;
    model->SetShadowInstance(&shadow);

    model->SetCursorFlags(0xC0);
    model->Update();
    EXPECT_FLOAT_EQ(model->holderPosition[2], 3.0f);
    // Its direction (a quarter) plus the forward vector's angle (a quarter).
    EXPECT_NEAR(model->facingAngle, 3.14159265f, 1e-5f);
    EMatrix4 m = MatrixOf(model);
    EXPECT_FLOAT_EQ(m.At(3, 0), 1.0f) << "at the carry position";
    EXPECT_FLOAT_EQ(m.At(3, 1), 2.0f);
    EXPECT_FLOAT_EQ(m.At(3, 2), 3.0f);
    EMatrix4 s;
    shadow.GetMatrix(s);
    EXPECT_FLOAT_EQ(s.At(3, 2), 3.1f) << "the shadow 0.1 above the model";

    // Display flag 0x100: the model keeps the carry matrix mirrored in height; only the shadow is placed.
    model->SetCursorFlags(0x1C0);
    model->Update();
    m = MatrixOf(model);
    EXPECT_FLOAT_EQ(m.At(3, 0), 4.0f);
    EXPECT_FLOAT_EQ(m.At(3, 2), 6.0f);
    EXPECT_FLOAT_EQ(m.At(2, 2), -1.0f);
    shadow.GetMatrix(s);
    EXPECT_FLOAT_EQ(s.At(3, 2), 6.1f);
    model->SetShadowInstance(nullptr);
}

} // namespace placement_test
