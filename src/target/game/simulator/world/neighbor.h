// Stand-in for the neighbour record: the persistent record of one person of the neighbourhood.
//
// A `Neighbor` keeps, while the person is not on the loaded lot, the person's identity (neighbour id, person
// id = the type id of the person's object type, and that type), name, 80 person data values (field 61 the
// family number, 67 the home lot of a person without family, 58 read by the neighbourhood's attribute 2)
// and relationships to other neighbours, keyed by their neighbour id. The neighbourhood owns the records
// (simulator/world/neighborhood.h).
//
// Until the records are built, this stand-in (source in stubs/ngbh_neighbors_stub.cpp) holds the fields the
// neighbourhood and the object module use: relationship classes and the cached counts answer what a test
// sets (class 4 without a set class), a record's save form is reduced to its id, person id, person data,
// relationships and motives, and every change mark and want/fear initialisation is counted. Application thread only.
#pragma once

#include <map>

#include "base/e_types.h"
#include "simulator/core/relationshiptable.h"

class ObjectType;
class Family;

class Neighbor {
public:
    static constexpr s32 kPersonDataFields = 80;
    static constexpr s32 kNameCapacity = 64;
    static constexpr s32 kFieldFamily = 61;
    static constexpr s32 kFieldHomeLot = 67;

    Neighbor();                                          // a record made for loading
    Neighbor(s16 id, ObjectType* type);                  // a record for a person type
    ~Neighbor();

    s16         GetId() const { return mId; }
    void        SetId(s16 id) { mId = id; }
    u32         GetPersonId() const { return mPersonId; }
    void        SetPersonId(u32 personId) { mPersonId = personId; }
    ObjectType* GetPersonType() const { return mPersonType; }
    void        SetPersonType(ObjectType* type) { mPersonType = type; }
    const char* GetName() const { return mName; }
    void        SetName(const char* name);
    RelationshipTableInterface* GetRelationships() { return &mRelationships; }
    RelationshipTable& GetRelationshipTable() { return mRelationships; }

    s16         GetPersonData(s32 field) const;          // 0 outside the fields
    void        SetPersonData(s32 field, s16 value);     // nothing outside the fields

    // The person's 16 motives followed by the 16 motive changes.
    static constexpr s32 kMotiveCount = 16;
    f32*        GetMotives() { return mMotives; }
    // 1 when a relationship to the other neighbour exists, its daily value (value 0) through `value`.
    s32         GetRelationshipTo(const Neighbor* other, s32& value) const;
    void        InitWantsFears() { ++mWantFearInits; }

    s32         HasDescription() const;                  // 1 when the type exists and has a character description
    Family*     GetFamily() const;                       // the first family holding the person, or null
    s32         ClassifyRelationship(const Neighbor* other) const;   // 2..9; 4 without a relationship
    s32         GetHighClassCount() const { return mHighClassCount; }
    s32         GetRelationshipScore() const { return mRelationshipScore; }
    void        MarkStale() { mStale = 1; ++mChangeMarks; }
    u32         IsStale() const { return mStale; }

    // Stand-in only: what the record answers and how often it was marked changed.
    std::map<s16, s32> classes;                          // class of the relationship towards a neighbour id
    u32         GetChangeMarks() const { return mChangeMarks; }
    u32         GetWantFearInits() const { return mWantFearInits; }
    void        SetCounts(s32 highClass, s32 score) { mHighClassCount = highClass; mRelationshipScore = score; }

    Neighbor(const Neighbor&) = delete;
    Neighbor& operator=(const Neighbor&) = delete;

private:
    s16               mId = 0;
    u32               mPersonId = 0;
    ObjectType*       mPersonType = nullptr;
    RelationshipTable mRelationships;
    char              mName[kNameCapacity] = {};
    s16               mPersonData[kPersonDataFields] = {};
    s32               mHighClassCount = 0;
    s32               mRelationshipScore = 0;
    u32               mStale = 0;
    u32               mChangeMarks = 0;
    f32               mMotives[2 * kMotiveCount] = {};
    u32               mWantFearInits = 0;
};
