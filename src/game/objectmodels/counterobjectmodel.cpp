// Counters and the objects built into their tops (see objectmodel.h).
#include "base/e_endian.h"
#include "objectmodels/objectmodel.h"
#include "scene/e_level.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

// Chooses the model a counter shows and builds an insert for an object set into its top. Attaching
// stores owner and lot, then rebuilds: old inserts go, the owner's tile is searched for a fitting
// object, and a table row keyed by the counter's model names insert and cut-out. Without a table
// source the counter keeps its plain state model.
IKinsCounterTopObject::TableSource IKinsCounterTopObject::sTable = nullptr;

namespace {

struct CounterRow {
    u32 insertModel = 0;
    u32 cutOutModel = 0;
};

// The row of a counter model, false when the table has none.
bool FindRow(IKinsCounterTopObject::TableSource source, u32 counterModel, CounterRow* out)
{
    u32 rows = 0;
    const u8* table = source ? source(&rows) : nullptr;
    for (u32 i = 0; table && i < rows; ++i) {
        const u8* row = table + i * IKinsCounterTopObject::kRowBytes;
        if (EBE::Read32(row) == counterModel) {
            out->insertModel = EBE::Read32(row + 4);
            out->cutOutModel = EBE::Read32(row + 8);
            return true;
        }
    }
    return false;
}

} // namespace

bool IKinsCounterTopObject::FitsInCounter(WorldObjectImpl* object)
{
    return GraphicsOf(object).GetByte(ObjectGraphics::kFitsInCounter) != 0;
}

void IKinsCounterTopObject::AttachToObject(WorldObjectImpl* object, LotLevel* lot)
{
    kinOwner = object;
    lotLevel = lot;
    if (!kinOwner || !lotLevel)
        return;
    RebuildInserts();
    RefreshGraphic();
}

void IKinsCounterTopObject::RebuildInserts()
{
    if (!kinOwner)
        return;
    // Inserts leave the level before they are deleted, so the level is not left holding freed
    // models.
    RemoveSubInstancesFromLevel(level);
    for (u32 i = 0; i < mAttachedCount; ++i) {
        delete mAttached[i];
        mAttached[i] = nullptr;
    }
    mAttachedCount = 0;

    const ObjectGraphics graphics = GetGraphics();
    const u32 count = graphics.GetStateCount();
    const s32 number = kinOwner->GetObjectData(kFieldGraphic);
    // A graphic number outside the states falls back to state 0: with 3 states, 2 stays 2, while
    // -1 and 3 give 0.
    const u32 index = number < 0 || u32(number) >= count ? 0u : u32(number);
    u32 chosen = count ? GraphicStateRecord::Read(graphics.GetState(index)).modelId : 0u;
    // The row is looked up by state 0's model, so the match does not depend on the state now
    // shown.
    const u32 counterModel = count ? GraphicStateRecord::Read(graphics.GetState(0)).modelId : 0u;
    CounterRow row;
    const bool hasRow = FindRow(sTable, counterModel, &row);

    TileLocation tile;
    kinOwner->GetTileLocation(&tile);
    // Inside the room map: 0 <= x < width and 0 <= y < height.
    if (!gRoomManager || gRoomManager->IsOffGrid(tile)) {
        PlaceAtOwner();
        return;
    }
    ObjectIterator objects;
    for (WorldObjectImpl* at = objects.Begin(tile, 0); at; at = objects.Next()) {
        if (at == kinOwner || !FitsInCounter(at))
            continue;
        if (hasRow) {
            IKinsObjectModel* insert = new IKinsObjectModel();
            insert->lotLevel = lotLevel;
            insert->kinOwner = at;
            insert->locate = GetRoomFromOwner;
            insert->locateContext = u32(u16(at->GetObjectId()));
            insert->SetModelId(row.insertModel);
            insert->PlaceOnOwnerTile();
            // The cut-out is chosen only once the insert is held; on failure the insert is deleted
            // and the counter stays whole.
            if (AddAttached(insert)) {
                insert->stateFlags |= kCounterInsert;
                if (level)
                    level->AddInstance(insert);
                chosen = row.cutOutModel;
            } else {
                delete insert;
            }
        }
        // The first fitting object ends the search, even when no insert was made for it, so one
        // rebuild makes at most one.
        break;
    }
    if (chosen != 0)
        SetModelId(chosen);
    PlaceAtOwner();
}
