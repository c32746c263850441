// The object types of a house that is not loaded, and the marks that discard them.
//
// The house operations never create the objects of a house they edit. A `HouseObjectTable` reads, from the
// chunks of the file's current house that are in memory, the house's type index ('objt' id 0, written by
// the object database), the creation list at the start of its object save ('ObjM' id 1) and the type ids
// already listed for discarding ('DUMP' id 1). Each type record can be marked; `SaveDump` writes the marked
// type ids as the house's 'DUMP' chunk, whose objects the object module removes when the house is next
// loaded.
//
// Stored forms (all outside input, read through the bounded Recon stream):
// - 'objt' (Recon, version v): records {u32 type id; v >= 1: u32 tree check A, u32 tree check B; i16 save
//   index; v >= 2: i16 kind (else -1); a string}, ended by a type id of 0.
// - 'ObjM' (Recon, version v >= 47): a bool (nonzero: packed from there on), then the creation list
//   {i16 object id; versions 65..83: their extra fields; i16 save index} ended by an object id of 0. Older
//   versions have no creation list this table can read.
// - 'DUMP': u32 type ids, most significant byte first (plain bytes; a remainder is ignored).
// The table stops at its capacities (4096 creation entries, 2048 type records): what lies beyond is not read.
// A chunk that is missing or runs short leaves what was read before it. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/core/resfile.h"

class ObjectType;
class Recon;

constexpr u32 kTypeIndexTypeId = MakeResType("objt");

struct HouseTypeRecord {
    u32         typeId;
    u32         treeCheckA;
    u32         treeCheckB;
    s16         saveIndex;
    s16         kind;           // as stored; -1 for records before version 2
    RefString   name;
    ObjectType* type;           // the object database's type of the id, or null
    u32         discard;        // the mark
};

struct HouseCreationEntry {
    u16 objectId;
    s32 record;                 // index of the first record with the stored save index, -1 when none
};

class HouseObjectTable {
public:
    static constexpr u32 kMaxCreations = 4096;
    static constexpr u32 kMaxTypes = 2048;

    HouseObjectTable() = default;

    // Reads the three chunks of the file's current house: 0, or the error of the 'objt' chunk (a missing
    // 'ObjM' or 'DUMP' is not an error).
    s32     Load(ResFile& file);
    // Replaces 'DUMP' id 1 of the current house by the marked type ids in record order; with none marked the
    // chunk is deleted. The file's code (0 on success).
    s32     SaveDump(ResFile& file) const;

    s32     FindByTypeId(u32 typeId) const;                   // index of the first record, or -1
    HouseTypeRecord* FindByTypeIndex(s16 saveIndex);           // the first record, or null

    // A record judged through its type's definition: false unless the type exists and has a definition;
    // then its kind and type id as the definition gives them.
    bool    Judge(u32 index, s16& kind, u32& typeId) const;

    u32     GetTypeCount() const { return u32(mTypes.size()); }
    u32     GetCreationCount() const { return u32(mCreations.size()); }
    HouseTypeRecord&       GetType(u32 index) { return mTypes[index]; }
    const HouseTypeRecord& GetType(u32 index) const { return mTypes[index]; }
    const HouseCreationEntry& GetCreation(u32 index) const { return mCreations[index]; }

    // Stream operations of the two Recon chunks (load only).
    void    StreamTypeIndex(Recon& recon, u32 version);
    void    StreamCreationList(Recon& recon, u32 version);

private:
    std::vector<HouseTypeRecord>    mTypes;
    std::vector<HouseCreationEntry> mCreations;
};
