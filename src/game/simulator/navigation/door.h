// Doors: the multi-tile objects whose parts stand in walls between rooms, and the route scores people and
// the travel distance read through them.
//
// A `Door` is a multi-tile part (category 8, "portal", with a group word) with one more component, `IDoor`
// (kind 6 of the object's components), and one own field, its portal scores: for every route id i
// (1 to 9999), a 32-bit float score through this door. Route ids live in object data field 6 of whatever
// routes: each routing person has one, and each door part gets one the first time a cost from it is needed
// (`GetCostTo`). What the scores mean and how they are computed is portalscores.h.
//
// Besides what every part does, a door writes its own wall pattern (definition word 46) into the wall
// edges its parts occupy when it is placed, puts plain wall (pattern 1) back when it is taken away, and
// refuses any place but a plain wall at a tile centre. Placing or removing a door wipes every score of every
// door.
//
// Contract:
// - A score read for a route id outside 1 .. the number of entries is 0.0. Writing the score of route id i
//   first grows the entries to i, new ones 10001.0 (not computed); ids outside 1 .. 9999 are never written.
// - The saved record is the multi-tile one, then (version 15 and later) u32 count n and n values: 32-bit
//   integers read and dropped for versions 15 to 37 (the door keeps n entries of 0.0), the scores as floats
//   from version 38. A count above 9999 marks the record corrupt and nothing more is read.
// - Placement failures leave code 22 (the wall under a part is not plain) or 3 (not at a tile centre) in the
//   placement result; the multi-tile test's own code stays when it fails first.
// - Without a room manager no wall is read or written.
// Application thread only.
#pragma once

#include <vector>

#include "simulator/objects/multitileworldobject.h"

class Door;

// The door component of an object, one operation a slot.
class IDoor {
public:
    virtual IDoor* GetPartner() = 0;                 // the part on the other side, or null
    virtual s16    GetWallPattern() = 0;             // definition word 46: the pattern it stands in, 0 none
    virtual s16    GetDefinitionWord81() = 0;
    virtual Door*  GetDoor() = 0;

protected:
    ~IDoor() = default;
};

class Door : public MultiTileWorldObject, public IDoor {
public:
    static constexpr u32 kTypeTag = 0x444F4F52;          // 'DOOR'
    static constexpr s32 kMaxRouteId = 9999;
    static constexpr s32 kFieldRouteId = 6;
    static constexpr s16 kPlainWall = 1;
    // Score values.
    static constexpr f32 kNotComputed = 10001.0f;
    static constexpr f32 kNoWay = 10000.0f;           // being computed, or no way through
    static constexpr f32 kRouteCap = 1000.0f;         // a person's estimate is capped here
    static constexpr f32 kFirstMark = 1001.0f;        // a passage; marks count up in the order of passing
    static constexpr f32 kLastMark = 1100.0f;
    static constexpr f32 kBlocked = 1101.0f;

    Door(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module);
    ~Door() override;

    // ---- IDoor ----
    IDoor*   GetPartner() override;
    s16      GetWallPattern() override;
    s16      GetDefinitionWord81() override;
    Door*    GetDoor() override { return this; }

    // ---- Portal scores ----
    f32      GetScore(s32 routeId) const;
    void     SetScore(s32 routeId, f32 value);
    void     FillScores(f32 value);                    // every entry
    s32      GetScoreCount() const { return s32(mScores.size()); }
    // The cost from door x to door y, through the doors between them: the costs from x to every door are
    // searched once per route id of x, then read back until the next wipe. 0.0 from a door to itself,
    // 10000.0 to a door that cannot be reached (and when x can get no route id).
    static f32 GetCostTo(Door* x, Door* y);

    // Writes the door's pattern into the wall edges its parts stand in.
    void     MarkWallEdges();

    // ---- WorldObject operations a door refines ----
    void     RemoveFromWorld() override;
    bool     CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    void     PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    void     Stream(Recon* stream, s32 version, bool creating) override;
    u32      GetTypeTag() const override { return kTypeTag; }
    void     AfterLoad(s32 version, bool flag) override;

    // The score part of the saved record, after the multi-tile record.
    void     StreamScores(Recon* stream, s32 version);

private:
    std::vector<f32> mScores;                          // entry i - 1: the score of route id i
    ObjectFacet      mDoorFacet;
};

// The door component of an object, or null.
IDoor* DoorFacetOf(const WorldObjectImpl* object);
