// The passive-influence grid: which influence sources cover each tile of the lot.
//
// An object's behaviour tree can give it an area of the lot in which it acts on people without any
// interaction being chosen. Each such area is an `InfluenceSource` owned by the source set
// (influencesources.h); the grid only lists, per tile, the sources that cover it, and never owns them.
// Three kinds of source exist:
// - an emitter (kind 0) drifts the motives of the people who stand on a covered tile and gives their
//   animation controllers a reaction to play;
// - a listener (kind 1) waits on its area for radiators of one object class;
// - a radiator (kind 2) stands for an object of class 27, 43 or 62 (definition word 5); it covers only its
//   owner's tile and is never put into the grid's cells.
//
// Tiles are (x, y) with x the second fine coordinate / 16 and y the first / 16, truncated toward zero. A
// source's coverage (`ComputeCoverage`) is worked out when it is registered, that is when it is added or its
// owner moves, never per tick: a shape around the owner's tile facing its direction, clipped to the grid and
// to the owner's room. The grid belongs to the room manager, which makes it with the dimensions of its tile
// arrays; the grid made last is the current one (`gInfluenceMap`), until it goes. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class WorldObjectImpl;

// One tile a source covers.
struct InfluenceTile {
    s32 x;
    s32 y;
};

class InfluenceSource {
public:
    enum Kind : s32 { kEmitter = 0, kListener = 1, kRadiator = 2 };
    // Flags of emitters and listeners (the third is the primitive's, not stored apart).
    static constexpr u8 kFlagNotOnHolder = 0x01;      // no effect on the person who holds the owner
    static constexpr u8 kFlagNotWhileHeld = 0x02;     // no effect while any person holds the owner
    static constexpr u8 kFlagListener = 0x04;         // the primitive asks for a listener

    explicit InfluenceSource(WorldObjectImpl* owner) : mOwner(owner) {}
    virtual ~InfluenceSource() = default;
    InfluenceSource(const InfluenceSource&) = delete;
    InfluenceSource& operator=(const InfluenceSource&) = delete;

    virtual WorldObjectImpl*            GetOwner() const { return mOwner; }
    virtual s32                         GetKind() const = 0;
    virtual std::vector<InfluenceTile>& GetCells() { return mCells; }

private:
    WorldObjectImpl*           mOwner;
    std::vector<InfluenceTile> mCells;   // in the order the coverage found them
};

// A motive change an emitter applies: the rate is added per 1/30 s of simulated time while the motive
// stays below the limit (rising) or above it (falling).
struct MotiveDelta {
    s32 motive;
    f32 rate;
    f32 limit;
};

// The shape, radius and flags that emitters and listeners share.
struct InfluenceArea {
    u8 shape = 0;      // 0 60-degree wedge, 1 120-degree wedge, 2 half hexagon, 3 hexagon, 4 square in front
    u8 radius = 0;     // read signed, 1 to 32
    u8 flags = 0;
};

class EmitterSource : public InfluenceSource {
public:
    EmitterSource(WorldObjectImpl* owner, const InfluenceArea& area, u8 reaction)
        : InfluenceSource(owner), area(area), reaction(reaction) {}
    s32 GetKind() const override { return kEmitter; }

    InfluenceArea area;
    u8          reaction;                  // the reaction kind the animation controller plays
    u32         reactionAnimation = 0;     // set by kAnimateNew
    std::vector<MotiveDelta> deltas;
};

class ListenerSource : public InfluenceSource {
public:
    ListenerSource(WorldObjectImpl* owner, const InfluenceArea& area, u8 listenedClass)
        : InfluenceSource(owner), area(area), listenedClass(listenedClass) {}
    s32 GetKind() const override { return kListener; }

    InfluenceArea area;
    u8          listenedClass;             // the radiator class it waits for
};

class RadiatorSource : public InfluenceSource {
public:
    // A listener's owner that the radiator's tree accepted, not offered again for the ticks left.
    struct Notified {
        WorldObjectImpl* listener;
        s32              ticksLeft;
    };
    RadiatorSource(WorldObjectImpl* owner, u8 radiatorClass) : InfluenceSource(owner), radiatorClass(radiatorClass) {}
    s32 GetKind() const override { return kRadiator; }

    u8          radiatorClass;             // 27, 43 or 62
    std::vector<Notified> notified;
};

class InfluenceMap {
public:
    InfluenceMap(s32 width, s32 height);   // every cell empty; becomes the current grid
    ~InfluenceMap();                       // stops being the current grid when it is
    InfluenceMap(const InfluenceMap&) = delete;
    InfluenceMap& operator=(const InfluenceMap&) = delete;

    using Cell = std::vector<InfluenceSource*>;

    Cell*   CellAt(s32 x, s32 y);                          // null outside the grid
    s32     GetWidth() const { return mWidth; }
    s32     GetHeight() const { return mHeight; }
    // Works out the emitter's or listener's coverage again and lists it in every covered cell.
    void    Register(InfluenceSource* source);
    // Takes the source out of the cells it covers and empties its cell list.
    void    Unregister(InfluenceSource* source);
    void    ClearCells();                                  // the sources keep their cell lists
    // Fills the source's cell list from its owner's tile, direction and room (see the file comment).
    void    ComputeCoverage(InfluenceSource* source);

private:
    void    FillRow(InfluenceSource* source, s32 y, s32 x1, s32 x2, u16 room);
    void    FillPolygon(InfluenceSource* source, const f32 (*points)[2], s32 count, u16 room);
    void    FillSquare(InfluenceSource* source, s32 tx, s32 ty, s32 direction, s32 radius, u16 room);

    s32     mWidth;
    s32     mHeight;
    std::vector<Cell> mCells;              // cell (x, y) at x * height + y
};

extern InfluenceMap* gInfluenceMap;        // the current grid, null when there is none
