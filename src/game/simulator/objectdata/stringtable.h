// String tables: the numbered lists of 8-bit texts that a source keeps for its trees (tree names, dialog
// texts, frame-node names), as the object resource factory hands them out for interface 0x6BC37BC5.
//
// A source's string lists live in its ResFile record of the object data: the address at byte 16 leads to
// 12-byte records sorted by ascending 16-bit id (at byte 8), the count in the word before the first; each
// record's first word leads to a counted array of text addresses. A `StringTable` is the plain interface
// object of that number with this one more service: `LoadKey` {source, id} points it at the list with that id
// (1), or at nothing (0) when the source, its record or the list is missing. It copies nothing: the texts
// stay valid while the object database keeps its image. Every read stays inside the image.
#pragma once

#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/prepareddata.h"

class StringTable : public FactoryInterfaceObject {
public:
    static constexpr u32 kListBytes = 12;
    static constexpr u32 kRecordListsOffset = 16;   // byte offset of the lists' address in a ResFile record
    static constexpr u32 kListIdOffset = 8;

    StringTable();
    ~StringTable() override;

    s32         LoadKey(const ResourceKey& key) override;   // 1 when the source has a list with the id
    ResourceKey GetKey() const override { return mKey; }     // {0xFFFFFFFF, 0} until a load
    u32         GetStringCount() const { return mTexts.count; }
    const char* GetString(u32 index) const;                 // from 1; null outside the list or the image

private:
    ResourceKey   mKey;
    PreparedArray mTexts;
};

// The 12-byte string-list record with the id in a source's ResFile record; null when there is none.
const u8* FindStringList(const u8* resFileRecord, u16 id);
