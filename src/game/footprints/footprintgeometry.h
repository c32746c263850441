// The footprint geometry: one cell per lot tile, each listing the simulation objects whose footprint reaches
// that tile without a wall in between. The simulation registers an object when it is placed or moved and
// takes it off before it moves; the direct-control cursor reads the cell under it to find nearby objects.
// The room manager owns one of the lot's size, made through the maker installed at start-up.
//
// Footprint rectangles are in fine units (sixteenths of a tile) in the order {hi0, hi1, lo0, lo1}
// (`FineRect`'s firstMax, secondMax, firstMin, secondMin): component 0 runs along tile y, component 1 along
// tile x, as in an object's fine position. An object's rectangle reaches well past its tiles (margins in
// quarter tiles around the tile it stands on) and is clamped to the lot. Only the lead of a multi-tile group
// registers, and only objects on the lot. Cell (x, y) lists each object once, in the order they came.
// Application thread only.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "simulator/navigation/footprintgrid.h"
#include "simulator/objects/objectlocation.h"

class WorldObjectImpl;

// What a part of an object's model answers about its footprint: a part with its own footprint gives its
// tile offset and four margins in quarter tiles; a part without one stands for the object's default
// footprint (margins from the object's size).
struct FootprintPart {
    bool ownFootprint = false;
    s8   offset[2] = {0, 0};               // tile offset (a0, a1)
    u8   margins[4] = {0, 0, 0, 0};        // m_lo0, m_hi1, m_hi0, m_lo1
};

class FootprintGeometry : public FootprintGrid {
public:
    // One tile's list: no duplicates; removal keeps the others' order.
    class Cell {
    public:
        void AddUnique(WorldObjectImpl* object);
        void Remove(const WorldObjectImpl* object);   // the first equal entry
        void ClearCell();
        const std::vector<WorldObjectImpl*>& Objects() const { return mObjects; }

    private:
        std::vector<WorldObjectImpl*> mObjects;
    };

    FootprintGeometry(u32 width, u32 height);

    u32   GetWidth() const { return mWidth; }
    u32   GetHeight() const { return mHeight; }
    Cell* CellAt(s32 tileX, s32 tileY);               // null off the grid
    const Cell* CellAt(s32 tileX, s32 tileY) const;

    void  UpdateObjectFootprint(WorldObjectImpl* object) override;
    void  RemoveObjectFootprint(WorldObjectImpl* object) override;
    void  ForgetObject(const WorldObjectImpl* object) override;
    void  Clear() override;
    void  GetInteractionRect(WorldObjectImpl* target, Interaction* entry, s32 out[4]) override;
    s32   CheckObject(WorldObjectImpl* object) const;   // always 1
    void  Validate() const;                              // the room manager's consistency walk: changes nothing

    // The footprint rectangle of one part of the object (null: the object's default footprint), at the
    // object's position and facing, clamped to the lot.
    void  GetFootprintRect(WorldObjectImpl* object, const FootprintPart* part, FineRect* out) const;

    // The room manager's maker.
    static std::unique_ptr<FootprintGrid> Make(s32 width, s32 height);

private:
    // The parts whose rectangles an object covers; empty when the object does not register.
    std::vector<FootprintPart> PartsOf(WorldObjectImpl* object) const;
    template <class Visit> void ForEachPartRect(WorldObjectImpl* object, Visit visit);   // each part's rectangle
    template <class Visit> void ForEachTile(const FineRect& rect, Visit visit);

    u32               mWidth;
    u32               mHeight;
    std::vector<Cell> mCells;   // tile x * height + tile y
};
