// Object definitions: the 196-byte 'OBJD' record of an object type and the object that holds one.
//
// The record is big-endian and is carried whole: loaded, copied and saved as 196 bytes, of which the game
// reads the fields named in `Objd` below. Byte 192 holds the type's graphics record while loaded, as a 32-bit
// console address (or handle), so that the record stays 196 bytes on every machine. Most definitions point
// straight into the prepared records of the object data set without owning them; user-made types own a copy.
// `ObjectDefinition` (interface number 0x4BFB20D4) holds one record; reads of a definition without a record
// answer 0.
#pragma once

#include "simulator/objectdata/objectdataobject.h"
#include "text/e_string.h"

namespace Objd {
constexpr u32 kBytes = 196;
constexpr s32 kWords = s32(kBytes / 2);  // the record's 16-bit words
constexpr u32 kSignature = 0x4F424A44;   // 'OBJD'

// Field offsets of the record (16-bit signed unless noted).
enum : u32 {
    kTreeFrameCapacity = 4,     // the stack frames a new object's tree runner makes room for
    kClassCode = 10,
    kUnlockCost = 12,
    kInteractionTableId = 14,
    kTileRole = 16,
    kKind = 18,
    kGroupId = 20,
    kGroupPosition = 22,        // a group part's tile offset: high byte signed x, low byte unsigned y
    kTypeId = 28,               // u32
    kSkipValue = 32,
    kPrice = 36,
    kBalloonKind = 40,
    kSecondValue = 76,
    kValuedA = 78,
    kBuyCategory = 80,          // u16
    kCatalogTextKey = 82,
    kSingleton = 84,
    kDoorFlag = 92,
    kWallPattern = 92,          // a door's or window's: the wall pattern it stands in (nonzero: in a wall)
    kInitialField58 = 98,
    kMotiveStringSet = 102,
    kGroupLevel = 112,
    kAttributeValues = 116,
    kLeadParameterFlag = 122,
    kAnchorMark = 126,
    kRouteMask = 132,           // u16
    kBuildCategory = 138,
    kRelatedTypeId = 140,       // u32
    kLeadFlags = 152,           // u16
    kPortalStyle = 162,         // a door's or window's opening kind: which wall pieces frame it
    kCatalogValues = 164,       // 7 values
    kCatalogBits = 178,         // u16
    kTypeAttributeCount = 180,
    kWallFlags = 182,           // u16
    kAttributeOwnerId = 184,    // u32
    kResourceId = 188,
    kGraphicsRecord = 192,      // u32 console address
};

// Kinds (byte 18).
enum : s16 { kKindPerson = 2, kKindPortal = 8, kKindMouse = 9 };

s16 Field16(const u8* record, u32 offset);    // 0 for a null record
u32 Field32(const u8* record, u32 offset);
const char* KindName(s16 kind);               // "unknown" for any value outside 0 to 9
} // namespace Objd

class FixedString;
class ResFile;
struct ResourceBlob;

class ObjectDefinition : public Counted<ObjectDataObject, 0x4BFB20D4> {
public:
    ObjectDefinition();
    ~ObjectDefinition() override;

    virtual s32 GetName(FixedString& out) const;              // 0 when the name is empty
    virtual u32 GetTypeId() const { return Objd::kSignature; }
    virtual s32 LoadFromTable(u32 source, s16 id);             // from the source's prepared definitions
    virtual s32 Load(u32 source, s16 id);                      // from the source's resource file
    virtual s32 Save(u32 source, s16 id, const char* name);    // 1, failures in the file's error; 0: no file or record
    virtual s32 Reserved1() { return 0; }
    virtual s32 Reserved2() { return 0; }

    void        AttachRecord(const u8* record);   // not owned; name of eighteen '?'
    void        AdoptRecord(u8* record);          // owned when not null; name "????"
    void        ShareRecord(const u8* record);    // as AdoptRecord, but a record of the quick data stays its own
    s16         GetDefinitionId() const { return mResourceId; }
    void        SetDefinitionId(s16 id) { mResourceId = id; }
    const u8*   GetRecord() const { return mRecord; }
    bool        OwnsRecord() const { return mOwnsData != 0; }
    const char* GetNameText() const { return mName.CStr(); }
    s16         Field16(u32 offset) const { return Objd::Field16(mRecord, offset); }
    u32         Field32(u32 offset) const { return Objd::Field32(mRecord, offset); }

    // Load and Save with the file at hand (the database's file of the source, or any other resource file).
    // LoadFrom answers 0 without a file or an 'OBJD' resource of the id that holds a whole record; SaveTo
    // answers 0 without a file or a record, else 1, the file's last error telling whether it took the copy.
    s32         LoadFrom(ResFile* file, s16 id);
    s32         SaveTo(ResFile* file, s16 id, const char* name);
    // A copy of the record in a blob that owns it; null when there is no record or no memory.
    ResourceBlob* MakeSaveBlob() const;

private:
    void DropRecord();
    void Take(const u8* record, bool owned, const char* name);

    EString   mName;
    s16       mResourceId;
    u8        mOwnsData;
    const u8* mRecord;
};
