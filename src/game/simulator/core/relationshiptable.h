// Relationship tables: lists of 32-bit values keyed by the id of another person or object.
//
// Every neighbour record and every simulation object owns one table. A table holds groups in the order
// they were added; a group is an id (unique within the table) and its values, read and written by 0-based
// index, unused positions 0. Callers reach a table through `RelationshipTableInterface`, so that copying
// one table into another needs nothing but the interface.
//
// Contract:
// - Nothing is reported: `Set` and `Resize` create what is missing. Reads of an absent id or an index
//   outside its values answer 0; a negative index changes nothing.
// - When storage for more values cannot be had, the values stay as they were (a `Set` beyond them is lost).
// - `Stream` moves the table through the Recon stream with its owner's record version (owners save with
//   the current save version; a load passes the stored one). Stored form, 32-bit words as the Recon stream
//   stores them (least significant byte first, or packed when the stream is packed):
//     current form: 0xFFFFFFFF; one ignored word (written 0) when 78 < version <= 83; the group count;
//                   per group a presence flag (1) and the group body;
//     old form (load only): a first word of 0 or more is the group count, then the bodies without flags;
//     group body: the id (only when version > 0), the value count, the values.
//   A load reuses the groups already at each position, drops places stored as empty and groups beyond the
//   stored count. A count the stream's remaining bytes cannot hold ends the load with the stream's error
//   set and the table empty, before anything is allocated for it.
// - Application thread only; no lock.
#pragma once

#include "base/e_types.h"
#include "containers/e_growvector.h"

class Recon;

class RelationshipTableInterface {
public:
    // Virtual operations, in slot order.
    virtual ~RelationshipTableInterface();
    virtual s32     Supports(u32 what) const = 0;                    // 1 for any question
    virtual void    CopyTo(RelationshipTableInterface& other) const = 0;
    virtual s32     Count(u32 id) const = 0;                         // values of the id; 0 when absent
    virtual void    Resize(u32 id, s32 count) = 0;                   // adds an absent id at the end; grows with zeros or cuts
    virtual void    Remove(u32 id) = 0;                              // later groups move up; absent: nothing
    virtual void    Clear() = 0;
    virtual u32     Get(u32 id, s32 index) const = 0;                // 0 when absent or outside the values
    virtual void    Set(u32 id, s32 index, u32 value) = 0;           // grows to index + 1 first when needed
    virtual void    Stream(Recon& recon, u32 version) = 0;
    virtual s32     GroupCount() const = 0;
    virtual u32     IdAt(s32 position) const = 0;                    // 0 when outside 0..GroupCount - 1
};

class RelationshipTable : public RelationshipTableInterface {
public:
    static constexpr u32 kCurrentFormMarker = 0xFFFFFFFFu;

    RelationshipTable() = default;
    ~RelationshipTable() override;

    static RelationshipTable* Create();                              // a new empty table
    static void    Destroy(RelationshipTableInterface* table);       // null: nothing

    s32     Supports(u32 what) const override;
    void    CopyTo(RelationshipTableInterface& other) const override;
    s32     Count(u32 id) const override;
    void    Resize(u32 id, s32 count) override;
    void    Remove(u32 id) override;
    void    Clear() override;
    u32     Get(u32 id, s32 index) const override;
    void    Set(u32 id, s32 index, u32 value) override;
    void    Stream(Recon& recon, u32 version) override;
    s32     GroupCount() const override;
    u32     IdAt(s32 position) const override;

    RelationshipTable(const RelationshipTable&) = delete;
    RelationshipTable& operator=(const RelationshipTable&) = delete;

private:
    struct Group {
        u32          id = 0;
        EVector<u32> values;
    };

    Group*  Find(u32 id) const;
    Group*  FindOrAdd(u32 id);                                       // null only when the list cannot grow
    static bool ResizeValues(Group& group, u32 count);               // new values are 0; false: unchanged
    void    DropGroupsFrom(u32 position);
    bool    StreamBody(Recon& recon, u32 version, Group& group);     // false: a load refused the stored count
    bool    LoadCurrentForm(Recon& recon, u32 version);
    bool    LoadOldForm(Recon& recon, u32 version, u32 count);

    EVector<Group*> mGroups;
};
